// Any byte stream from the handheld, arriving in any portions, through the receive event and the
// dispatcher (TrataByteRx, EsvaziaBuf) against a fake port, clock and host and a scratch Dic folder.
// A small model of the protocol, written from the frame table and the dispatcher's actions, says what
// must come of it: which dictionary files hold what, which bytes go back to the handheld, which
// refreshes run and which errors are reported. The folder must match it exactly: no dictionary lost
// or changed that the handheld did not send whole, no temporary file left behind, nothing outside Dic.
//
// Input: one control byte (bit 0: the user asked for an upload before the stream; bit 1: a dictionary
// is selected; the rest seeds the arrival portions), then the stream.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "ApoioFuzz.h"
#include "link/AnfitriaoLink.h"
#include "link/ErroLink.h"
#include "link/LigacaoPalm.h"
#include "link/PortaSerial.h"
#include "link/Relogio.h"
#include "support/Falsos.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Cp1252.h"
#include "store/Erros.h"

namespace {

using namespace kvr;
using Bytes = std::string;
namespace fs = std::filesystem;

constexpr std::size_t Porcao = 1024;      // the receive buffer
constexpr std::size_t MaxChegada = 1300;  // arrivals larger than a portion are split by the receive event
const char* const Selecionado = "ABC";

// The folder before the stream: a dictionary in each extension case, one of them the selected one.
const std::map<std::string, Bytes>& Originais()
{
    static const std::map<std::string, Bytes> originais = {
        {"ABC.TXT", "PM,POSTE,90,\r\nLC,CERCA,0,\r\n"},
        {"poco.txt", "AC,LAGO,0,\r\n"},
        {"Lista.Txt", ""},
        {"\xC3\x87" "AO.TXT", "MA,PLACA,0,\r\n"},
    };
    return originais;
}

Bytes Quadro(std::uint8_t codigo) { return Bytes(4, '\xFF') + static_cast<char>(codigo); }

// The window's side, doing what the main window does after a code 255 with the real store; store
// errors there are what the error report would show, so they are taken here.
class AnfitriaoFalso : public link::AnfitriaoLink {
public:
    AnfitriaoFalso(fs::path pasta, bool selecionado) : pasta_(std::move(pasta)), selecionado_(selecionado) {}
    QWidget* JanelaPai() override { return nullptr; }
    fs::path PastaDic() override { return pasta_; }
    std::optional<std::string> NomeSelecionado() override
    {
        return selecionado_ ? std::optional<std::string>(Selecionado) : std::nullopt;
    }
    bool ExigeDicionarioSelecionado() override { return selecionado_; }
    void AtualizaAposRecepcao(const std::string& nome) override
    {
        atualizacoes.push_back(nome);
        ArmazemDic armazem(pasta_);
        PreparaBufferFei(armazem);
        PreparaBufferDic(armazem);
        try {
            PreencheRegistroDic(armazem);
            AtualizaListDic(armazem);
            LerRegistroLinha(armazem, nome);
        } catch (const ErroStore&) {
        }
        AtualizaList(armazem);
    }

    std::vector<std::string> atualizacoes;

private:
    fs::path pasta_;
    bool selecionado_;
};

// The arrival portions: sizes from a small generator seeded by the control byte.
std::vector<Bytes> Chegadas(std::string_view fluxo, unsigned semente)
{
    std::vector<Bytes> chegadas;
    std::uint32_t estado = semente * 2654435761u + 1;
    while (!fluxo.empty()) {
        estado = estado * 1103515245u + 12345u;
        std::size_t n = (estado >> 16) % 4 == 0 ? 1 + (estado >> 8) % MaxChegada : 1 + (estado >> 8) % 16;
        n = std::min(n, fluxo.size());
        chegadas.emplace_back(fluxo.substr(0, n));
        fluxo.remove_prefix(n);
    }
    return chegadas;
}

// What the protocol says must happen.
struct Modelo {
    // Frame recognition: the number of 0xFF seen in a row (4: the next byte is the code).
    int prefixo = 0;
    std::uint8_t comando = 0;

