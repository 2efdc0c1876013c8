// Shows the port chooser over a made-up list of ports, for the README's screenshots: the machine's own
// ports are never listed (Qt would probe every /dev/ttyS* to list them). With --windows, the COM ports
// as Windows lists them: the device manager's names, no stable name.
#include <QApplication>
#include <QStringList>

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
    QString emUso = fonte_portas.portas[2].Escolha();
    if (QApplication::arguments().contains(QStringLiteral("--windows"))) {
        fonte_portas.nomesEstaveis = false;
        fonte_portas.portas = {
            {QStringLiteral("COM1"), QStringLiteral("Communications Port (COM1)"), QStringLiteral("(Standard port types)"),
             QString(), QString()},
            {QStringLiteral("COM3"), QStringLiteral("USB Serial Port (COM3)"), QStringLiteral("FTDI"),
             QStringLiteral("A50285BI"), QString(), true},
            {QStringLiteral("COM4"), QStringLiteral("Palm Handheld (COM4)"), QStringLiteral("Palm, Inc."),
             QStringLiteral("PL0001"), QString(), true},
        };
        emUso = QStringLiteral("COM3");
    }
    kvr::TfEscolhaPorta escolha(fonte_portas, emUso);
    escolha.show();
    return app.exec();
}
