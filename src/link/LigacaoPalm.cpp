// A communication's life: its view, its tick and time-out, its end, and what the link tells of it.
#include "link/LigacaoPalm.h"

#include "link/ErroLink.h"
#include "link/Quadros.h"
#include "link/RegistroLink.h"
#include "store/Cp1252.h"
#include "store/Erros.h"

namespace kvr::link {

namespace {
// The text of an error as its thrower gave it (UTF-8): store errors are Windows-1252, the link's UTF-8.
std::string TextoDoErro(const std::exception& erro)
{
    return dynamic_cast<const ErroStore*>(&erro) ? Cp1252ParaUtf8(erro.what()) : std::string(erro.what());
}
} // namespace

LigacaoPalm::LigacaoPalm(PortaSerial& porta, Relogio& relogio, AnfitriaoLink& anfitriao, QObject* pai)
    : QObject(pai), porta_(porta), relogio_(relogio), anfitriao_(anfitriao)
{
    continuacao_.setSingleShot(true);
    continuacao_.setInterval(0);
    connect(&continuacao_, &QTimer::timeout, this, &LigacaoPalm::Continua);
    connect(&porta_, &PortaSerial::PortaPerdida, this, &LigacaoPalm::AoPerderPorta);
}

LigacaoPalm::~LigacaoPalm()
{
    agendado_.reset();
    if (QObject* objeto = objetoProgresso_.data()) {
        progresso_ = nullptr;
        delete objeto;
    }
    if (estado_.RecepcaoAberta())
        anfitriao_.DescartaRecepcao();
}

VistaProgresso* LigacaoPalm::fMSGProgress() const
{
    return estado_.ProgressoAtivo() && objetoProgresso_ ? progresso_ : nullptr;
}

int LigacaoPalm::EnviaComando(std::uint8_t codigo)
{
    qCDebug(registroLink, "%.3f ms -> quadro %d",
            std::chrono::duration<double, std::milli>(relogio_.Agora()).count(), codigo);
    return link::EnviaComando(porta_, codigo);
}

void LigacaoPalm::EnviaNaComunicacao(std::uint8_t codigo)
{
    try {
        EnviaComando(codigo);
    } catch (const ErroLinhaPerdida& erro) {
        qCDebug(registroLink) << "erro da linha perdida:" << erro.what();
    }
}

VistaProgresso* LigacaoPalm::Abre(EventoComunicacao evento)
{
    VistaProgresso* vista = fabrica_(*this);
    progresso_ = vista;
    objetoProgresso_ = vista->Objeto();
    abertura_ = evento;
    vista->Mostra();
    return vista;
}

VistaProgresso* LigacaoPalm::AbreProgresso()
{
    return Abre(EventoComunicacao::Abre);
}

bool LigacaoPalm::PedeEnvio(const std::string& nome)
{
    // One communication at a time: a second view would end the first one's state with its own.
    if (estado_.ProgressoAtivo())
        return false;
    nomeEnvio_ = nome;
    Abre(EventoComunicacao::PedeEnvio);
    return true;
}

void LigacaoPalm::AbreProgressoSeFechado()
{
    if (!estado_.ProgressoAtivo())
        AbreProgresso();
}

void LigacaoPalm::ComunicacaoAberta()
{
    Avanca(abertura_);
    relatado_ = false;
    desfechado_ = false;
    EnviaNaComunicacao(protocolo::Abre);
}

void LigacaoPalm::Encerra(const Desfecho& desfecho)
{
    if (EnvioEmCurso())
        ParaEnvio();
    Avanca(EventoComunicacao::Fecha);
    estado_.TicksOcioso = 0;
    // A download cut off by Cancelar, the time-out or a lost line: nothing of it is kept, and what the
    // handheld still sends of it is ignored.
    if (estado_.RecepcaoAberta())
        anfitriao_.DescartaRecepcao();
    Avanca(EventoRecepcao::Encerra);
    // The names belong to this communication: the next transfer brings its own.
    estado_.NomeRecebido.fill(0);
    estado_.Destino.clear();
    estado_.Recebido.clear();
    nomeEnvio_.clear();
    Desfecha(desfecho);
    desfechado_ = false;
}

void LigacaoPalm::ComunicacaoFechada(VistaProgresso* vista, bool cancelada)
{
    // A view whose communication the time-out already ended (its box was open meanwhile) ends no other.
    if (vista != progresso_ || !estado_.ProgressoAtivo())
        return;
    const std::string cortado = estado_.RecepcaoAberta() ? NomeDaRecepcao() : std::string();
    if (cancelada)
        DescartaEntrada();
    Encerra(Desfecho::De(cancelada ? Desfecho::Tipo::Cancelada : Desfecho::Tipo::Encerrada, cortado));
}

ResultadoTique LigacaoPalm::Tique()
{
    // No tick of the view counts while an upload runs: it cannot time out, and it sends no command.
    if (EnvioEmCurso())
        return ResultadoTique::Continua;
    if (estado_.Estado == Comunicacao::Respondida) {
        Avanca(EventoComunicacao::Tique); // first: a failed send is not tried again
        EnviaNaComunicacao(protocolo::Oferece);
    }
    if (estado_.TicksOcioso < 255)
        ++estado_.TicksOcioso;
    if (estado_.TicksOcioso < TicksTempoEsgotado)
        return ResultadoTique::Continua;
    porta_.EspacoLivreSaida(); // the answer does not matter; the query clears line errors
    estado_.TicksOcioso = 0;
    qCDebug(registroLink, "tempo de comunicação excedido");
    DescartaEntrada();
    if (estado_.Recepcao == FaseRecepcao::Gravada) {
        // The dictionary came whole and was stored; only the handheld's end of exchange did not come.
        const std::string recebido = estado_.Recebido;
        Encerra(Desfecho::De(Desfecho::Tipo::Encerrada));
        anfitriao_.MostraDesfecho(Desfecho::De(Desfecho::Tipo::RecebidoSemFim, recebido));
        try {
            anfitriao_.AtualizaAposRecepcao(recebido);
        } catch (const std::exception& erro) {
            RelataErro(erro);
        }
        return ResultadoTique::Concluida;
    }
    // Whatever box is open now, the download it cut is dropped at this moment: nothing that follows of
    // it is stored.
    Encerra(Desfecho::De(Desfecho::Tipo::TempoEsgotado, estado_.RecepcaoAberta() ? NomeDaRecepcao() : std::string()));
    return ResultadoTique::TempoEsgotado;
}

void LigacaoPalm::AoPerderPorta()
{
    qCDebug(registroLink, "linha perdida");
    // What was read but not yet handled came from a line that is gone; nobody could be answered.
    estado_.BufferRx.fill(0);
    inicioRx_ = fimRx_ = 0;
    if (EnvioEmCurso())
        ParaEnvio();
    if (estado_.ProgressoAtivo()) {
        Desfecha(Desfecho::De(Desfecho::Tipo::ConexaoPerdida,
                              estado_.RecepcaoAberta() ? NomeDaRecepcao() : std::string()));
        if (VistaProgresso* vista = fMSGProgress())
            vista->Fecha();
    }
    if (estado_.RecepcaoAberta())
        DescartaRecepcao();
}

void LigacaoPalm::Desfecha(const Desfecho& desfecho)
{
    if (desfechado_)
        return;
    desfechado_ = true;
    anfitriao_.MostraDesfecho(desfecho);
}

void LigacaoPalm::DescartaEntrada()
{
    // What the handheld sent and nobody handled yet belongs to the communication that ends.
    estado_.BufferRx.fill(0);
    inicioRx_ = fimRx_ = 0;
    if (porta_.Aberta())
        porta_.DescartaEntrada();
}

void LigacaoPalm::Relata(const Desfecho& desfecho)
{
    const bool erro = desfecho.Qual == Desfecho::Tipo::Erro;
    if (relatado_) {
        qCDebug(registroLink, "já relatado nesta comunicação, descartado: desfecho %d",
                static_cast<int>(desfecho.Qual));
        return;
    }
    qCDebug(registroLink, "relato: desfecho %d %s", static_cast<int>(desfecho.Qual), desfecho.Texto.c_str());
    relatado_ = true;
    // An error between communications is told in its box only: no transfer ended by it.
    if (!erro || estado_.ProgressoAtivo())
        Desfecha(desfecho);
    if (relator_)
        relator_(desfecho);
}

void LigacaoPalm::RelataErro(const std::exception& erro)
{
    if (dynamic_cast<const ErroLinhaPerdida*>(&erro)) {
        // The lost line is told once, by its own message.
        qCDebug(registroLink) << "erro da linha perdida:" << erro.what();
        return;
    }
    Desfecho desfecho = Desfecho::De(Desfecho::Tipo::Erro);
    desfecho.Texto = TextoDoErro(erro);
    Relata(desfecho);
}

void LigacaoPalm::AoReceberBytes()
{
    // Not now: the window's events that wait (a tick, Cancelar, a command) run first, as they would
    // before a receive event; the bytes are then handled against what those left.
    if (!continuacao_.isActive())
        continuacao_.start();
}

void LigacaoPalm::Continua()
{
    if (tratamento_ != Tratamento::Livre)
        return; // the running handler, or the upload's end, comes back for these bytes
    VaComm1RxChar();
    ContinuaMaisTarde();
}

void LigacaoPalm::ContinuaMaisTarde()
{
    // The port announces only bytes that arrive from now on: come back for the rest, after the event
    // loop has had its turn.
    if (tratamento_ == Tratamento::Livre && BytesPorTratar() && !continuacao_.isActive())
        continuacao_.start();
}

} // namespace kvr::link
