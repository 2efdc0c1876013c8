// The main window's side of the serial link with the handheld: the link's view, messages and pauses
// as the window gives them, the port's opening, and "Salvar no Palm".
#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>
#include <chrono>

#include "app/AberturaPorta.h"
#include "app/uCadDicPalm.h"
#include "app/uMSGProgress.h"
#include "serial/ConfiguracaoSerial.h"
#include "ui/Mensagens.h"

namespace kvr {

void TfCadDicPalm::LigaLink()
{
    ligacao_.DefineFabricaProgresso([this](link::LigacaoPalm& ligacao) { return new TfMSGProgress(ligacao, this); });
    ligacao_.DefineProcessaMensagens([] { QCoreApplication::processEvents(); });
    // Within an upload's pause the window repaints and answers; its commands wait meanwhile.
    ligacao_.DefineAtendeJanela([this](std::chrono::nanoseconds ate) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(ate - relogio_.Agora());
        if (resta.count() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(resta.count()));
    });
    ligacao_.DefineRelator([this](const link::Relato& relato) {
        // Not from inside the receive handler: from the event loop, so that bytes go on being read (and
        // the communication's later errors dropped) while the box waits for the user.
        QTimer::singleShot(0, this, [this, relato] {
            try {
                if (relato.Recusa)
                    ui::Mensagens::Informacao(this, relato.Texto);
                else
                    ui::Mensagens::Erro(this, relato.Texto);
            } catch (...) {
                // A box that cannot be shown must not throw into the event loop.
            }
        });
    });
}

void TfCadDicPalm::AbrePortaSerial()
{
    connect(&VaComm1, &link::PortaSerial::BytesRecebidos, &ligacao_, &link::LigacaoPalm::AoReceberBytes,
            Qt::UniqueConnection);
    aberturaPorta_->Abre(*serial::SettingsDoUsuario());
}

void TfCadDicPalm::FechaPortaSerial()
{
    aberturaPorta_->Fecha();
}

void TfCadDicPalm::Alterar1Click()
{
    const char* emAndamento = "Aguarde o fim da comunicação com o Palm em andamento.";
    // A selected dictionary, an open port, no communication under way: before the question and again
    // after it, since its event loop may have handled a download or a lost line meanwhile.
    auto pode = [&] {
        const sessao::Desfecho recusa = sessao_.ExigeDicionario();
        if (recusa.Recusa) {
            Aplica(recusa);
            return false;
        }
        if (!ExigePortaAberta())
            return false;
        // One communication at a time: its state exists once, and a second view would end it for both.
        if (ligacao_.Estado().ProgressoAtivo()) {
            Informa(emAndamento);
            return false;
        }
        return true;
    };
    if (!pode())
        return;
    if (ui::Mensagens::Pergunta(this, QString::fromUtf8("Confirmação"),
                                QString::fromUtf8("Atenção,\r\nos dados existentes no Palm deste dicionário serão "
                                                  "substituídos,\r\ndeseja continuar?"))
        != ui::Resposta::Sim)
        return;
    if (!pode())
        return;
    ligacao_.PedeEnvio();
}

} // namespace kvr
