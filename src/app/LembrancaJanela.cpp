#include "app/LembrancaJanela.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include "app/Ambiente.h"

namespace kvr {

namespace {
// Readable in the settings file: "Janela=@Rect(221 208 504 396)", the frame's place and the inner size.
const QString ChaveJanela = QStringLiteral("Janela");
const QString ChaveDicionario = QStringLiteral("Dicionario Selecionado");
} // namespace

bool RestauraJanela(QSettings& settings, QWidget& janela)
{
    const QRect lugar = settings.value(ChaveJanela).toRect();
    if (!lugar.isValid())
        return false;
    // Never smaller than the form needs in this font (the layout would widen it only once shown, after
    // the place below was found for the smaller size).
    janela.resize(lugar.size().expandedTo(janela.minimumSizeHint()));
    // On a screen present now (the last one may be gone), whole where it fits; a usual border and title
    // bar counted, as the frame is unknown before the first showing.
    const QScreen* tela = QGuiApplication::screenAt(lugar.topLeft());
    if (!tela)
        tela = QGuiApplication::primaryScreen();
    const QRect fora(lugar.topLeft(), janela.size() + QSize(8, 30));
    janela.move(tela ? LugarNaTela(fora, tela->availableGeometry()) : lugar.topLeft());
    return true;
}

QString DicionarioLembrado(QSettings& settings)
{
    return settings.value(ChaveDicionario).toString();
}

void LembraJanela(QSettings& settings, const QWidget& janela, const QString& dicionario)
{
    // Minimised, its place is off the screen on some systems: where it stood before (its inner area).
    const QRect lugar = janela.isMinimized() ? janela.normalGeometry() : QRect(janela.pos(), janela.size());
    settings.setValue(ChaveJanela, lugar);
    if (dicionario.isEmpty())
        settings.remove(ChaveDicionario);
    else
        settings.setValue(ChaveDicionario, dicionario);
    settings.sync();
}

void EsqueceJanela(QSettings& settings)
{
    settings.remove(ChaveJanela);
    settings.remove(ChaveDicionario);
    settings.sync();
}

} // namespace kvr
