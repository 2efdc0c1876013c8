// Any byte stream from the handheld, arriving in any portions, through the receive event and the
// dispatcher against a fake port, clock and progress view (no widgets), with the session's own file work
// on a scratch Dic folder. An oracle of its own says what must come of it, read from the protocol as a
// grammar: the line is cut into frames and data by the frame rule; a communication is what lies between
// its opening frame and its end; a download stores only when it is
//     F3 name F4 F5 content F6
// in one exchange of one communication (between F3 and F5 only frames that carry no part of a download
// may come; between F5 and F6 none at all), and its content is what a writer makes. The folder, the
// kept copies, the bytes sent back, the refreshes and the messages the user is told (the first of each
// communication) must match it exactly: no dictionary lost or changed that the handheld did not send
// whole, no temporary file left behind, nothing outside Dic.
//
// Input: one control byte (bit 0: the user confirmed an upload before the stream; bit 1: the dictionary
// confirmed is one that exists; the rest seeds the arrival portions), then the stream.
#include <QChar>
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "ApoioFuzz.h"
#include "link/Desfecho.h"
#include "link/LigacaoPalm.h"
#include "link/Protocolo.h"
#include "modelo/ModeloDic.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Cp1252.h"
#include "store/Erros.h"
#include "support/Falsos.h"

namespace {

using namespace kvr;
using Bytes = std::string;
namespace fs = std::filesystem;

constexpr std::size_t MaxChegada = 1300; // arrivals larger than a portion are split by the receive event
constexpr std::size_t MaiorConteudo = 1024 * 1024; // past this a download is stopped
constexpr std::size_t CopiasPorNome = 20, RecusadasPorNome = 10;
const char* const Existente = "ABC";
const char* const Ausente = "NADA";

// The folder before the stream: a dictionary in each extension case, one of them the one to upload.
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

// What the user is told, by kind.
enum class Relato { SemNome, NomeInvalido, Limite, Tamanho, ForaDeOrdem, Incompleto, Danificado, Erro };

// ------------------------------------------------------------------------------------------- grammar
// The line as frames and data: four 0xFF and the byte after them are a frame with that code; a byte that
// breaks an unfinished prefix is lost with it; every other byte is data.
struct Ficha {
    bool quadro;
    std::uint8_t byte;
};

std::vector<Ficha> Fichas(std::string_view linha)
{
    std::vector<Ficha> fichas;
    int prefixo = 0;
    for (const char c : linha) {
        const auto b = static_cast<std::uint8_t>(c);
        if (prefixo == 4) {
            fichas.push_back({true, b});
            prefixo = 0;
        } else if (b == 0xFF) {
            ++prefixo;
        } else if (prefixo > 0) {
            prefixo = 0;
        } else {
            fichas.push_back({false, b});
        }
    }
    return fichas;
}

// A dictionary as a writer gives it (the walks' model of that form), and no more lines than a feature
// table holds.
bool ComoUmEscritorFaz(const Bytes& conteudo)
{
    std::size_t linhas = 0;
    for (std::size_t fim = conteudo.find("\r\n"); fim != Bytes::npos; fim = conteudo.find("\r\n", fim + 2))
        ++linhas;
    return teste::modelo::NaForma(conteudo) && linhas <= 100;
}

// Two dictionary names for a file system that ignores letter case: each character to its capital, as
// Unicode has it.
QString Capitais(const Bytes& nomeCp1252)
{
    QString texto = QString::fromStdString(Cp1252ParaUtf8(nomeCp1252));
    for (QChar& c : texto)
        c = c.toUpper();
    return texto;
}

// ------------------------------------------------------------------------------------------- oracle
struct Oraculo {
    std::map<std::string, Bytes> arquivos = Originais(); // file name (UTF-8) -> content
    std::map<Bytes, std::deque<Bytes>> copias;            // by the dictionary's name
    std::map<Bytes, std::deque<Bytes>> recusadas;         // what came damaged, apart from the versions
    Bytes saida;
    std::vector<std::string> atualizacoes, recebidos;
    std::vector<Relato> relatos;

    bool aberta = false;       // a communication is open
    bool contou = false;       // it (or the pause after one) has told its message
    bool pedido = false;       // its upload is confirmed and not yet accepted
    bool confirmadoExiste = false;
    Bytes guardadoNaTroca;     // the dictionary this exchange stored