    bool progressoAtivo = false, envioSolicitado = false, enviando = false;
    bool selecionado = false;
    Bytes nome;                      // the received name, 16 bytes at most
    std::optional<std::string> alvo; // file name the content goes to, from the code 4 to the code 6
    Bytes conteudo;
    std::map<std::string, Bytes> arquivos = Originais();
    Bytes saida;
    std::vector<std::string> atualizacoes;
    int errosLink = 0, errosES = 0;

    // The command a byte is handled under, or nothing for the inner bytes of a prefix and a byte
    // that breaks one.
    std::optional<int> Classifica(std::uint8_t b)
    {
        if (prefixo == 4) {
            prefixo = 0;
            comando = b;
            return b;
        }
        if (b == 0xFF)
            return prefixo++ == 0 ? std::optional<int>(0) : std::nullopt;
        if (prefixo == 0)
            return comando;
        prefixo = 0;
        return std::nullopt;
    }

    // The dictionary's file: NOME.TXT, or an existing NOME.txt in another extension case.
    std::string Arquivo(const Bytes& nomeCp1252) const
    {
        const std::string base = Cp1252ParaUtf8(nomeCp1252);
        if (arquivos.count(base + ".TXT"))
            return base + ".TXT";
        for (const auto& par : arquivos) {
            const std::string& a = par.first;
            if (a.size() == base.size() + 4 && a.compare(0, base.size(), base) == 0 && a[base.size()] == '.'
                && (a[base.size() + 1] | 32) == 't' && (a[base.size() + 2] | 32) == 'x' && (a[base.size() + 3] | 32) == 't')
                return a;
        }
        return base + ".TXT";
    }

    static std::vector<Bytes> Linhas(const Bytes& arquivo)
    {
        std::vector<Bytes> linhas;
        std::size_t i = 0;
        const std::size_t fim = std::min(arquivo.find('\x1A'), arquivo.size());
        while (i < fim) {
            const std::size_t cr = std::min(arquivo.find('\r', i), fim);
            linhas.push_back(arquivo.substr(i, cr - i));
            i = cr + 1;
            if (cr < fim && i < fim && arquivo[i] == '\n')
                ++i;
        }
        return linhas;
    }

    void AbreDialogo()
    {
        if (progressoAtivo)
            return;
        progressoAtivo = true;
        saida += Quadro(0);
    }

    void FechaDialogo() { progressoAtivo = envioSolicitado = enviando = false; }

    // Handles one byte; false when it raised an error, which drops the rest of its portion.
    bool Trata(std::uint8_t b)
    {
        const std::optional<int> r = Classifica(b);
        if (!r)
            return true;
        switch (*r) {
        case 1:
            AbreDialogo();
            saida += Quadro(2);
            break;
        case 2:
            if (selecionado && !enviando && progressoAtivo && envioSolicitado) {
                enviando = true;
                saida += Quadro(3) + Selecionado + Quadro(4) + Quadro(5);
                for (const Bytes& linha : Linhas(arquivos.at(Arquivo(Selecionado))))
                    saida += linha + "\r\n";
                saida += Quadro(6) + Quadro(255);
                FechaDialogo();
            }
            break;
        case 3:
            if (b == 3)
                nome.clear();
            else if (b != '\\' && b != '/' && b != ':' && b != 0 && nome.size() < 16)
                nome += static_cast<char>(b);
            break;
        case 4:
            AbreDialogo();
            alvo.reset();
            if (nome.empty()) {
                ++errosLink;
                return false;
            }
            alvo = Arquivo(nome);
            conteudo.clear();
            break;
        case 5:
            if (b == 5)
                break;
            if (!alvo) {
                ++errosES;
                return false;
            }
            conteudo += static_cast<char>(b);
            break;
        case 6:
            if (!alvo) {
                ++errosES;
                return false;
            }
            arquivos[*alvo] = conteudo;
            alvo.reset();
            break;
        case 255:
            FechaDialogo();
            atualizacoes.push_back(nome);
            break;
        default:
            break;
        }
        return true;
    }

