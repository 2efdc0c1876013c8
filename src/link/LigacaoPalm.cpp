#include "link/LigacaoPalm.h"

#include <QScopedValueRollback>

#include "link/ErroLink.h"
#include "link/Quadros.h"
#include "link/RegistroLink.h"
#include "store/Cp1252.h"
#include "store/Erros.h"

namespace kvr::link {

namespace {
// The text of an error as the general error report shows it: store errors are Windows-1252, the link's
// UTF-8; a full stop unless it already ends in one or in a lower character.
QString TextoDoErro(const std::exception& erro)
{
    QString texto = dynamic_cast<const ErroStore*>(&erro) ? QString::fromStdString(Cp1252ParaUtf8(erro.what()))
                                                          : QString::fromUtf8(erro.what());
    if (!texto.isEmpty() && texto.back() > QChar('.'))
        texto += '.';
    return texto;
}
} // namespace

LigacaoPalm::LigacaoPalm(PortaSerial& porta, Relogio& relogio, AnfitriaoLink& anfitriao, QObject* pai)
    : QObject(pai), porta_(porta), relogio_(relogio), anfitriao_(anfitriao)
{
    continuacao_.setSingleShot(true);
    continuacao_.setInterval(0);
    connect(&continuacao_, &QTimer::timeout, this, &LigacaoPalm::AoReceberBytes);
    connect(&porta_, &PortaSerial::PortaPerdida, this, &LigacaoPalm::AoPerderPorta);
}

LigacaoPalm::~LigacaoPalm()
{
    if (QObject* objeto = objetoProgresso_.data()) {
        progresso_ = nullptr;
        delete objeto;
    }
    estado_.ArqDicionario.Descarta();
}

VistaProgresso* LigacaoPalm::fMSGProgress() const
{
    return estado_.ProgressoAtivo() && objetoProgresso_ ? progresso_ : nullptr;
}

void LigacaoPalm::EnviaComando(std::uint8_t codigo)
{
    qCDebug(registroLink, "%.3f ms -> quadro %d",
            std::chrono::duration<double, std::milli>(relogio_.Agora()).count(), codigo);
    link::EnviaComando(porta_, codigo);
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

bool LigacaoPalm::PedeEnvio()
{
    // One communication at a time: a second view would end the first one's state with its own.
    if (estado_.ProgressoAtivo())
        return false;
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
    desfecho_.clear();
    EnviaNaComunicacao(protocolo::Abre);
}

void LigacaoPalm::ComunicacaoFechada(bool cancelada)
{
    Avanca(EventoComunicacao::Fecha);
    estado_.TicksOcioso = 0;
    const FaseRecepcao fase = estado_.Recepcao;
    const std::string nome = NomeDaRecepcao();
    if (fase == FaseRecepcao::Aberta || fase == FaseRecepcao::Conteudo) {
        // A download cut off by Cancelar, the time-out or a lost line: nothing of it is kept, and what
        // the handheld still sends of it is ignored.
        DescartaRecepcao();
        if (cancelada)
            Desfecho("Recepção do dicionário " + Cp1252ParaUtf8(nome) + " cancelada; nada foi gravado");
    } else if (fase != FaseRecepcao::Descartada) {
        estado_.Recepcao = FaseRecepcao::Nenhuma;
    }
    // The name belongs to this communication: the next download brings its own.
    estado_.NomeRecebido.fill(0);
    estado_.Destino = {};
    estado_.Recebido.clear();
    if (cancelada) {
        DescartaEntrada();
        Desfecho("Comunicação com o Palm cancelada");
    }
    Desfecho("Comunicação com o Palm encerrada");
    desfecho_.clear();
}

bool LigacaoPalm::Tique()
{
    // No tick of the view counts while an upload runs: it cannot time out, and it sends no command.
    if (EnvioEmCurso())
        return false;
    if (estado_.Estado == Comunicacao::Respondida) {
        Avanca(EventoComunicacao::Tique); // first: a failed send is not tried again
        EnviaNaComunicacao(protocolo::Oferece);
    }
    if (estado_.TicksOcioso < 255)
        ++estado_.TicksOcioso;
    if (estado_.TicksOcioso < TicksTempoEsgotado)
        return false;
    porta_.EspacoLivreSaida(); // the answer does not matter; the query clears line errors
    estado_.TicksOcioso = 0;
    TempoEsgotado();
    return true;
}

void LigacaoPalm::TempoEsgotado()
{
    qCDebug(registroLink, "tempo de comunicação excedido");
    DescartaEntrada();
    const FaseRecepcao fase = estado_.Recepcao;
    Desfecho(fase == FaseRecepcao::Aberta || fase == FaseRecepcao::Conteudo
                 ? "Comunicação com o Palm encerrada: tempo excedido; o dicionário " + Cp1252ParaUtf8(NomeDaRecepcao())
                       + " não foi gravado"
                 : std::string("Comunicação com o Palm encerrada: tempo excedido"));
}

void LigacaoPalm::AoPerderPorta()
{
    qCDebug(registroLink, "linha perdida");
    // What was read but not yet handled came from a line that is gone; nobody could be answered.
    estado_.BufferRx.fill(0);
    inicioRx_ = fimRx_ = 0;
    if (estado_.ProgressoAtivo()) {
        const FaseRecepcao fase = estado_.Recepcao;
        Desfecho(fase == FaseRecepcao::Aberta || fase == FaseRecepcao::Conteudo
                     ? "Comunicação com o Palm encerrada: conexão perdida; o dicionário "
                           + Cp1252ParaUtf8(NomeDaRecepcao()) + " não foi gravado"
                     : std::string("Comunicação com o Palm encerrada: conexão perdida"));
        if (VistaProgresso* vista = fMSGProgress())
            vista->Fecha();
    }
    if (estado_.ArqDicionario.Aberta() || estado_.ArqDicionario.Fixada())
        DescartaRecepcao();
}

void LigacaoPalm::Desfecho(const std::string& textoUtf8)
{
    if (!desfecho_.empty())
        return;
    desfecho_ = textoUtf8;
    anfitriao_.MostraSituacao(SituacaoComHora(textoUtf8));
}

void LigacaoPalm::DescartaEntrada()
{
    // What the handheld sent and nobody handled yet belongs to the communication that ends.
    estado_.BufferRx.fill(0);
    inicioRx_ = fimRx_ = 0;
    if (porta_.Aberta())
        porta_.DescartaEntrada();
}

void LigacaoPalm::Relata(bool recusa, const QString& texto)
{
    if (relatado_) {
        qCDebug(registroLink) << "já relatado nesta comunicação, descartado:" << texto;
        return;
    }
    qCDebug(registroLink) << (recusa ? "recusa:" : "erro:") << texto;
    relatado_ = true;
    if (!recusa && estado_.ProgressoAtivo())
        Desfecho("Erro na comunicação com o Palm: " + texto.toStdString());
    if (relator_)
        relator_(Relato{recusa, texto});
}

void LigacaoPalm::RelataErro(const std::exception& erro)
{
    if (dynamic_cast<const ErroLinhaPerdida*>(&erro)) {
        // The lost line is told once, by its own message.
        qCDebug(registroLink) << "erro da linha perdida:" << erro.what();
        return;
    }
    Relata(false, TextoDoErro(erro));
}

void LigacaoPalm::AoReceberBytes()
{
    if (RecepcaoEmCurso())
        return; // the running handler comes back for these bytes
    try {
        VaComm1RxChar();
    } catch (const std::exception& erro) {
        RelataErro(erro);
    } catch (...) {
        RelataErro(std::runtime_error("Erro desconhecido"));
    }
    // The port announces only bytes that arrive from now on: come back for the rest, after the event
    // loop has had its turn.
    if (BytesPorTratar() && !continuacao_.isActive())
        continuacao_.start();
}

} // namespace kvr::link
