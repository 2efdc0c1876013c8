// The import preview of a file into the first dictionary of a Dic folder, for the README's screenshot.
// Usage: mostra_importacao <Dic folder> <file to import>
#include <QApplication>
#include <filesystem>

#include "app/uImportacao.h"
#include "sessao/SessaoDic.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QFont fonte = QApplication::font();
    fonte.setPointSize(8);
    QApplication::setFont(fonte);
    kvr::sessao::SessaoDic sessao(std::filesystem::u8path(argv[1]));
    sessao.Inicia(false);
    const kvr::sessao::PedidoImportacao pedido = sessao.PedeImportacao(std::filesystem::u8path(argv[2]));
    if (pedido.Recusa.Recusa)
        return 1;
    kvr::TfImportacao previa(pedido, [&](kvr::sessao::DestinoImportacao destino) { return sessao.Previa(pedido, destino); });
    previa.show();
    return app.exec();
}
