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
    const std::string dicionario = copias.Dicionario;
    TfCopiasGuardadas dialogo(std::move(copias), this);
    dialogo.DefineRestauracao([this, &dialogo, dicionario, emAndamento](const sessao::CopiaMostrada& copia) {
        // The dialog's event loop may have let the handheld start a transfer meanwhile.
        if (ComunicacaoEmCurso()) {
            Informa(emAndamento);
            return false;
        }
        bool restaurada = false;
        ui::Protege(&dialogo, [&] {
            sessao_.RestauraCopia(dicionario, copia);
            restaurada = true;
        });
        MostraSessao();
        return restaurada;
    });
    dialogo.exec();
}

} // namespace kvr