    void Recebe(const std::vector<Bytes>& chegadas)
    {
        std::deque<char> pendentes;
        for (const Bytes& chegada : chegadas) {
            pendentes.insert(pendentes.end(), chegada.begin(), chegada.end());
            while (!pendentes.empty()) {
                const std::size_t n = std::min(pendentes.size(), Porcao);
                const Bytes porcao(pendentes.begin(), pendentes.begin() + static_cast<std::ptrdiff_t>(n));
                pendentes.erase(pendentes.begin(), pendentes.begin() + static_cast<std::ptrdiff_t>(n));
                for (const char c : porcao)
                    if (!Trata(static_cast<std::uint8_t>(c)))
                        break;
            }
        }
    }
};

void GaranteAplicacao()
{
    static QApplication* aplicacao = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char nome[] = "fuzz_recepcao";
        static char* argv[] = {nome, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)aplicacao;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    if (tamanho == 0)
        return 0;
    GaranteAplicacao();
    const fs::path pasta = kvr::fuzz::PastaDoProcesso() / "Dic";
    kvr::fuzz::EsvaziaPasta(pasta);
    for (const auto& [nome, conteudo] : Originais())
        kvr::fuzz::EscreveBytes(pasta / fs::u8path(nome), conteudo);

    const std::uint8_t controle = dados[0];
    const bool envio = controle & 1, selecionado = controle & 2;
    const std::vector<Bytes> chegadas = Chegadas(std::string_view(reinterpret_cast<const char*>(dados) + 1, tamanho - 1), controle >> 2);

    Modelo modelo;
    modelo.selecionado = selecionado;
    if (envio) { // as "Salvar no Palm" does once the user confirmed
        modelo.envioSolicitado = true;
        modelo.AbreDialogo();
    }
    modelo.Recebe(chegadas);

    teste::RelogioFalso relogio;
    teste::PortaFalsa porta(relogio);
    AnfitriaoFalso anfitriao(pasta, selecionado);
    int errosLink = 0, errosES = 0;
    {
        link::LigacaoPalm ligacao(porta, relogio, anfitriao);
        ligacao.DefineProcessaMensagens([] {}); // no timer tick or click is waiting
        if (envio) {
            ligacao.Estado().EnvioSolicitado = true;
            ligacao.AbreProgresso();
        }
        for (const Bytes& chegada : chegadas) {
            porta.Chega(chegada);
            while (porta.BytesEsperando() > 0) {
                const int antes = porta.BytesEsperando();
                try {
                    ligacao.VaComm1RxChar();
                } catch (const link::ErroLink&) {
                    ++errosLink;
                } catch (const ErroES&) {
                    ++errosES;
                }
                KVR_EXIGE(porta.BytesEsperando() < antes);
            }
        }
        KVR_EXIGE(!ligacao.RecepcaoEmCurso());
    } // an unfinished download is dropped here
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    KVR_EXIGE(errosLink == modelo.errosLink);
    KVR_EXIGE(errosES == modelo.errosES);
    KVR_EXIGE(porta.Saida() == modelo.saida);
    KVR_EXIGE(anfitriao.atualizacoes == modelo.atualizacoes);

    // The folder holds exactly the model's files: nothing lost, nothing half-written, no temporary file.
    std::map<std::string, Bytes> noDisco;
    for (const fs::directory_entry& e : fs::directory_iterator(pasta)) {
        KVR_EXIGE(e.is_regular_file());
        noDisco[e.path().filename().u8string()] = kvr::fuzz::LeBytes(e.path());
    }
    KVR_EXIGE(noDisco == modelo.arquivos);
    // Nothing was written beside the folder.
    for (const fs::directory_entry& e : fs::directory_iterator(kvr::fuzz::PastaDoProcesso()))
        KVR_EXIGE(e.path().filename() == "Dic");
    return 0;
}
