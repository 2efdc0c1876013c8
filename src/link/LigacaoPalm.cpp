#include "link/LigacaoPalm.h"

#include <QCoreApplication>
#include <QTimer>

#include "link/Quadros.h"
#include "link/uMSGProgress.h"
#include "ui/Mensagens.h"
#include "ui/RelatorioErro.h"

namespace kvr::link {

LigacaoPalm::LigacaoPalm(PortaSerial& porta, Relogio& relogio, AnfitriaoLink& anfitriao, QObject* pai)
    : QObject(pai), porta_(porta), relogio_(relogio), anfitriao_(anfitriao),
      processaMensagens_([] { QCoreApplication::processEvents(); })
{
}

LigacaoPalm::~LigacaoPalm()
{
    if (progresso_) {
        progresso_->Desliga();
        delete progresso_.data();
    }
    estado_.ArqDicionario.Descarta();
}

TfMSGProgress* LigacaoPalm::fMSGProgress() const
{
    return estado_.ProgressoAtivo ? progresso_.data() : nullptr;
}

void LigacaoPalm::EnviaComando(std::uint8_t codigo)
{
    link::EnviaComando(porta_, codigo);
}

TfMSGProgress* LigacaoPalm::AbreProgresso()
{
    auto* dialogo = new TfMSGProgress(*this, anfitriao_.JanelaPai());
    progresso_ = dialogo;
    dialogo->show();
    dialogo->FormShow();
    return dialogo;
}

void LigacaoPalm::AbreProgressoSeFechado()
{
    if (!estado_.ProgressoAtivo)
        AbreProgresso();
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

void LigacaoPalm::AoReceberBytes()
{
    if (recebendo_)
        return; // the running handler takes these bytes
    const long long antes = bytesTratados_;
    ui::Protege(anfitriao_.JanelaPai(), [this] { VaComm1RxChar(); });
    // An error ends the handling of its portion; bytes still waiting are not announced again by the
    // port until more arrive, so take them up once the report has been seen.
    if (bytesTratados_ != antes && porta_.BytesEsperando() > 0)
        QTimer::singleShot(0, this, &LigacaoPalm::AoReceberBytes);
}

} // namespace kvr::link
