// Any byte stream from the handheld, arriving in any portions, through the receive event and the
// dispatcher (TrataByteRx, EsvaziaBuf) against a fake port, clock, host and progress view (no widgets)
// and a scratch Dic folder. A small model of the protocol, written from the frame table and the
// dispatcher's actions, says what must come of it: which dictionary files hold what, which bytes go
// back to the handheld, which refreshes run and which messages reach the user (the first of each
// communication). The folder must match it exactly: no dictionary lost or changed that the handheld
// did not send whole and in order (name, open, content, close in one communication), nor by content the
// program cannot read whole; no temporary file left behind, nothing outside Dic.
//
// Input: one control byte (bit 0: the user asked for an upload before the stream; bit 1: a dictionary
// is selected; the rest seeds the arrival portions), then the stream.
#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "ApoioFuzz.h"
#include "link/AnfitriaoLink.h"
#include "link/ErroLink.h"
#include "link/LigacaoPalm.h"
#include "link/PortaSerial.h"
#include "link/Protocolo.h"
#include "link/Relogio.h"
#include "support/Falsos.h"
#include "store/Anteriores.h"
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

using protocolo::Quadro;

// The letter case rule of a file system that ignores case, on Windows-1252 bytes.
char Maiuscula(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7) ? static_cast<char>(b - 32) : c;
}
bool IguaisSemCaixa(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Maiuscula(a[i]) != Maiuscula(b[i]))
            return false;
    return true;
}

// What the user is told, by kind: a refusal of what the handheld sent.
enum class Relato { SemNome, NomeInvalido, Limite31, Tamanho, ForaDeOrdem, Incompleto, Danificado };

// Whether the dictionary reader takes the whole of `a` into a feature table: every line that is not
// blank holds a known type, a name of at most 60 characters that does not begin with "*", a time from
// 0 to 65535 when its field is closed, nothing after the third comma; at most 100 such lines of at
// most 255 bytes; nothing after a byte 26. Lines end at CR, CR LF or LF.
bool LegivelPorInteiro(const Bytes& a)
{
    std::size_t i = 0;
    const std::size_t n = a.size();
    auto fim = [&] { return i >= n || a[i] == '\x1A'; };
    auto branco = [](const Bytes& t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
    };
    auto inteiro = [](const Bytes& t, long long& valor) {
        std::size_t j = t.find_first_not_of(' ');
        if (j == Bytes::npos)
            return false;
        const bool negativo = t[j] == '-';
        if (t[j] == '+' || t[j] == '-')
            ++j;
        if (j == t.size())
            return false;
        valor = 0;
        for (; j < t.size(); ++j) {
            if (t[j] < '0' || t[j] > '9')
                return false;
            valor = valor * 10 + (t[j] - '0');
            if (valor > 2147483648LL)
                return false;
        }
        if (negativo)
            valor = -valor;
        return valor >= -2147483648LL && valor <= 2147483647LL;
    };
    int linhas = 0;
    for (;;) {
        while (!fim() && static_cast<unsigned char>(a[i]) <= 32)
            ++i;
        if (fim())
            break;
        if (linhas == 100)
            return false;
        Bytes linha;
        while (!fim() && a[i] != '\r' && a[i] != '\n')
            linha += a[i++];
        if (!fim())
            i += a[i] == '\r' && i + 1 < n && a[i + 1] == '\n' ? 2 : 1;
        if (linha.size() > 255)
            return false;
        std::vector<Bytes> campos;
        std::size_t inicio = 0;
        for (std::size_t v; campos.size() < 3 && (v = linha.find(',', inicio)) != Bytes::npos; inicio = v + 1)
            campos.push_back(linha.substr(inicio, v - inicio));
        const Bytes tipo = campos.empty() ? Bytes() : campos[0].substr(0, 2);
        if (tipo != "PM" && tipo != "LC" && tipo != "AC" && tipo != "MA")
            return false;
        ++linhas;
        if (campos.size() < 2 || campos[1].size() > 60 || (!campos[1].empty() && campos[1][0] == '*'))
            return false;
        long long tempo = 0;
        if (campos.size() == 3 && (!inteiro(campos[2], tempo) || tempo < 0 || tempo > 65535))
            return false;
        if (!branco(linha.substr(inicio)))
            return false;
    }
    return !(i < n && i + 1 < n); // a byte 26 with bytes after it
}

// The window's side, doing what the main window does after a code 255 with the real store; store
// errors there are what the error report would show, so they are taken here.
class AnfitriaoFalso : public link::AnfitriaoLink {
public:
    AnfitriaoFalso(fs::path pasta, bool selecionado) : pasta_(std::move(pasta)), selecionado_(selecionado) {}
    fs::path PastaDic() override { return pasta_; }
    std::optional<std::string> NomeSelecionado() override
    {
        return selecionado_ ? std::optional<std::string>(Selecionado) : std::nullopt;
    }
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
    void ArquivoRecebido(const std::string& nome) override { recebidos.push_back(nome); }

