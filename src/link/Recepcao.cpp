// The receive side: the receive event and the dispatcher of the handheld's codes, with the download.
// The download's file is the host's: the link says when it opens, what goes into it and when it is
// complete or dropped, and tells what came of it.
#include <QScopeGuard>
#include <algorithm>
#include <chrono>

#include "link/ErroLink.h"
#include "link/LigacaoPalm.h"
#include "link/Quadros.h"
#include "link/RegistroLink.h"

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
} // namespace

bool LigacaoPalm::BytesPorTratar() const
{
    return inicioRx_ < fimRx_ || porta_.BytesEsperando() > 0;
}

void LigacaoPalm::VaComm1RxChar()
{
    if (tratamento_ != Tratamento::Livre)
        return;
    tratamento_ = Tratamento::Bytes;
    // An upload begun by these bytes keeps the receive side until its end.
    const auto livre = qScopeGuard([this] {
        if (tratamento_ == Tratamento::Bytes)
            tratamento_ = Tratamento::Livre;
    });
    try {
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
    } catch (const std::exception& erro) {
        RelataErro(erro);
    }
}

void LigacaoPalm::EsvaziaBuf(int count)
{
    if (count < 1 || count > TamanhoBufferRx)
        return;
    inicioRx_ = 0;
    fimRx_ = count;
    const std::chrono::nanoseconds inicio = relogio_.Agora();
    while (inicioRx_ < fimRx_) {
        const std::uint8_t b = estado_.BufferRx[inicioRx_];
        estado_.BufferRx[inicioRx_] = 0;
        ++inicioRx_;
        // An error is told and ends only what it concerns: the rest of the portion (an end of exchange
        // that follows, say) is still handled.
        try {
            TrataByte(b);
        } catch (const std::exception& erro) {
            RelataErro(erro);
        } catch (...) {
            RelataErro(std::runtime_error("Erro desconhecido"));
        }
        // An upload runs to its end before the next byte is taken; the rest of a long portion waits
        // for the next receive event, the window running meanwhile.
        if (EnvioEmCurso() || relogio_.Agora() - inicio >= OrcamentoEvento)
            break;
    }
    MostraRecebidos();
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
    // Codes 0, 1 and 2 act once, on their frame (0 also on the first 0xFF of any frame): a data byte
    // under them is line noise, and must start nothing.
    const bool solto = !codigoDoQuadro && (r == protocolo::Oferece || r == protocolo::Aceita
                                           || (r == protocolo::Abre && b != protocolo::BytePrefixo));
    if (solto) {
        qCDebug(registroLink, "byte %d solto sob o código %d ignorado", b, r);
        return;
    }
    switch (r) {
    case protocolo::Abre: // an answer
        Avanca(EventoComunicacao::Resposta);
        break;
    case protocolo::Oferece: // the handheld opens an exchange and waits for our code 2
        NovaTroca();
        AbreProgressoSeFechado();
        if (VistaProgresso* vista = fMSGProgress())
            vista->MostraOferta();
        relogio_.Pausa(20);
        EnviaComando(protocolo::Aceita);
        break;
    case protocolo::Aceita: { // the handheld accepts an upload
        // Outside a communication there is nothing to accept; a stray code 2 (say, an acceptance
        // repeated during the upload) would leave the next communication believing it accepted,
        // so it would never ask the handheld and would time out.
        if (!estado_.ProgressoAtivo())
            break;
        // Only the dictionary the user confirmed, and only once in this communication.
        const bool envia = estado_.EnvioSolicitado();
        Avanca(envia ? EventoComunicacao::AceiteComEnvio : EventoComunicacao::AceiteSemEnvio);
        if (envia)
            EnviaPCtoPalm(nomeEnvio_.substr(0, std::min(nomeEnvio_.find('\0'), std::size_t{16})));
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
        if (VistaProgresso* vista = fMSGProgress())
            vista->MostraRecepcao(estado_.NomeRecebidoTexto());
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
    if (estado_.RecepcaoAberta())
        ForaDeOrdem(protocolo::Oferece);
    Avanca(EventoRecepcao::NovaTroca);
    estado_.NomeRecebido.fill(0);
    estado_.Destino.clear();
    // A new exchange in the same communication: the status line tells how this one ends.
    estado_.Recebido.clear();
    desfechado_ = false;
}

void LigacaoPalm::IniciaNome()
{
    if (estado_.RecepcaoAberta())
        ForaDeOrdem(protocolo::Nome); // a new name in the middle of a content
    Avanca(EventoRecepcao::Nome);
    estado_.NomeRecebido.fill(0);
    estado_.Destino.clear();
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
    return estado_.Destino.empty() ? estado_.NomeRecebidoTexto() : estado_.Destino;
}

void LigacaoPalm::DescartaRecepcao()
{
    anfitriao_.DescartaRecepcao();
    Avanca(EventoRecepcao::Descarta);
}

void LigacaoPalm::RecusaRecepcao(const Recusa& recusa)
{
    Desfecho desfecho = Desfecho::De(Desfecho::Tipo::Recusado, NomeDaRecepcao());
    desfecho.Motivos = recusa;
    DescartaRecepcao();
    Relata(desfecho);
}

void LigacaoPalm::ForaDeOrdem(std::uint8_t codigo)
{
    const FaseRecepcao fase = estado_.Recepcao;
    const bool emCurso = fase == FaseRecepcao::Nome || estado_.RecepcaoAberta();
    const std::string nome = NomeDaRecepcao();
    DescartaRecepcao();
    qCDebug(registroLink, "quadro %d fora de ordem", codigo);
    // A stray frame between communications, with nothing under way, changes nothing and tells nothing.
    if (!emCurso && !estado_.ProgressoAtivo())
        return;
    Desfecho desfecho = Desfecho::De(codigo == protocolo::FimTroca ? Desfecho::Tipo::Incompleto
                                                                   : Desfecho::Tipo::ForaDeOrdem,
                                     nome);
    desfecho.Codigo = codigo;
    Relata(desfecho);
}

void LigacaoPalm::IniciaArquivoRecebido()
{
    switch (estado_.Recepcao) {
    case FaseRecepcao::Nome:
        break;
    case FaseRecepcao::Nenhuma: // no name of its own in this communication: it would land on another's
        RecusaRecepcao(Recusa{MotivoRecusa::SemNome, {}, {}, false});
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
    estado_.LinhasRecebidas = 0;
    estado_.Destino.clear();
    std::variant<std::string, Recusa> aberta;
    try {
        aberta = anfitriao_.AbreRecepcao(estado_.NomeRecebidoTexto());
    } catch (...) {
        // Until its file is open the download is refused: a failure here leaves the rest of it ignored.
        DescartaRecepcao();
        throw;
    }
    if (const Recusa* recusa = std::get_if<Recusa>(&aberta)) {
        RecusaRecepcao(*recusa);
        return;
    }
    estado_.Destino = std::get<std::string>(aberta);
    Avanca(EventoRecepcao::Abre);
}

void LigacaoPalm::IniciaConteudo()
{
    switch (estado_.Recepcao) {
    case FaseRecepcao::Aberta:
        Avanca(EventoRecepcao::Conteudo);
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
        RecusaRecepcao(Recusa{MotivoRecusa::Tamanho, {}, {}, false});
        return;
    }
    const char c = static_cast<char>(byte);
    try {
        anfitriao_.GravaRecepcao(std::string_view(&c, 1));
    } catch (...) {
        // A byte that did not reach the file leaves a hole in it: the download is dropped, and what
        // follows of it ignored, so its code 6 stores nothing rather than a dictionary with a byte missing.
        DescartaRecepcao();
        throw;
    }
    ++estado_.TamanhoRecebido;
    if (byte == '\n')
        ++estado_.LinhasRecebidas;
}

void LigacaoPalm::MostraRecebidos()
{
    if (estado_.Recepcao != FaseRecepcao::Conteudo || estado_.TamanhoRecebido == 0)
        return;
    if (VistaProgresso* vista = fMSGProgress())
        vista->MostraRecebidos(estado_.LinhasRecebidas, estado_.TamanhoRecebido);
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
    std::variant<std::string, Recusa> concluida;
    try {
        concluida = anfitriao_.ConcluiRecepcao();
    } catch (...) {
        // A download that could not be stored now is not stored later by what the handheld still sends.
        DescartaRecepcao();
        throw;
    }
    if (const Recusa* recusa = std::get_if<Recusa>(&concluida)) {
        RecusaRecepcao(*recusa);
        return;
    }
    const std::string nome = std::get<std::string>(concluida);
    Avanca(EventoRecepcao::Grava);
    estado_.Recebido = nome;
    Desfecha(Desfecho::De(Desfecho::Tipo::Recebido, nome));
    anfitriao_.ArquivoRecebido(nome);
}

void LigacaoPalm::FimDaTroca()
{
    // An end of exchange before the end of the content: what came of the download is dropped.
    if (estado_.Recepcao == FaseRecepcao::Nome || estado_.RecepcaoAberta())
        ForaDeOrdem(protocolo::FimTroca);
    const bool aberta = estado_.ProgressoAtivo();
    const std::string recebido = estado_.Recebido;
    const bool descartada = estado_.Recepcao == FaseRecepcao::Descartada;
    if (aberta && recebido.empty() && !descartada)
        Desfecha(Desfecho::De(Desfecho::Tipo::NadaRecebido));
    if (aberta) {
        if (VistaProgresso* vista = fMSGProgress())
            vista->Fecha(); // the communication ends: its name and state go with it
    } else { // between communications: a stray end changes nothing of a download
        Avanca(EventoRecepcao::Encerra);
        estado_.NomeRecebido.fill(0);
        estado_.Destino.clear();
    }
    if (descartada)
        return; // nothing arrived to show
    anfitriao_.AtualizaAposRecepcao(recebido);
    if (!recebido.empty())
        anfitriao_.MostraDesfecho(Desfecho::De(Desfecho::Tipo::Recebido, recebido));
}

} // namespace kvr::link
