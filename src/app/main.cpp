#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

#include "app/Versao.h"

namespace {
// Without any display Qt aborts with a terse message; say plainly what is missing instead.
bool TemTela()
{
#if defined(Q_OS_LINUX)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}
} // namespace

int main(int argc, char** argv)
{
    if (!TemTela()) {
        std::fprintf(stderr, "KVR Desktop: nenhuma tela gráfica encontrada (DISPLAY não definido). "
                             "Inicie o programa numa sessão gráfica.\n");
        return 1;
    }
    QApplication app(argc, argv);
    QMainWindow janela;
    janela.setWindowTitle(QStringLiteral("KVR Desktop " KVR_VERSAO));
    janela.show();
    return app.exec();
}
