// The receive side: the receive event and the dispatcher of the handheld's codes, with the download.
#include <QScopedValueRollback>
#include <algorithm>
#include <chrono>

#include "link/ErroLink.h"
#include "link/LigacaoPalm.h"
#include "link/Quadros.h"
#include "link/RegistroLink.h"
#include "store/Agora.h"
#include "store/Anteriores.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Cp1252.h"
#include "store/Erros.h"
#include "store/Dicionarios.h"
#include "store/Registros.h"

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

// A store text (Windows-1252) for the user.
QString DeCp1252(const std::string& texto)
{
    return QString::fromStdString(Cp1252ParaUtf8(texto));
}
} // namespace

bool LigacaoPalm::BytesPorTratar() const
{
    return inicioRx_ < fimRx_ || porta_.BytesEsperando() > 0;
}

void LigacaoPalm::VaComm1RxChar()
{
    if (RecepcaoEmCurso())
        return;
    // A waiting timer tick, Cancelar or menu command runs before these bytes are handled. A receive
    // event delivered meanwhile runs whole in there, in order, before this one takes its bytes.
    if (processaMensagens_ && tratamento_ == Tratamento::Livre) {
        const QScopedValueRollback<Tratamento> mensagens(tratamento_, Tratamento::Mensagens);
        processaMensagens_();
    }
    const QScopedValueRollback<Tratamento> bytes(tratamento_, Tratamento::Bytes);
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
    // Inside the content only its close (or an end that cuts it) may come: any other frame took the
    // content bytes after it for its own data.
    if (codigoDoQuadro && estado_.Recepcao == FaseRecepcao::Conteudo && r != protocolo::FimConteudo
        && r != protocolo::FimTroca)
        ForaDeOrdem(static_cast<std::uint8_t>(r));
    switch (r) {
    case protocolo::Abre: // an answer
        Avanca(EventoComunicacao::Resposta);
        break;
    case protocolo::Oferece: // the handheld opens an exchange and waits for our code 2
        if (codigoDoQuadro)
            NovaTroca();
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
        if (!estado_.ProgressoAtivo())
            break;
        // Only the dictionary selected now, and only for an upload the user asked for and confirmed.
        const std::optional<std::string> nome = anfitriao_.NomeSelecionado();
        const bool envia = nome && estado_.EnvioSolicitado();
        Avanca(envia ? EventoComunicacao::AceiteComEnvio : EventoComunicacao::AceiteSemEnvio);
        if (envia)
            EnviaPCtoPalm(nome->substr(0, std::min(nome->find('\0'), std::size_t{16})));
        break;
    }
    case protocolo::Nome:
        if (codigoDoQuadro)
            IniciaNome();
        else
            RecebeNome(b);
        break;
    case protocolo::FimNome: // once per frame: the bytes after it would create the file again
        if (!codigoDoQuadro)
            break;
        AbreProgressoSeFechado();
        if (VistaProgresso* vista = fMSGProgress()) {
            vista->MostraTexto(QStringLiteral("Recebendo ") + DeCp1252(estado_.NomeRecebidoTexto()));
            vista->EscondeBarra();
        }
        IniciaArquivoRecebido();
        break;
    case protocolo::Conteudo: // the content; a content byte 5 cannot be told from the code and is not written
        if (codigoDoQuadro)
            IniciaConteudo();
        else if (b != protocolo::Conteudo)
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

void LigacaoPalm::NovaTroca()
{
    // A download under way when the handheld starts over did not arrive whole.
    if (estado_.Recepcao == FaseRecepcao::Aberta || estado_.Recepcao == FaseRecepcao::Conteudo)
        ForaDeOrdem(protocolo::Oferece);
    estado_.Recepcao = FaseRecepcao::Nenhuma;
    estado_.NomeRecebido.fill(0);
    estado_.Destino = {};
    // A new exchange in the same communication: the status line tells how this one ends.
    estado_.Recebido.clear();
    desfecho_.clear();
}

void LigacaoPalm::IniciaNome()
{
    if (estado_.Recepcao == FaseRecepcao::Aberta || estado_.Recepcao == FaseRecepcao::Conteudo)
        ForaDeOrdem(protocolo::Nome); // a new name in the middle of a content
    estado_.Recepcao = FaseRecepcao::Nome;
    estado_.NomeRecebido.fill(0);
    estado_.Destino = {};
}

void LigacaoPalm::RecebeNome(std::uint8_t byte)
{
    if (estado_.Recepcao != FaseRecepcao::Nome)
        return;
    if (byte == protocolo::Nome) { // a name byte 3 empties what was gathered
        estado_.NomeRecebido.fill(0);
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
    return estado_.Destino.Nome.empty() ? estado_.NomeRecebidoTexto() : estado_.Destino.Nome;
}

void LigacaoPalm::DescartaRecepcao()
{
    estado_.ArqDicionario.Descarta();
    estado_.Recepcao = FaseRecepcao::Descartada;
}

void LigacaoPalm::RecusaRecepcao(const QString& texto, const std::string& situacaoUtf8)
{
    DescartaRecepcao();
    Relata(true, texto);
    Desfecho(situacaoUtf8);
}

void LigacaoPalm::RecusaDestino(const std::string& nomeUtf8, const ErroDestino& erro)
{
    if (erro.Qual() == ErroDestino::Limite) {
        RecusaRecepcao(QString::fromUtf8("Já existem 31 dicionários cadastrados."),
                       "Dicionário " + nomeUtf8 + " enviado pelo Palm recusado: já existem 31 dicionários");
        return;
    }
    RecusaRecepcao(QString::fromUtf8("O Palm enviou o dicionário ") + Utf8(nomeUtf8)
                       + QString::fromUtf8(", mas na pasta Dic ") + DeCp1252(erro.Problema())
                       + QString::fromUtf8(", não um dicionário; nada foi gravado."),
                   "Dicionário " + nomeUtf8 + " enviado pelo Palm recusado: " + Cp1252ParaUtf8(erro.Problema()));
}

void LigacaoPalm::ForaDeOrdem(std::uint8_t codigo)
{
    const FaseRecepcao fase = estado_.Recepcao;
    const bool emCurso = fase == FaseRecepcao::Nome || fase == FaseRecepcao::Aberta || fase == FaseRecepcao::Conteudo;
    const std::string nome = NomeDaRecepcao();
    DescartaRecepcao();
    qCDebug(registroLink, "quadro %d fora de ordem", codigo);
    // A stray frame between communications, with nothing under way, changes nothing and tells nothing.
    if (!emCurso && !estado_.ProgressoAtivo())
        return;
    const std::string nomeUtf8 = Cp1252ParaUtf8(nome);
    const std::string qual = nome.empty() ? "Um dicionário" : "O dicionário " + nomeUtf8;
    const std::string porque = codigo == protocolo::FimTroca
                                   ? "chegou incompleto (o Palm encerrou a transferência antes do fim do conteúdo)"
                                   : "chegou danificado (o código " + std::to_string(codigo)
                                         + " veio fora de ordem; verifique o cabo)";
    RecusaRecepcao(Utf8(qual + " enviado pelo Palm " + porque + "; nada foi gravado."),
                   (nome.empty() ? std::string("Dicionário") : "Dicionário " + nomeUtf8) + " do Palm "
                       + (codigo == protocolo::FimTroca ? "incompleto" : "danificado") + "; nada foi gravado");
}

void LigacaoPalm::IniciaArquivoRecebido()
{
    switch (estado_.Recepcao) {
    case FaseRecepcao::Nome:
        break;
    case FaseRecepcao::Nenhuma: // no name of its own in this communication: it would land on another's
        RecusaRecepcao(QString::fromUtf8("O Palm enviou um dicionário sem nome; ele não será gravado."),
                       "Dicionário sem nome enviado pelo Palm recusado");
        return;
    case FaseRecepcao::Descartada:
    case FaseRecepcao::Gravada: // a repeated frame after a stored download changes nothing
        qCDebug(registroLink, "quadro 4 ignorado");
        return;
    case FaseRecepcao::Aberta:
    case FaseRecepcao::Conteudo:
        ForaDeOrdem(protocolo::FimNome);
        return;
    }
    estado_.TamanhoRecebido = 0;
    estado_.Destino = {};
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
    // Until its file is open the download is refused: a failure here leaves the rest of it ignored.
    estado_.Recepcao = FaseRecepcao::Descartada;
    try {
        estado_.Destino = DestinoParaGravar(pasta, nome);
    } catch (const ErroDestino& erro) {
        RecusaDestino(nomeUtf8, erro);
        return;
    }
    estado_.ArqDicionario = GravacaoAtomica(estado_.Destino.Caminho);
    estado_.Recepcao = FaseRecepcao::Aberta;
}

void LigacaoPalm::IniciaConteudo()
{
    switch (estado_.Recepcao) {
    case FaseRecepcao::Aberta:
        estado_.Recepcao = FaseRecepcao::Conteudo;
        return;
    case FaseRecepcao::Descartada:
    case FaseRecepcao::Gravada:
        qCDebug(registroLink, "quadro 5 ignorado");
        return;
    default: // no file open for it (its code 4 was lost), or a second code 5 inside the content
        ForaDeOrdem(protocolo::Conteudo);
        return;
    }
}

void LigacaoPalm::GravaConteudo(std::uint8_t byte)
{
    if (estado_.Recepcao != FaseRecepcao::Conteudo)
        return;
    if (estado_.TamanhoRecebido >= TamanhoMaximoRecepcao) {
        const std::string nomeUtf8 = Cp1252ParaUtf8(NomeDaRecepcao());
        RecusaRecepcao(QString::fromUtf8("O dicionário ") + Utf8(nomeUtf8)
                           + QString::fromUtf8(" enviado pelo Palm passou de 1 MiB, tamanho que nenhum dicionário "
                                               "atinge; a transferência foi interrompida e nada foi gravado."),
                       "Dicionário " + nomeUtf8 + " enviado pelo Palm recusado: passou de 1 MiB");
        return;
    }
    const char c = static_cast<char>(byte);
    try {
        estado_.ArqDicionario.Grava(std::string_view(&c, 1));
    } catch (...) {
        // A byte that did not reach the file leaves a hole in it: the download is dropped, and what
        // follows of it ignored, so its code 6 stores nothing rather than a dictionary with a byte missing.
        DescartaRecepcao();
        throw;
    }
    ++estado_.TamanhoRecebido;
}

void LigacaoPalm::ConcluiArquivoRecebido()
{
    switch (estado_.Recepcao) {
    case FaseRecepcao::Conteudo:
        break;
    case FaseRecepcao::Descartada:
    case FaseRecepcao::Gravada:
        qCDebug(registroLink, "quadro 6 ignorado");
        return;
    default: // a close with no content under way: what came was not the dictionary whole
        ForaDeOrdem(protocolo::FimConteudo);
        return;
    }
    try {
        GuardaRecebido();
    } catch (...) {
        // A download that could not be stored now is not stored later by what the handheld still sends.
        DescartaRecepcao();
        throw;
    }
}

void LigacaoPalm::GuardaRecebido()
{
    const std::filesystem::path pasta = anfitriao_.PastaDic();
    const std::string nome = NomeDaRecepcao();
    const std::string nomeUtf8 = Cp1252ParaUtf8(nome);
    estado_.ArqDicionario.Fixa();
    // What came must read whole as a dictionary, or it would stand in for one the program cannot use
    // (and would not let the user change): it is kept among the copies instead, and the user told.
    if (const std::optional<std::string> problema = ProblemaDeLeitura(estado_.ArqDicionario.Temporario())) {
        const std::filesystem::path copia =
            GuardaRecusado(pasta, nome, estado_.ArqDicionario.Temporario(), kvr::Agora());
        std::error_code ec;
        const std::string onde = std::filesystem::relative(copia, pasta.parent_path(), ec).generic_u8string();
        RecusaRecepcao(QString::fromUtf8("O dicionário ") + Utf8(nomeUtf8)
                           + QString::fromUtf8(" chegou do Palm danificado e não pode ser lido por inteiro (")
                           + DeCp1252(*problema) + QStringLiteral(")")
                           + QString::fromUtf8(estado_.Destino.Existe ? "; o dicionário guardado não foi substituído."
                                                                      : "; ele não foi gravado.")
                           + QString::fromUtf8(" O que chegou foi guardado em ") + Utf8(onde) + QStringLiteral("."),
                       "Dicionário " + nomeUtf8 + " do Palm danificado; guardado em " + onde);
        return;
    }
    try {
        InstalaDicionario(pasta, estado_.Destino, estado_.ArqDicionario, MotivoCopia::Palm, kvr::Agora());
    } catch (const ErroDestino& erro) {
        RecusaDestino(nomeUtf8, erro);
        return;
    }
    estado_.Recepcao = FaseRecepcao::Gravada;
    estado_.Recebido = nome;
    Desfecho("Dicionário " + nomeUtf8 + " recebido do Palm");
    anfitriao_.ArquivoRecebido(nome);
}

void LigacaoPalm::FimDaTroca()
{
    const FaseRecepcao fase = estado_.Recepcao;
    // An end of exchange before the end of the content: what came of the download is dropped.
    if (fase == FaseRecepcao::Aberta || fase == FaseRecepcao::Conteudo || fase == FaseRecepcao::Nome)
        ForaDeOrdem(protocolo::FimTroca);
    const bool aberta = estado_.ProgressoAtivo();
    const std::string recebido = estado_.Recebido;
    const bool descartada = estado_.Recepcao == FaseRecepcao::Descartada;
    if (aberta && recebido.empty() && !descartada)
        Desfecho("Comunicação com o Palm encerrada; nenhum dicionário recebido");
    if (aberta) {
        if (VistaProgresso* vista = fMSGProgress())
            vista->Fecha(); // the communication ends: its name and state go with it
    }
    if (!aberta) { // between communications: a stray end changes nothing of a download
        estado_.Recepcao = descartada ? FaseRecepcao::Descartada : FaseRecepcao::Nenhuma;
        estado_.NomeRecebido.fill(0);
        estado_.Destino = {};
    }
    if (descartada)
        return; // nothing arrived to show
    anfitriao_.AtualizaAposRecepcao(recebido);
    if (!recebido.empty())
        anfitriao_.MostraSituacao(SituacaoComHora("Dicionário " + Cp1252ParaUtf8(recebido) + " recebido do Palm"));
}

} // namespace kvr::link
