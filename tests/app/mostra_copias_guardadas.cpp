// Shows "Cópias guardadas" over a Dic folder, for the README's screenshots: the dictionary the window
// would show, or the one named.
// Usage: mostra_copias_guardadas <Dic folder> [dictionary]
#include <QApplication>
#include <QComboBox>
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
    copias.DefineComparacao([&](const std::string& dicionario, const kvr::sessao::CopiaMostrada& copia) {
        return sessao.ComparaCopia(dicionario, copia);
    });
    if (argc > 2) {
        const int indice = copias.ComboDicionarios->findText(QString::fromUtf8(argv[2]), Qt::MatchStartsWith);
        if (indice >= 0)
            copias.ComboDicionarios->setCurrentIndex(indice);
    }
    copias.show();
    return app.exec();
}
