// Shows the port chooser over a made-up list of ports, for the README's screenshot: the machine's own
// ports are never listed (Qt would probe every /dev/ttyS* to list them).
#include <QApplication>

#include "app/uEscolhaPorta.h"
#include "support/PortasFalsas.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFont fonte = QApplication::font();
    fonte.setPointSize(8);
    QApplication::setFont(fonte);
    kvr::teste::FontePortasFalsa fonte_portas;
    fonte_portas.portas = kvr::teste::PortasTipicas();
    kvr::TfEscolhaPorta escolha(fonte_portas, fonte_portas.portas[2].NomePorId);
    escolha.show();
    return app.exec();
}
