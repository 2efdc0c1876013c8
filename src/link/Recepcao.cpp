// The receive side: the receive event and the dispatcher of the handheld's codes, with the download.
#include <QScopedValueRollback>
#include <algorithm>
#include <chrono>

#include "link/ErroLink.h"
#include "link/LigacaoPalm.h"
#include "link/Quadros.h"
#include "link/RegistroLink.h"
#include "store/Anteriores.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Cp1252.h"
#include "ui/Texto.h"

namespace kvr::link {

namespace {
// Work one receive event may do before the window gets its turn again (a code 1 alone waits 20 ms).
constexpr std::chrono::milliseconds OrcamentoEvento{50};

// A received name must not lead out of the dictionary folder.
bool CaracterDeCaminho(std::uint8_t byte)
{
    return byte == '\\' || byte == '/' || byte == ':';
}

// Line noise, never part of a name: C0 controls, DEL and the five bytes Windows-1252 leaves unassigned.
bool ByteDeControle(std::uint8_t byte)
{
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90
           || byte == 0x9D;
}

// A name the drop-down would hide ('*' first) or that tells nothing apart (only dots and blanks).
bool NomeUtilizavel(const std::string& nome)
{
    return !nome.empty() && nome[0] != '*' && nome.find_first_not_of(". ") != std::string::npos;
}

QString Utf8(const std::string& texto)
{
    return QString::fromUtf8(texto.c_str());
}
} // namespace

bool LigacaoPalm::BytesPorTratar() const
{
    return inicioRx_ < fimRx_ || porta_.BytesEsperando() > 0;
}

void LigacaoPalm::VaComm1RxChar()
{
    if (recebendo_)
        return;
    // A waiting timer tick, Cancelar or menu command runs before these bytes are handled. A receive
    // event delivered meanwhile runs whole in there, in order, before this one takes its bytes.
    if (processaMensagens_ && !processando_) {
        const QScopedValueRollback<bool> processando(processando_, true);
        processaMensagens_();
    }
    const QScopedValueRollback<bool> reentrada(recebendo_, true);
    if (inicioRx_ < fimRx_) { // what the last event left of its portion comes first
        const int inicio = inicioRx_, fim = fimRx_;
        inicioRx_ = fimRx_ = 0;
        std::copy(estado_.BufferRx.begin() + inicio, estado_.BufferRx.begin() + fim, estado_.BufferRx.begin());
        std::fill(estado_.BufferRx.begin() + (fim - inicio), estado_.BufferRx.begin() + fim, 0);
        EsvaziaBuf(fim - inicio);
        return;
    }
    const int esperando = porta_.BytesEsperando();
    if (esperando <= 0)
        return;
    const int lidos = porta_.Le(estado_.BufferRx.data(), std::min(esperando, TamanhoBufferRx));
    if (lidos > 0)
        EsvaziaBuf(lidos);
}

void LigacaoPalm::EsvaziaBuf(int count)
{
    if (count < 1 || count > TamanhoBufferRx)
        return;
    inicioRx_ = 0;
    fimRx_ = count;
    const std::chrono::nanoseconds inicio = relogio_.Agora();
    try {
        while (inicioRx_ < fimRx_) {
            const std::uint8_t b = estado_.BufferRx[inicioRx_];
            estado_.BufferRx[inicioRx_] = 0;
            ++inicioRx_;
            TrataByte(b);
            // The rest of the portion waits for the next receive event; the window runs meanwhile.
            if (relogio_.Agora() - inicio >= OrcamentoEvento)
                break;
        }
    } catch (...) {
        // An error ends its portion: the rest of it is dropped.
        std::fill(estado_.BufferRx.begin() + inicioRx_, estado_.BufferRx.begin() + fimRx_, 0);
        inicioRx_ = fimRx_ = 0;
        throw;
    }
    if (inicioRx_ >= fimRx_)
        inicioRx_ = fimRx_ = 0;
}

void LigacaoPalm::TrataByte(std::uint8_t b)
{
    // The code byte of a frame, told from a data byte of the same value that follows it.
    const bool codigoDoQuadro = estado_.EstadoRx == protocolo::TamanhoPrefixo;
    estado_.TicksOcioso = 0;
    const std::uint16_t r = TrataByteRx(estado_, b);
    if (codigoDoQuadro)
        qCDebug(registroLink, "%.3f ms <- quadro %d", std::chrono::duration<double, std::milli>(relogio_.Agora()).count(),
                r);
    switch (r) {
    case protocolo::Abre: // an answer
        if (estado_.ProgressoAtivo)
            estado_.PalmRespondeu = true;
        break;
    case protocolo::Oferece: // the handheld opens an exchange and waits for our code 2
        estado_.RecepcaoDescartada = false;
        AbreProgressoSeFechado();
        if (VistaProgresso* vista = fMSGProgress()) {
            vista->MostraTexto(QString::fromUtf8("Aguarde, a transferência de dados para o Palm"));
            vista->EscondeBarra();
        }
        relogio_.Pausa(20);
        EnviaComando(protocolo::Aceita);
        break;
    case protocolo::Aceita: { // the handheld accepts an upload
        // Outside a communication there is nothing to accept; a stray code 2 (say, an acceptance
        // repeated during the upload) would leave the next communication believing it accepted,
        // so it would never ask the handheld and would time out.
        if (!estado_.ProgressoAtivo)
            break;
        estado_.ContagemParada = true;
        // Only the dictionary selected now, and only for an upload the user asked for and confirmed.
        const std::optional<std::string> nome = anfitriao_.NomeSelecionado();
        if (nome && !estado_.Enviando && estado_.ProgressoAtivo && estado_.EnvioSolicitado)
            EnviaPCtoPalm(nome->substr(0, std::min(nome->find('\0'), std::size_t{16})));
        break;
    }
    case protocolo::Nome:
        RecebeNome(b);
        break;
    case protocolo::FimNome: // the name is complete: the content follows
        AbreProgressoSeFechado();
        if (VistaProgresso* vista = fMSGProgress()) {
            vista->MostraTexto(QStringLiteral("Recebendo ") + ui::DeCp1252(estado_.NomeRecebidoTexto()));
            vista->EscondeBarra();
        }
        IniciaArquivoRecebido();
        break;
    case protocolo::Conteudo: // the content; the code byte itself (and a content byte 5) is not written
        if (b != protocolo::Conteudo)
            GravaConteudo(b);
        break;
    case protocolo::FimConteudo: // once per frame: a stray byte after it would close the file again
        if (codigoDoQuadro)
            ConcluiArquivoRecebido();
        break;
    case protocolo::FimTroca: // once per frame: a stray byte after it would refresh everything again
        if (codigoDoQuadro)
            FimDaTroca();
        break;
    default: // unknown codes, their data, and the inner bytes of a prefix
        break;
    }
}

void LigacaoPalm::RecebeNome(std::uint8_t byte)
{
    if (byte == protocolo::Nome) {
        estado_.NomeRecebido.fill(0);
        estado_.NomeDestino.clear();
        return;
    }
    if (CaracterDeCaminho(byte) || ByteDeControle(byte))
        return;
    const auto livre = std::find(estado_.NomeRecebido.begin(), estado_.NomeRecebido.end(), 0);
    if (livre != estado_.NomeRecebido.end())
        *livre = static_cast<char>(byte);
}

std::string LigacaoPalm::NomeDaRecepcao() const
{
    return estado_.NomeDestino.empty() ? estado_.NomeRecebidoTexto() : estado_.NomeDestino;
}

void LigacaoPalm::DescartaRecepcao()
{
    estado_.ArqDicionario.Descarta();
    estado_.RecepcaoDescartada = true;
}

void LigacaoPalm::RecusaRecepcao(const QString& texto, const std::string& situacaoUtf8)
{
    DescartaRecepcao();
    Relata(true, texto);
    anfitriao_.MostraSituacao(SituacaoComHora(situacaoUtf8));
}

void LigacaoPalm::IniciaArquivoRecebido()
{
    // A download that never reached its code 6 is dropped; the stored dictionary stays as it was.
    estado_.ArqDicionario.Descarta();
    estado_.RecepcaoDescartada = false;
    estado_.TamanhoRecebido = 0;
    estado_.NomeDestino.clear();
    const std::string nome = estado_.NomeRecebidoTexto();
    const std::string nomeUtf8 = Cp1252ParaUtf8(nome);
    if (nome.empty()) { // it would make the file ".TXT", a dictionary without a name
        RecusaRecepcao(QString::fromUtf8("O Palm enviou um dicionário sem nome; ele não será gravado."),
                       "Dicionário sem nome enviado pelo Palm recusado");
        return;
    }
    if (!NomeUtilizavel(nome)) {
        RecusaRecepcao(QString::fromUtf8("O Palm enviou um dicionário de nome \"") + Utf8(nomeUtf8)
                           + QString::fromUtf8("\", que não pode ser usado; ele não será gravado."),
                       "Dicionário \"" + nomeUtf8 + "\" enviado pelo Palm recusado: nome inválido");
        return;
    }
    const std::filesystem::path pasta = anfitriao_.PastaDic();
    GarantePasta(pasta);
    // The same name in other letters is the same dictionary, as on a file system that ignores case.
    const std::optional<ArquivoExistente> existente = LocalizaArqDicionarioSemCaixa(pasta, nome);
    if (!existente && ContaArqDicionarios(pasta) >= MaxDic) {
        RecusaRecepcao(QString::fromUtf8("Já existem 31 dicionários cadastrados."),
                       "Dicionário " + nomeUtf8 + " enviado pelo Palm recusado: já existem 31 dicionários");
        return;
    }
    // Until its file is open the download is refused: a failure here leaves the rest of it ignored.
    estado_.RecepcaoDescartada = true;
    estado_.NomeDestino = existente ? existente->Nome : nome;
    estado_.ArqDicionario = GravacaoAtomica(existente ? existente->Caminho : CaminhoArqDicionario(pasta, nome));
    estado_.RecepcaoDescartada = false;
}

void LigacaoPalm::GravaConteudo(std::uint8_t byte)
{
    if (estado_.RecepcaoDescartada)
        return;
    if (estado_.ArqDicionario.Aberta() && estado_.TamanhoRecebido >= TamanhoMaximoRecepcao) {
        const std::string nomeUtf8 = Cp1252ParaUtf8(NomeDaRecepcao());
        RecusaRecepcao(QString::fromUtf8("O dicionário ") + Utf8(nomeUtf8)
                           + QString::fromUtf8(" enviado pelo Palm passou de 1 MiB, tamanho que nenhum dicionário "
                                               "atinge; a transferência foi interrompida e nada foi gravado."),
                       "Dicionário " + nomeUtf8 + " enviado pelo Palm recusado: passou de 1 MiB");
        return;
    }
    const char c = static_cast<char>(byte);
    const bool aberto = estado_.ArqDicionario.Aberta();
    try {
        estado_.ArqDicionario.Grava(std::string_view(&c, 1)); // "I/O error 105" when none is open
    } catch (...) {
        // A byte that did not reach the file leaves a hole in it: the download is dropped, and what
        // follows of it ignored, so its code 6 stores nothing rather than a dictionary with a byte missing.
        if (aberto)
            DescartaRecepcao();
        throw;
    }
    ++estado_.TamanhoRecebido;
}

void LigacaoPalm::ConcluiArquivoRecebido()
{
    if (estado_.RecepcaoDescartada)
        return;
    if (!estado_.ArqDicionario.Aberta()) {
        estado_.ArqDicionario.Conclui(); // "I/O error 103": none is open
        return;
    }
    try {
        // A dictionary created meanwhile may have made this one the 32nd.
        std::error_code ec;
        const std::filesystem::path pasta = anfitriao_.PastaDic();
        const std::filesystem::path destino = estado_.ArqDicionario.Destino();
        const bool substitui = std::filesystem::exists(destino, ec);
        if (!substitui && ContaArqDicionarios(pasta) >= MaxDic) {
            RecusaRecepcao(QString::fromUtf8("Já existem 31 dicionários cadastrados."),
                           "Dicionário " + Cp1252ParaUtf8(NomeDaRecepcao())
                               + " enviado pelo Palm recusado: já existem 31 dicionários");
            return;
        }
        // The dictionary it replaces is kept among the copies first; when it cannot be, nothing is replaced.
        if (substitui)
            GuardaAnterior(pasta, NomeDaRecepcao(), destino, std::chrono::system_clock::now());
        estado_.ArqDicionario.Conclui();
    } catch (...) {
        // A download that could not be stored now is not stored later by what the handheld still sends.
        DescartaRecepcao();
        throw;
    }
    anfitriao_.ArquivoRecebido(NomeDaRecepcao());
}

void LigacaoPalm::FimDaTroca()
{
    // An end of exchange with no end of content: what came of the download is dropped.
    const bool incompleta = estado_.ArqDicionario.Aberta();
    const bool descartada = incompleta || estado_.RecepcaoDescartada;
    const std::string nome = NomeDaRecepcao();
    if (estado_.ProgressoAtivo) {
        if (VistaProgresso* vista = fMSGProgress())
            vista->Fecha();
    }
    if (estado_.ArqDicionario.Aberta())
        DescartaRecepcao();
    estado_.RecepcaoDescartada = false;
    if (incompleta)
        anfitriao_.MostraSituacao(
            SituacaoComHora("Dicionário " + Cp1252ParaUtf8(nome) + " do Palm incompleto; nada foi gravado"));
    if (descartada)
        return; // nothing arrived to show
    anfitriao_.AtualizaAposRecepcao(nome);
    anfitriao_.MostraSituacao(SituacaoComHora("Dicionário " + Cp1252ParaUtf8(nome) + " recebido do Palm"));
}

} // namespace kvr::link
