// Shows "Cópias guardadas" for the first dictionary of a Dic folder, for the README's screenshot.
// Usage: mostra_copias_guardadas <Dic folder>
#include <QApplication>
#include <filesystem>

#include "app/uCopiasGuardadas.h"
#include "sessao/SessaoDic.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QFont fonte = QApplication::font();
    fonte.setPointSize(8);
    QApplication::setFont(fonte);
    kvr::sessao::SessaoDic sessao(std::filesystem::u8path(argv[1]));
    sessao.Inicia(false);
    kvr::TfCopiasGuardadas copias(sessao.CopiasGuardadas());
    copias.show();
    return app.exec();
}