    std::vector<std::string> atualizacoes, recebidos;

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

// What the protocol says must happen. A download is its name (3), open (4), content (5), close (6) and
// end (255), in order, in one communication; anything else stores nothing.
struct Modelo {
    enum class Fase { Nenhuma, Nome, Aberta, Conteudo, Gravada, Descartada };

    // Frame recognition: the number of 0xFF seen in a row (4: the next byte is the code).
    int prefixo = 0;
    std::uint8_t comando = 0;

    bool progressoAtivo = false, envioSolicitado = false, enviando = false;
    bool selecionado = false;
    Fase fase = Fase::Nenhuma;
    Bytes nome;                      // the received name, 16 bytes at most
    Bytes nomeDestino;               // the dictionary a download replaces, from its code 4
    std::optional<std::string> alvo; // file name the content goes to, from the code 4 to the code 6
    Bytes conteudo;
    Bytes recebido;                  // the dictionary this communication stored
    std::map<std::string, Bytes> arquivos = Originais();
    std::map<Bytes, std::deque<Bytes>> copias; // what Dic/anteriores holds, by dictionary name
    Bytes saida;
    std::vector<std::string> atualizacoes, recebidos;
    std::vector<Relato> relatos;     // what reached the user
    bool relatado = false;           // the open communication (or the pause after one) has told its one

