#include "link/LigacaoPalm.h"

#include <QCoreApplication>
#include <QTimer>

#include "link/ErroLink.h"
#include "link/Quadros.h"
#include "link/RegistroLink.h"
#include "link/uMSGProgress.h"
#include "store/Cp1252.h"
#include "ui/Mensagens.h"
#include "ui/RelatorioErro.h"

namespace kvr::link {

LigacaoPalm::LigacaoPalm(PortaSerial& porta, Relogio& relogio, AnfitriaoLink& anfitriao, QObject* pai)
    : QObject(pai), porta_(porta), relogio_(relogio), anfitriao_(anfitriao),
      fabrica_([](LigacaoPalm& ligacao, QWidget* janela) -> VistaProgresso* {
          return new TfMSGProgress(ligacao, janela);
      }),
      processaMensagens_([] { QCoreApplication::processEvents(); })
{
    relator_ = [this](const Relato& relato) {
        // Not from inside the receive handler: from the event loop, so that bytes go on being read (and
        // the communication's later errors dropped) while the box waits for the user.
        QTimer::singleShot(0, this, [this, relato] {
            try {
                if (relato.Recusa)
                    ui::Mensagens::Informacao(anfitriao_.JanelaPai(), relato.Texto);
                else
                    ui::Mensagens::Erro(anfitriao_.JanelaPai(), relato.Texto);
            } catch (...) {
                // A box that cannot be shown must not throw into the event loop.
            }
        });
    };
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
    return estado_.ProgressoAtivo && objetoProgresso_ ? progresso_ : nullptr;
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

VistaProgresso* LigacaoPalm::AbreProgresso()
{
    VistaProgresso* vista = fabrica_(*this, anfitriao_.JanelaPai());
    progresso_ = vista;
    objetoProgresso_ = vista->Objeto();
    vista->Mostra();
    return vista;
}

void LigacaoPalm::AbreProgressoSeFechado()
{
    if (!estado_.ProgressoAtivo)
        AbreProgresso();
}

void LigacaoPalm::ComunicacaoAberta()
{
    estado_.ProgressoAtivo = true;
    estado_.PalmRespondeu = false;
    erroRelatado_ = false;
    desfecho_.clear();
    EnviaNaComunicacao(protocolo::Abre);
}

void LigacaoPalm::ComunicacaoFechada(bool cancelada)
{
    estado_.PalmRespondeu = false;
    estado_.InicioEnviado = false;
    estado_.ProgressoAtivo = false;
    estado_.EnvioSolicitado = false;
    estado_.TicksOcioso = 0;
    estado_.ContagemParada = false;
    estado_.Enviando = false;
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
    estado_.NomeDestino.clear();
    estado_.Recebido.clear();
    if (cancelada) {
        DescartaEntrada();
        Desfecho("Comunicação com o Palm cancelada");
    }
    Desfecho("Comunicação com o Palm encerrada");
    desfecho_.clear();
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
    if (estado_.ProgressoAtivo) {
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

void LigacaoPalm::SalvarNoPalm()
{
    QWidget* pai = anfitriao_.JanelaPai();
    const QString emAndamento = QString::fromUtf8("Aguarde o fim da comunicação com o Palm em andamento.");
    if (!anfitriao_.ExigeDicionarioSelecionado() || !anfitriao_.ExigePortaAberta())
        return;
    // One communication at a time: the flags exist once, and a second dialog would clear them for both.
    if (estado_.ProgressoAtivo) {
        ui::Mensagens::Informacao(pai, emAndamento);
        return;
    }
    const ui::Resposta resposta = ui::Mensagens::Pergunta(
        pai, QString::fromUtf8("Confirmação"),
        QString::fromUtf8("Atenção,\r\nos dados existentes no Palm deste dicionário serão substituídos,\r\n"
                          "deseja continuar?"));
    if (resposta != ui::Resposta::Sim)
        return;
    // The box's event loop may have handled a download or a change of the drop-down: look again.
    if (!anfitriao_.ExigeDicionarioSelecionado() || !anfitriao_.ExigePortaAberta())
        return;
    if (estado_.ProgressoAtivo) {
        ui::Mensagens::Informacao(pai, emAndamento);
        return;
    }
    estado_.EnvioSolicitado = true;
    AbreProgresso();
}

void LigacaoPalm::Relata(bool recusa, const QString& texto)
{
    if (erroRelatado_) {
        qCDebug(registroLink) << "já relatado nesta comunicação, descartado:" << texto;
        return;
    }
    qCDebug(registroLink) << (recusa ? "recusa:" : "erro:") << texto;
    erroRelatado_ = true;
    if (!recusa && estado_.ProgressoAtivo)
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
    Relata(false, ui::TextoDoErro(erro));
}

void LigacaoPalm::AgendaContinuacao()
{
    if (continuacao_)
        return;
    continuacao_ = true;
    QTimer::singleShot(0, this, [this] {
        continuacao_ = false;
        AoReceberBytes();
    });
}

void LigacaoPalm::AoReceberBytes()
{
    if (recebendo_)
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
    if (BytesPorTratar())
        AgendaContinuacao();
}

} // namespace kvr::link
