// The main window's serial port as the user sees it: the status bar, the port chooser, the refusal of
// "Salvar no Palm" without a port.
#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <memory>

#include "app/BarraSituacao.h"
#include "app/Controles.h"
#include "app/uCadDicPalm.h"
#include "app/uEscolhaPorta.h"
#include "serial/ConfiguracaoSerial.h"
#include "link/EstadoLink.h"
#include "ui/Mensagens.h"

namespace kvr {

void TfCadDicPalm::CriaBarraSituacao()
{
    StatusBar1 = new BarraSituacao(this);
    setStatusBar(StatusBar1);
    // Last in the tab order, after the form's own controls.
    setTabOrder(ComboBox2, StatusBar1->BotaoPorta);
    aberturaPorta_ = new AberturaPorta(VaComm1, this, &fontePortas_, this);
    connect(aberturaPorta_, &AberturaPorta::SituacaoMudou, this,
            [this] { StatusBar1->MostraPorta(aberturaPorta_->Situacao()); });
    connect(StatusBar1, &BarraSituacao::EscolhaPedida, this, [this] { Executa(&TfCadDicPalm::EscolhePorta); });
}

bool TfCadDicPalm::ComunicacaoEmCurso()
{
    const link::EstadoLink& estado = ligacao_.Estado();
    return estado.ProgressoAtivo() || ligacao_.RecepcaoEmCurso() || estado.RecepcaoAberta();
}

void TfCadDicPalm::EscolhePorta()
{
    const char* emAndamento = "Aguarde o fim da comunicação com o Palm em andamento.";
    if (ComunicacaoEmCurso()) {
        Informa(emAndamento);
        return;
    }
    const std::unique_ptr<QSettings> settings = serial::SettingsDoUsuario();
    // The port in use, not what the settings say: Enter alone must never move the program elsewhere.
    QString atual = aberturaPorta_->Situacao().Dispositivo;
    if (atual.isEmpty())
        atual = serial::LeConfiguracaoSerial(*settings).Dispositivo;
    TfEscolhaPorta dialogo(fontePortas_, atual, this);
    bool recusada = false;
    dialogo.DefineTentativa([&](const QString& escolhido) {
        // The chooser's event loop may have let the handheld start a transfer meanwhile.
        if (ComunicacaoEmCurso()) {
            recusada = true;
            return QString();
        }
        const std::optional<serial::FalhaAbertura> falha = aberturaPorta_->Troca(escolhido, *settings);
        if (!falha)
            return QString();
        QString motivo = serial::TextoFalha(*falha);
        const SituacaoPorta& situacao = aberturaPorta_->Situacao();
        if (situacao.Aberta)
            motivo += QString::fromUtf8("\nA porta %1 continua aberta.").arg(situacao.Dispositivo);
        return motivo;
    });
    dialogo.exec();
    if (recusada)
        Informa(emAndamento);
}

bool TfCadDicPalm::ExigePortaAberta()
{
    if (VaComm1.Aberta())
        return true;
    const SituacaoPorta& situacao = aberturaPorta_->Situacao();
    QString texto = QString::fromUtf8("Não há porta serial aberta para falar com o Palm.\r\n");
    if (situacao.Falha)
        texto += serial::TextoFalha(*situacao.Falha) + QStringLiteral("\r\n");
    texto += QString::fromUtf8("Escolha a porta clicando nela, na barra de status.");
    ui::Mensagens::Informacao(this, texto);
    return false;
}

} // namespace kvr