    // Where the download of this exchange stands: nothing yet; its name coming; open and waiting for its
    // content; its content coming; stored; dropped (its rest ignored until a new name or exchange).
    enum class Etapa { Nada, Nome, Aberto, Conteudo, Guardado, Perdido } etapa = Etapa::Nada;
    Bytes nome, destino, conteudo;
    std::optional<std::string> arquivoDestino;
    bool emCurso() const { return etapa == Etapa::Nome || etapa == Etapa::Aberto || etapa == Etapa::Conteudo; }

    void Conta(Relato r)
    {
        if (!contou)
            relatos.push_back(r);
        contou = true;
    }
    void Abre()
    {
        if (aberta)
            return;
        aberta = true;
        contou = false;
        saida += protocolo::Quadro(protocolo::Abre);
    }
    // The communication ends: a download it cut leaves nothing, and its names go with it.
    void Fecha()
    {
        aberta = pedido = false;
        etapa = etapa == Etapa::Aberto || etapa == Etapa::Conteudo || etapa == Etapa::Perdido ? Etapa::Perdido : Etapa::Nada;
        nome.clear();
        destino.clear();
        guardadoNaTroca.clear();
    }
    // The download breaks on frame `codigo`: told when one was under way or a communication is open.
    void Quebra(int codigo)
    {
        const bool conta = emCurso() || aberta;
        etapa = Etapa::Perdido;
        if (conta)
            Conta(codigo == protocolo::FimTroca ? Relato::Incompleto : Relato::ForaDeOrdem);
    }
    void Recusa(Relato r)
    {
        etapa = Etapa::Perdido;
        Conta(r);
    }

    std::optional<std::string> ArquivoDe(const Bytes& nomeCp1252) const
    {
        const std::string exato = Cp1252ParaUtf8(nomeCp1252) + ".TXT";
        if (arquivos.count(exato))
            return exato;
        for (const auto& [arquivo, bytes] : arquivos)
            if (Capitais(Utf8ParaCp1252(arquivo)) == Capitais(nomeCp1252 + ".TXT"))
                return arquivo;
        return std::nullopt;
    }
    // A copy kept, unless it holds nothing or the newest one of that name holds the same; the oldest
    // beyond the limit go.
    static void Guarda(std::deque<Bytes>& deste, const Bytes& bytes, std::size_t limite, bool vazioConta)
    {
        if ((bytes.empty() && !vazioConta) || (!deste.empty() && deste.back() == bytes))
            return;
        deste.push_back(bytes);
        while (deste.size() > limite)
            deste.pop_front();
    }

    // The name's characters: the data right after F3, less line noise and path characters; a byte 3 starts
    // it over; 16 at most.
    static Bytes Nome(const std::vector<Ficha>& fichas, std::size_t depois)
    {
        Bytes nome;
        for (std::size_t i = depois; i < fichas.size() && !fichas[i].quadro; ++i) {
            const std::uint8_t b = fichas[i].byte;
            if (b == 3)
                nome.clear();
            else if (!(b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D
                       || b == '\\' || b == '/' || b == ':')
                     && nome.size() < 16)
                nome += static_cast<char>(b);
        }
        return nome;
    }

    // F4 for the name gathered: where the content will go, or why not.
    void AbreArquivo()
    {
        if (nome.empty())
            return Recusa(Relato::SemNome);
        if (nome[0] == '*' || nome.find_first_not_of(". ") == Bytes::npos)
            return Recusa(Relato::NomeInvalido);
        arquivoDestino = ArquivoDe(nome);
        if (!arquivoDestino && arquivos.size() >= 31)
            return Recusa(Relato::Limite);
        destino = arquivoDestino ? Utf8ParaCp1252(arquivoDestino->substr(0, arquivoDestino->size() - 4)) : nome;
        if (!arquivoDestino)
            arquivoDestino = Cp1252ParaUtf8(nome) + ".TXT";
        conteudo.clear();
        etapa = Etapa::Aberto;
    }

    // F6 on a whole content: stored in the dictionary's place, or kept aside as damaged.
    void Conclui()
    {
        if (!ComoUmEscritorFaz(conteudo)) {
            Guarda(recusadas[destino], conteudo, RecusadasPorNome, true);
            return Recusa(Relato::Danificado);
        }
        // The same bytes again replace nothing, so nothing is kept.
        if (const auto velho = arquivos.find(*arquivoDestino); velho != arquivos.end() && velho->second != conteudo)
            Guarda(copias[destino], velho->second, CopiasPorNome, false);
        arquivos[*arquivoDestino] = conteudo;
        recebidos.push_back(destino);
        guardadoNaTroca = destino;
        etapa = Etapa::Guardado;
    }