    // The command a byte is handled under, or nothing for the inner bytes of a prefix and a byte
    // that breaks one; `codigo` tells the code byte of a frame.
    std::optional<int> Classifica(std::uint8_t b, bool& codigo)
    {
        codigo = prefixo == 4;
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

    // The file of an existing dictionary whose name is `nomeCp1252` in any letter case.
    std::optional<std::string> Existente(const Bytes& nomeCp1252) const
    {
        const std::string exato = Cp1252ParaUtf8(nomeCp1252) + ".TXT";
        if (arquivos.count(exato))
            return exato;
        for (const auto& par : arquivos)
            if (IguaisSemCaixa(Utf8ParaCp1252(par.first), nomeCp1252 + ".TXT"))
                return par.first;
        return std::nullopt;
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

    void Relata(Relato r)
    {
        if (!relatado)
            relatos.push_back(r);
        relatado = true;
    }

    void AbreDialogo()
    {
        if (progressoAtivo)
            return;
        progressoAtivo = true;
        relatado = false;
        saida += Quadro(protocolo::Abre);
    }

    // Closing a communication drops a download that has not ended; its name goes with it.
    void FechaDialogo()
    {
        progressoAtivo = envioSolicitado = enviando = false;
        if (fase == Fase::Aberta || fase == Fase::Conteudo)
            Descarta();
        else if (fase != Fase::Descartada)
            fase = Fase::Nenhuma;
        nome.clear();
        nomeDestino.clear();
        recebido.clear();
    }

    void Descarta()
    {
        alvo.reset();
        fase = Fase::Descartada;
    }

    void Recusa(Relato r)
    {
        Descarta();
        Relata(r);
    }

    bool EmCurso() const { return fase == Fase::Nome || fase == Fase::Aberta || fase == Fase::Conteudo; }

    // A frame out of order drops the download; it is told when a download was under way or a
    // communication is open.
    void ForaDeOrdem(int codigo)
    {
        const bool conta = EmCurso() || progressoAtivo;
        Descarta();
        if (conta)
            Relata(codigo == protocolo::FimTroca ? Relato::Incompleto : Relato::ForaDeOrdem);
    }

    // A copy kept of `bytes` for dictionary `dono`: not again when it equals the newest one.
    void Guarda(const Bytes& dono, const Bytes& bytes)
    {
        std::deque<Bytes>& deste = copias[dono];
        if (deste.empty() || deste.back() != bytes)
            deste.push_back(bytes);
    }
    void Poda(const Bytes& dono)
    {
        std::deque<Bytes>& deste = copias[dono];
        while (deste.size() > static_cast<std::size_t>(MaxAnterioresPorNome))
            deste.pop_front(); // the oldest go
    }

    Bytes NomeDaRecepcao() const { return nomeDestino.empty() ? nome : nomeDestino; }

    static bool Controle(std::uint8_t b)
    {
        return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    }

    void Grava()
    {
        const Bytes dono = NomeDaRecepcao();
        if (!LegivelPorInteiro(conteudo)) { // kept among the copies, never in the dictionary's place
            Guarda(dono, conteudo);
            Recusa(Relato::Danificado);
            return;
        }
        const bool substitui = arquivos.count(*alvo) > 0;
        if (!substitui && arquivos.size() >= 31) {
            Recusa(Relato::Limite31);
            return;
        }
        if (substitui) {
            Guarda(dono, arquivos[*alvo]);
            Poda(dono);
        }
        arquivos[*alvo] = conteudo;
        recebidos.push_back(dono);
        recebido = dono;
        alvo.reset();
        fase = Fase::Gravada;
    }

    // Handles one byte; false when it raised an error, which drops the rest of its portion.
    bool Trata(std::uint8_t b)
    {
        bool codigo = false;
        const std::optional<int> r = Classifica(b, codigo);
        if (!r)
            return true;
        if (codigo && fase == Fase::Conteudo && *r != protocolo::FimConteudo && *r != protocolo::FimTroca)
            ForaDeOrdem(*r);
        switch (*r) {
        case protocolo::Oferece:
            if (codigo) {
                if (fase == Fase::Aberta || fase == Fase::Conteudo)
                    ForaDeOrdem(protocolo::Oferece);
                fase = Fase::Nenhuma;
                nome.clear();
                nomeDestino.clear();
                recebido.clear(); // a new exchange: its end names only what it stored itself
            }
            AbreDialogo();
            saida += Quadro(protocolo::Aceita);
            break;
        case protocolo::Aceita:
            if (selecionado && !enviando && progressoAtivo && envioSolicitado) {
                enviando = true;
                saida += Quadro(protocolo::Nome) + Selecionado + Quadro(protocolo::FimNome) + Quadro(protocolo::Conteudo);
                for (const Bytes& linha : Linhas(arquivos.at(*Existente(Selecionado))))
                    saida += linha + "\r\n";
                saida += Quadro(protocolo::FimConteudo) + Quadro(protocolo::FimTroca);
                FechaDialogo();
            }
            break;
        case protocolo::Nome:
            if (codigo) {
                if (fase == Fase::Aberta || fase == Fase::Conteudo)
                    ForaDeOrdem(protocolo::Nome);
                fase = Fase::Nome;
                nome.clear();
                nomeDestino.clear();
            } else if (fase == Fase::Nome) {
                if (b == protocolo::Nome)
                    nome.clear();
                else if (b != '\\' && b != '/' && b != ':' && !Controle(b) && nome.size() < 16)
                    nome += static_cast<char>(b);
            }
            break;
        case protocolo::FimNome: {
            if (!codigo)
                break;
            AbreDialogo();
            if (fase == Fase::Nenhuma) {
                Recusa(Relato::SemNome);
                break;
            }
            if (fase == Fase::Aberta || fase == Fase::Conteudo)
                ForaDeOrdem(protocolo::FimNome);
            if (fase != Fase::Nome)
                break;
            nomeDestino.clear();
            if (nome.empty()) {
                Recusa(Relato::SemNome);
                break;
            }
            if (nome[0] == '*' || nome.find_first_not_of(". ") == Bytes::npos) {
                Recusa(Relato::NomeInvalido);
                break;
            }
            const std::optional<std::string> existente = Existente(nome);
            if (!existente && arquivos.size() >= 31) {
                Recusa(Relato::Limite31);
                break;
            }
            nomeDestino = existente ? Utf8ParaCp1252(existente->substr(0, existente->size() - 4)) : nome;
            alvo = existente ? *existente : Cp1252ParaUtf8(nome) + ".TXT";
            conteudo.clear();
            fase = Fase::Aberta;
            break;
        }
        case protocolo::Conteudo:
            if (codigo) {
                if (fase == Fase::Aberta)
                    fase = Fase::Conteudo;
                else if (fase != Fase::Descartada && fase != Fase::Gravada)
                    ForaDeOrdem(protocolo::Conteudo);
                break;
            }
            if (b == protocolo::Conteudo || fase != Fase::Conteudo)
                break;
            if (conteudo.size() >= link::TamanhoMaximoRecepcao) {
                Recusa(Relato::Tamanho);
                break;
            }
            conteudo += static_cast<char>(b);
            break;
        case protocolo::FimConteudo:
            if (!codigo || fase == Fase::Descartada || fase == Fase::Gravada)
                break;
            if (fase != Fase::Conteudo) {
                ForaDeOrdem(protocolo::FimConteudo);
                break;
            }
            Grava();
            break;
        case protocolo::FimTroca: {
            if (!codigo)
                break;
            if (EmCurso())
                ForaDeOrdem(protocolo::FimTroca);
            const Bytes deste = recebido;
            const bool ignorada = fase == Fase::Descartada;
            if (progressoAtivo) {
                FechaDialogo();
            } else {
                fase = ignorada ? Fase::Descartada : Fase::Nenhuma;
                nome.clear();
                nomeDestino.clear();
            }
            if (!ignorada)
                atualizacoes.push_back(deste);
            break;
        }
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

// Whether `texto` ends with `fim`.
bool TerminaCom(const std::string& texto, const std::string& fim)
{
    return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

// The kind of a message the link gave the user.
Relato Classe(const link::Relato& r)
{
    const std::string texto = r.Texto.toStdString();
    KVR_EXIGE(r.Recusa); // no file operation fails here: every message is about what the handheld sent
    // By the fixed text after the name (a received name may hold any words).
    if (texto == "O Palm enviou um dicionário sem nome; ele não será gravado.")
        return Relato::SemNome;
    if (TerminaCom(texto, "\", que não pode ser usado; ele não será gravado."))
        return Relato::NomeInvalido;
    if (texto == "Já existem 31 dicionários cadastrados.")
        return Relato::Limite31;
    if (TerminaCom(texto, "verifique o cabo); nada foi gravado."))
        return Relato::ForaDeOrdem;
    if (TerminaCom(texto, "antes do fim do conteúdo); nada foi gravado."))
        return Relato::Incompleto;
    if (texto.find(" chegou do Palm danificado e não pode ser lido por inteiro (") != std::string::npos)
        return Relato::Danificado;
    KVR_EXIGE(TerminaCom(texto, "a transferência foi interrompida e nada foi gravado."));
    return Relato::Tamanho;
}

// The link is a QObject that comes back through the event loop: a core application, no widgets.
void GaranteAplicacao()
{
    static int argc = 1;
    static char nome[] = "fuzz_recepcao";
    static char* argv[] = {nome, nullptr};
    static QCoreApplication aplicacao(argc, argv);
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
        kvr::fuzz::EscreveArquivo(pasta / fs::u8path(nome), conteudo);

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
    std::vector<Relato> relatos;
    {
        link::LigacaoPalm ligacao(porta, relogio, anfitriao);
        ligacao.DefineFabricaProgresso(teste::FabricaVistaFalsa());
        ligacao.DefineProcessaMensagens([] {}); // no timer tick or click is waiting
        ligacao.DefineRelator([&](const link::Relato& r) { relatos.push_back(Classe(r)); });
        if (envio) // as "Salvar no Palm" does once the user confirmed
            ligacao.PedeEnvio();
        for (const Bytes& chegada : chegadas) {
            porta.Chega(chegada);
            // Receive events until every byte is handled; each takes one portion at most.
            for (std::size_t eventos = 0; ligacao.BytesPorTratar(); ++eventos) {
                KVR_EXIGE(eventos <= 4 * chegada.size() + 4);
                ligacao.AoReceberBytes();
            }
            QCoreApplication::sendPostedEvents();
        }
        KVR_EXIGE(!ligacao.RecepcaoEmCurso());
    } // an unfinished download is dropped here
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    KVR_EXIGE(relatos == modelo.relatos);
    KVR_EXIGE(porta.Saida() == modelo.saida);
    KVR_EXIGE(anfitriao.atualizacoes == modelo.atualizacoes);
    KVR_EXIGE(anfitriao.recebidos == modelo.recebidos);

    // The folder holds exactly the model's files: nothing lost, nothing half-written, no temporary file.
    // Every dictionary a download replaced is kept, whole, in the folder of copies inside it.
    std::map<std::string, Bytes> noDisco;
    std::multiset<Bytes> copias;
    for (const fs::directory_entry& e : fs::directory_iterator(pasta)) {
        if (e.is_directory() && e.path().filename() == NomePastaAnteriores) {
            for (const fs::directory_entry& copia : fs::directory_iterator(e.path())) {
                KVR_EXIGE(copia.is_regular_file());
                copias.insert(kvr::fuzz::LeArquivo(copia.path()));
            }
            continue;
        }
        KVR_EXIGE(e.is_regular_file());
        noDisco[e.path().filename().u8string()] = kvr::fuzz::LeArquivo(e.path());
    }
    KVR_EXIGE(noDisco == modelo.arquivos);
    std::multiset<Bytes> esperadas;
    for (const auto& [dono, deste] : modelo.copias)
        esperadas.insert(deste.begin(), deste.end());
    KVR_EXIGE(copias == esperadas);
    // Nothing was written beside the folder.
    for (const fs::directory_entry& e : fs::directory_iterator(kvr::fuzz::PastaDoProcesso()))
        KVR_EXIGE(e.path().filename() == "Dic");
    return 0;
}
