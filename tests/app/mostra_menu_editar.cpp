// The main window on a Dic folder with its "Editar" menu open, a feature added (so Desfazer names it) and
// a row chosen (so the moves apply), for the README's screenshot. Writes into that folder.
// Usage: mostra_menu_editar <Dic folder>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <filesystem>

#include "app/uCadDicPalm.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QFont fonte = QApplication::font();
    fonte.setPointSize(8);
    QApplication::setFont(fonte);
    kvr::TfCadDicPalm janela(std::filesystem::u8path(argv[1]));
    janela.show();
    QTimer::singleShot(300, &janela, [&janela] {
        kvr::sessao::SessaoDic& sessao = janela.Sessao();
        sessao.MudaEditor({"MURO", "00", "00", "00", 1});
        sessao.Inclui();
        sessao.Clica(sessao.Feicoes().at(1).Registro);
        janela.MostraSessao();
        if (auto* editar = janela.findChild<QMenu*>("Editar1"))
            janela.menuBar()->setActiveAction(editar->menuAction());
    });
    return app.exec();
}
