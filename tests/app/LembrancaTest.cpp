// What the window leaves for the next start: its size and place, and the dictionary selected, in the
// program's settings; a dictionary gone since is simply not the one selected.
#include <QAction>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <algorithm>

#include "serial/ConfiguracaoSerial.h"
#include "support/JanelaTeste.h"

namespace kvr::teste {
namespace {

using NextStart = JanelaTeste;

TEST_F(NextStart, TheWindowsSizePlaceAndDictionaryAreRemembered)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Dicionario("RIOS", "LC,RIO,0,\r\n");
    Abre();
    const int rios = Itens().indexOf(QStringLiteral("RIOS"));
    ASSERT_GE(rios, 0);
    Combo()->setFocus();
    Combo()->setCurrentIndex(rios);
    emit Combo()->activated(rios); // the user's choice
    ASSERT_EQ(Linhas(), QStringList{"lc RIO  "});
    // Larger than the form and whole on the screen (where fonts make the form wide, as under wine, the
    // extra width shrinks).
    const int folga = Janela().screen()->availableGeometry().width() - Janela().width() - 60 - 8;
    const QRect lugar(QPoint(60, 40), Janela().size() + QSize(std::clamp(folga, 0, 90), 70));
    Janela().resize(lugar.size());
    Janela().move(lugar.topLeft());
    Janela().findChild<QAction*>(QStringLiteral("Sair1"))->trigger();
    ASSERT_FALSE(Janela().isVisible());
    Fecha();

#ifdef Q_OS_UNIX
    // As the settings file holds them, readable.
    QFile conf(serial::SettingsDoUsuario()->fileName());
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString texto = QString::fromUtf8(conf.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("Janela=@Rect(60 40 %1 %2)").arg(lugar.width()).arg(lugar.height())))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Dicionario%20Selecionado=RIOS"))) << texto.toStdString();
#endif

    struct Caso {
        const char* descricao;
        std::function<void()> antes;
        QString mostrado;
        QStringList linhas;
    } casos[] = {
        {"remembered", [] {}, QStringLiteral("RIOS"), {"lc RIO  "}},
        {"gone since", [this] { fs::remove(Arquivo("RIOS")); }, QStringLiteral("AGUA"), {"pm POSTE 00:01:30 "}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        caso.antes();
        Abre();
        EXPECT_EQ(Janela().pos(), lugar.topLeft());
        EXPECT_EQ(Janela().size(), lugar.size());
        EXPECT_EQ(Janela().DicionarioMostrado(), caso.mostrado);
        EXPECT_EQ(Linhas(), caso.linhas);
        EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
        Fecha(); // as the program ends without its close: nothing new is remembered
    }
}

// A place left on a screen that is gone (a second monitor unplugged) comes back onto the screen.
TEST_F(NextStart, APlaceOffTheScreenComesBackOntoIt)
{
    Abre();
    const QRect tela = Janela().screen()->availableGeometry();
    serial::SettingsDoUsuario()->setValue(QStringLiteral("Janela"),
                                          QRect(tela.right() + 500, tela.bottom() + 300, 520, 420));
    Fecha();
    Abre();
    EXPECT_TRUE(tela.contains(QRect(Janela().pos(), Janela().size()))) << Janela().pos().x() << "," << Janela().pos().y();
    // As remembered, unless the form needs more in this font.
    EXPECT_EQ(Janela().size(), QSize(520, 420).expandedTo(Janela().minimumSizeHint()).expandedTo(Janela().minimumSize()));
}

} // namespace
} // namespace kvr::teste
