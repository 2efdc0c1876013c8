// The window at the scale factor of this run (QT_SCALE_FACTOR, read once when Qt starts): nothing
// clipped, and a place on the screen.
#include <QGroupBox>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>

#include "support/JanelaTeste.h"
#include "app/uCadastraDicionario.h"

namespace kvr::teste {
namespace {

using Scale = JanelaTeste;

double Escala()
{
    return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
}

QString Nome(const QWidget* controle)
{
    return controle->objectName().isEmpty() ? QString::fromLatin1(controle->metaObject()->className())
                                            : controle->objectName();
}

// What a caption needs, in the control's own font: its text's advance plus what the style draws beside
// it. -1 for a control without a caption.
int LarguraDaLegenda(QWidget* controle)
{
    const QFontMetrics medidas(controle->font());
    QStyle* estilo = controle->style();
    if (auto* rotulo = qobject_cast<QLabel*>(controle))
        return medidas.horizontalAdvance(rotulo->text()) + 2 * rotulo->margin();
    if (auto* radio = qobject_cast<QRadioButton*>(controle))
        return medidas.horizontalAdvance(radio->text())
               + estilo->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio)
               + estilo->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio);
    if (auto* botao = qobject_cast<QPushButton*>(controle))
        return medidas.horizontalAdvance(QString(botao->text()).remove(QLatin1Char('&')))
               + 2 * estilo->pixelMetric(QStyle::PM_ButtonMargin, nullptr, botao);
    if (auto* grupo = qobject_cast<QGroupBox*>(controle))
        return medidas.horizontalAdvance(grupo->title());
    return -1;
}

// Every caption shown on `janela` fits its control, and every named control (and every radio item)
// lies inside the one that holds it, within its frame: what sticks out is cut off.
QStringList Cortes(QWidget* janela)
{
    QStringList cortes;
    for (QWidget* controle : janela->findChildren<QWidget*>()) {
        if (!controle->isVisibleTo(janela))
            continue;
        const int precisa = LarguraDaLegenda(controle);
        if (precisa > controle->width())
            cortes << QStringLiteral("%1: legenda de %2 px em %3 px").arg(Nome(controle)).arg(precisa).arg(controle->width());
        QWidget* pai = controle->parentWidget();
        const bool doFormulario = !controle->objectName().isEmpty() || qobject_cast<QRadioButton*>(controle);
        if (!doFormulario || !pai || pai == janela)
            continue;
        const QRect dentro = qobject_cast<QFrame*>(pai) ? pai->contentsRect() : pai->rect();
        if (!dentro.contains(controle->geometry()))
            cortes << QStringLiteral("%1 (%2,%3 %4x%5) sai de %6 (%7x%8)")
                          .arg(Nome(controle))
                          .arg(controle->x())
                          .arg(controle->y())
                          .arg(controle->width())
                          .arg(controle->height())
                          .arg(Nome(pai))
                          .arg(dentro.width())
                          .arg(dentro.height());
    }
    return cortes;
}

TEST_F(Scale, NoCaptionIsCutInTheWindowOrTheNameDialog)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\nLC,CERCA,0,\r\nAC,LAGO_AZUL,0,\r\n");
    Abre();
    ASSERT_DOUBLE_EQ(Janela().devicePixelRatioF(), Escala()) << "QT_SCALE_FACTOR did not reach Qt";

    // Each item of the radio group, checked in turn, so each caption is seen where it is drawn.
    for (int item = 0; item < 3; ++item) {
        EscolheTipo(item);
        EXPECT_EQ(Cortes(&Janela()), QStringList()) << "item " << item;
    }
    QMenuBar* menu = Janela().menuBar();
    for (QAction* comando : menu->actions())
        EXPECT_TRUE(menu->rect().contains(menu->actionGeometry(comando))) << comando->text().toStdString();

    TfCadastraDicionario& dialogo = Janela().fCadastraDicionario();
    dialogo.show();
    EXPECT_EQ(Cortes(&dialogo), QStringList());
    // The dialog's label in full: its colon is the first thing a narrow dialog cuts.
    EXPECT_EQ(dialogo.Label1->text(), "Digite o nome para o arquivo:");
    dialogo.hide();
}

TEST_F(Scale, TheWindowStandsAtTheFormsPlaceWhenItFitsElseInsideTheFreeArea)
{
    Abre();
    const QRect livre = Janela().screen()->availableGeometry();
    const QRect janela = Janela().frameGeometry();
    const bool cabe = livre.contains(QRect(QPoint(221, 208), janela.size()));
    // The offscreen screen is 800 pixels square: the window fits at scale 1 and not at scale 2.
    EXPECT_EQ(cabe, Escala() < 1.5) << "tela " << livre.width() << "x" << livre.height();
    if (cabe) {
        EXPECT_EQ(janela.topLeft(), QPoint(221, 208));
    } else {
        EXPECT_TRUE(livre.contains(janela.topLeft()));
        EXPECT_EQ(janela.left(), livre.left()); // wider than the area: its left edge on the area's
        if (janela.height() <= livre.height()) {
            EXPECT_LE(janela.bottom(), livre.bottom());
        }
    }
}

} // namespace
} // namespace kvr::teste
