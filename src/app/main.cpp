#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "app/Controles.h"
#include "app/TravaPastaDic.h"
#include "app/uCadDicPalm.h"
#include "store/ArquivoDic.h"
#include "ui/Mensagens.h"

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

// For the release test: what the window shows right after start, one item a line, then the program ends.
void EscreveRelatorioInicio(const QString& arquivo, const kvr::TfCadDicPalm& janela)
{
    QFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream texto(&saida);
    texto << "titulo=" << janela.windowTitle() << '\n';
    for (int i = 0; i < janela.ComboBox2->count(); ++i)
        texto << "dic=" << janela.ComboBox2->itemText(i) << '\n';
    for (int i = 0; i < janela.ListBox1->count(); ++i)
        texto << "fei=" << janela.ListBox1->item(i)->text() << '\n';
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
    // The application title "KVR - Desktop" captions the message boxes (ui::TituloAplicacao); it is not
    // set as Qt's display name, which Linux would append to the window title.
    const std::filesystem::path pastaDic =
        kvr::DiretotioDic(std::filesystem::u8path(QCoreApplication::applicationDirPath().toStdString()));
    kvr::TravaPastaDic trava(pastaDic);
    if (!trava.Adquire() && trava.OutraCopiaAberta()) {
        kvr::ui::Mensagens::Erro(nullptr, trava.Motivo());
        return 1;
    }
    kvr::DependenciasJanela dependencias;
    dependencias.donoDaPasta = trava.Adquirida();
    kvr::TfCadDicPalm fCadDicPalm(pastaDic, dependencias); // creates the name dialog, hidden
    fCadDicPalm.show();

    const QString relatorio = qEnvironmentVariable("KVR_RELATORIO_INICIO");
    if (!relatorio.isEmpty())
        QTimer::singleShot(0, &fCadDicPalm, [&] {
            EscreveRelatorioInicio(relatorio, fCadDicPalm);
            QApplication::quit();
        });
    return app.exec();
}