    // The confirmed upload, on the handheld's acceptance: the file's lines as they are now, then the
    // communication ends with it.
    void Envia()
    {
        pedido = false;
        if (!confirmadoExiste) {
            Conta(Relato::Erro);
            return Fecha();
        }
        saida += protocolo::Quadro(protocolo::Nome) + Existente + protocolo::Quadro(protocolo::FimNome)
                 + protocolo::Quadro(protocolo::Conteudo) + arquivos.at(*ArquivoDe(Existente))
                 + protocolo::Quadro(protocolo::FimConteudo) + protocolo::Quadro(protocolo::FimTroca);
        Fecha();
    }

    void Le(const std::vector<Ficha>& fichas)
    {
        for (std::size_t i = 0; i < fichas.size(); ++i) {
            const Ficha f = fichas[i];
            if (!f.quadro) {
                // Data carries a download only inside its name (taken at F3) and its content.
                if (etapa == Etapa::Conteudo && f.byte != protocolo::Conteudo) {
                    if (conteudo.size() >= MaiorConteudo)
                        Recusa(Relato::Tamanho);
                    else
                        conteudo += static_cast<char>(f.byte);
                }
                continue;
            }
            // Between F5 and F6 no frame may come but an end: any other took the content after it.
            if (etapa == Etapa::Conteudo && f.byte != protocolo::FimConteudo && f.byte != protocolo::FimTroca)
                Quebra(f.byte);
            if (f.byte == protocolo::Oferece) { // a new exchange: a download left open did not arrive whole
                if (etapa == Etapa::Aberto)
                    Quebra(f.byte);
                etapa = Etapa::Nada;
                nome.clear();
                destino.clear();
                guardadoNaTroca.clear();
                Abre();
                saida += protocolo::Quadro(protocolo::Aceita);
            } else if (f.byte == protocolo::Aceita) {
                if (aberta && pedido)
                    Envia();
            } else if (f.byte == protocolo::Nome) {
                if (emCurso() && etapa != Etapa::Nome)
                    Quebra(f.byte);
                etapa = Etapa::Nome;
                nome = Nome(fichas, i + 1);
                destino.clear();
            } else if (f.byte == protocolo::FimNome) {
                Abre();
                if (etapa == Etapa::Nome)
                    AbreArquivo();
                else if (etapa == Etapa::Nada)
                    Recusa(Relato::SemNome);
                else if (etapa != Etapa::Perdido && etapa != Etapa::Guardado)
                    Quebra(f.byte);
            } else if (f.byte == protocolo::Conteudo || f.byte == protocolo::FimConteudo) {
                const bool esperado = f.byte == protocolo::Conteudo ? etapa == Etapa::Aberto : etapa == Etapa::Conteudo;
                if (esperado && f.byte == protocolo::Conteudo)
                    etapa = Etapa::Conteudo;
                else if (esperado)
                    Conclui();
                else if (etapa != Etapa::Perdido && etapa != Etapa::Guardado)
                    Quebra(f.byte);
            } else if (f.byte == protocolo::FimTroca) {
                if (emCurso())
                    Quebra(f.byte);
                const bool perdido = etapa == Etapa::Perdido;
                const Bytes guardado = guardadoNaTroca;
                if (aberta) {
                    Fecha();
                } else {
                    etapa = perdido ? Etapa::Perdido : Etapa::Nada;
                    nome.clear();
                    destino.clear();
                }
                if (!perdido)
                    atualizacoes.push_back(guardado);
            }
            // 0 and any other code carry no part of a download.
        }
    }
};

// ------------------------------------------------------------------------------------------- harness
// What the program tells, by kind: from the value itself, never from its words.
Relato Classe(const link::Desfecho& d)
{
    using T = link::Desfecho::Tipo;
    using M = link::MotivoRecusa;
    switch (d.Qual) {
    case T::ForaDeOrdem: return Relato::ForaDeOrdem;
    case T::Incompleto: return Relato::Incompleto;
    case T::Erro: return Relato::Erro;
    case T::Recusado:
        switch (d.Motivos.Motivo) {
        case M::SemNome: return Relato::SemNome;
        case M::NomeInvalido: return Relato::NomeInvalido;
        case M::Limite: return Relato::Limite;
        case M::Tamanho: return Relato::Tamanho;
        case M::Ilegivel:
        case M::ForaDaForma: return Relato::Danificado;
        case M::NaoDicionario: break;
        }
        break;
    default: break;
    }
    KVR_EXIGE(!"a message of a kind no stream may bring");
    return Relato::Erro;
}

// The window's side, as the session hosts the link (its file work), and its refresh after an end of
// exchange with the real store: errors there are what the error report would show, so they are taken.
class Anfitriao : public teste::AnfitriaoFalso {
public:
    using AnfitriaoFalso::AnfitriaoFalso;
    void AtualizaAposRecepcao(const std::string& nome) override
    {
        AnfitriaoFalso::AtualizaAposRecepcao(nome);
        ArmazemDic armazem(Pasta());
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
    fs::path Pasta() const { return fuzz::PastaDoProcesso() / "Dic"; }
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
    const bool envio = controle & 1, existente = controle & 2;
    const std::string_view fluxo(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
    const std::vector<Bytes> chegadas = Chegadas(fluxo, controle >> 2);

    Oraculo oraculo;
    oraculo.confirmadoExiste = existente;
    if (envio) { // as "Salvar no Palm" does once the user confirmed
        oraculo.Abre();
        oraculo.pedido = true;
    }
    oraculo.Le(Fichas(fluxo));

    teste::RelogioFalso relogio;
    teste::PortaFalsa porta(relogio);
    Anfitriao anfitriao(pasta);
    std::vector<Relato> relatos;
    {
        link::LigacaoPalm ligacao(porta, relogio, anfitriao);
        ligacao.DefineFabricaProgresso(teste::FabricaVistaFalsa());
        ligacao.DefineRelator([&](const link::Desfecho& d) { relatos.push_back(Classe(d)); });
        if (envio)
            ligacao.PedeEnvio(existente ? Existente : Ausente);
        for (const Bytes& chegada : chegadas) {
            porta.Chega(chegada);
            // Receive events until every byte is handled, each taking one portion at most; an upload
            // they begin runs its steps on the fake clock, no tick falling due meanwhile.
            for (std::size_t eventos = 0; ligacao.BytesPorTratar() || ligacao.EnvioEmCurso(); ++eventos) {
                KVR_EXIGE(eventos <= 4 * chegada.size() + 4);
                ligacao.VaComm1RxChar();
                while (ligacao.EnvioEmCurso())
                    KVR_EXIGE(relogio.AvancaProximo());
            }
            QCoreApplication::sendPostedEvents();
        }
        KVR_EXIGE(!ligacao.RecepcaoEmCurso());
    } // an unfinished download is dropped here
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    KVR_EXIGE(relatos == oraculo.relatos);
    KVR_EXIGE(porta.Saida() == oraculo.saida);
    KVR_EXIGE(anfitriao.atualizacoes == oraculo.atualizacoes);
    KVR_EXIGE(anfitriao.recebidos == oraculo.recebidos);

    // The folder holds exactly the oracle's files: nothing lost, nothing half-written, no temporary file.
    // Every dictionary a download replaced, and every damaged content, is kept whole among the copies.
    std::map<std::string, Bytes> noDisco;
    std::multiset<Bytes> copias, recusadas;
    for (const fs::directory_entry& e : fs::directory_iterator(pasta)) {
        if (e.is_directory() && e.path().filename() == "anteriores") {
            for (const fs::directory_entry& copia : fs::directory_iterator(e.path())) {
                if (copia.is_directory() && copia.path().filename() == "recusados") {
                    for (const fs::directory_entry& recusada : fs::directory_iterator(copia.path())) {
                        KVR_EXIGE(recusada.is_regular_file());
                        recusadas.insert(kvr::fuzz::LeArquivo(recusada.path()));
                    }
                    continue;
                }
                KVR_EXIGE(copia.is_regular_file());
                copias.insert(kvr::fuzz::LeArquivo(copia.path()));
            }
            continue;
        }
        KVR_EXIGE(e.is_regular_file());
        noDisco[e.path().filename().u8string()] = kvr::fuzz::LeArquivo(e.path());
    }
    KVR_EXIGE(noDisco == oraculo.arquivos);
    std::multiset<Bytes> esperadas, recusadasEsperadas;
    for (const auto& [dono, deste] : oraculo.copias)
        esperadas.insert(deste.begin(), deste.end());
    for (const auto& [dono, deste] : oraculo.recusadas)
        recusadasEsperadas.insert(deste.begin(), deste.end());
    KVR_EXIGE(copias == esperadas);
    KVR_EXIGE(recusadas == recusadasEsperadas);
    // Nothing was written beside the folder.
    for (const fs::directory_entry& e : fs::directory_iterator(kvr::fuzz::PastaDoProcesso()))
        KVR_EXIGE(e.path().filename() == "Dic");
    return 0;
}
