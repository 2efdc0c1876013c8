// The main window's kept copies: the "Cópias guardadas" button of the status bar and its dialog.
#include <QPushButton>

#include "app/BarraSituacao.h"
#include "app/uCadDicPalm.h"
#include "app/uCopiasGuardadas.h"
#include "ui/RelatorioErro.h"

namespace kvr {

void TfCadDicPalm::LigaCopias()
{
    setTabOrder(StatusBar1->BotaoPorta, StatusBar1->BotaoCopias);
    connect(StatusBar1, &BarraSituacao::CopiasPedidas, this, [this] { Executa(&TfCadDicPalm::MostraCopias); });
}

void TfCadDicPalm::MostraCopias()
{
    const char* emAndamento = "Aguarde o fim da comunicação com o Palm em andamento.";
    // A download would replace the file a restore writes, or be replaced by it.
    if (ComunicacaoEmCurso()) {
        Informa(emAndamento);
        return;
    }
    sessao::Copias copias = sessao_.CopiasGuardadas();
    if (copias.Recusa.Recusa) {
        Aplica(copias.Recusa);
        return;
    }
    TfCopiasGuardadas dialogo(std::move(copias), this);
    dialogo.DefineComparacao([this](const std::string& dicionario, const sessao::CopiaMostrada& copia) {
        return sessao_.ComparaCopia(dicionario, copia);
    });
    dialogo.DefineRestauracao([this, &dialogo, emAndamento](const std::string& dicionario,
                                                            const sessao::CopiaMostrada& copia) {
        // The dialog's event loop may have let the handheld start a transfer meanwhile.
        if (ComunicacaoEmCurso()) {
            Informa(emAndamento);
            return false;
        }
        sessao::Desfecho desfecho;
        bool feita = false;
        ui::Protege(&dialogo, [&] {
            desfecho = sessao_.RestauraCopia(dicionario, copia);
            feita = true;
        });
        MostraSessao();
        Aplica(desfecho);
        return feita && !desfecho.Recusa;
    });
    copiasAbertas_ = &dialogo;
    dialogo.exec();
    copiasAbertas_ = nullptr;
}

void TfCadDicPalm::AtualizaCopias()
{
    // A download (or a refused one) while the dialog is open kept a copy: it shows at once.
    if (copiasAbertas_)
        copiasAbertas_->Atualiza(sessao_.CopiasGuardadas());
}

} // namespace kvr
