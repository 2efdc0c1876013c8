// The main window's side of the serial link with the handheld: the link's view and messages as the
// window gives them, the port's opening, and "Salvar no Palm".
#include <QSettings>
#include <QTimer>

#include "app/AberturaPorta.h"
#include "app/uCadDicPalm.h"
#include "app/uMSGProgress.h"
#include "serial/ConfiguracaoSerial.h"
#include "sessao/TextosLigacao.h"
#include "ui/Mensagens.h"

namespace kvr {

void TfCadDicPalm::LigaLink()
{
    ligacao_.DefineFabricaProgresso([this](link::LigacaoPalm& ligacao) { return new TfMSGProgress(ligacao, this); });
    ligacao_.DefineRelator([this](const link::Desfecho& desfecho) {
        const std::optional<sessao::Aviso> aviso = sessao::AvisoDoDesfecho(desfecho);
        if (!aviso)
            return;
        // Not from inside the receive handler: from the event loop, so that bytes go on being read (and
        // the communication's later errors dropped) while the box waits for the user.
        QTimer::singleShot(0, this, [this, aviso] {
            try {
                Aplica({aviso, sessao::Campo::Nenhum});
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
    // An open port and no communication under way: before the question and again after it, since its
    // event loop may have handled a download or a lost line meanwhile.
    auto pode = [&] {
        if (!ExigePortaAberta())
            return false;
        // One communication at a time: its state exists once, and a second view would end it for both.
        if (ligacao_.Estado().ProgressoAtivo()) {
            Informa(emAndamento);
            return false;
        }
        return true;
    };
    const sessao::PedidoEnvio pedido = sessao_.PedeEnvio();
    if (pedido.Recusa.Recusa) {
        Aplica(pedido.Recusa);
        return;
    }
    if (!pode())
        return;
    if (ui::Mensagens::Pergunta(this, QString::fromStdString(pedido.Questao->Titulo),
                                QString::fromStdString(pedido.Questao->Texto))
        != ui::Resposta::Sim)
        return;
    if (!pode())
        return;
    // The dictionary the question named, whatever a download selected while it was open.
    const std::variant<sessao::Desfecho, std::string> confirmado = sessao_.ConfirmaEnvio(pedido.Alvo);
    if (const sessao::Desfecho* recusa = std::get_if<sessao::Desfecho>(&confirmado)) {
        Aplica(*recusa);
        return;
    }
    ligacao_.PedeEnvio(std::get<std::string>(confirmado));
}

} // namespace kvr
