// What the program takes from the desktop: its place on the screen and its icon.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include "app/Ambiente.h"

namespace kvr::teste {
namespace {

TEST(WindowPlacement, AtTheAskedPlaceWhenItFitsElseInsideTheFreeArea)
{
    const QRect tela(0, 0, 1366, 740);         // a laptop screen less a panel of 28 pixels at the bottom...
    const QRect deslocada(1366, 28, 800, 572); // ...and a second screen beside it, its own panel on top
    struct Caso {
        const char* descricao;
        QRect desejado;
        QRect livre;
        QPoint esperado;
    };
    const Caso casos[] = {
        {"fits", {221, 208, 504, 361}, tela, {221, 208}},
        {"fits flush with the corners", {862, 379, 504, 361}, tela, {862, 379}},
        {"past the right", {1000, 208, 504, 361}, tela, {862, 208}},
        {"past the bottom", {221, 500, 504, 361}, tela, {221, 379}},
        {"past the right and the bottom", {1200, 700, 504, 361}, tela, {862, 379}},
        {"before the left and the top", {-50, -10, 504, 361}, tela, {0, 0}},
        {"scale 2 on a laptop: taller than the area", {221, 208, 1008, 800}, tela, {221, 0}},
        {"larger than the screen both ways", {221, 208, 1500, 800}, tela, {0, 0}},
        {"offset screen: brought inside it", {221, 208, 504, 361}, deslocada, {1366, 208}},
        {"offset screen, wider window", {221, 208, 900, 361}, deslocada, {1366, 208}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        EXPECT_EQ(LugarNaTela(caso.desejado, caso.livre), caso.esperado);
    }
}

TEST(ProgramIcon, TheBuiltInIconDrawsAtSeveralSizes)
{
    const QIcon icone = IconePrograma();
    ASSERT_FALSE(icone.isNull());
    // An SVG that no plugin can read gives empty pixmaps (libqt6svg6 missing at run time).
    for (const int lado : {16, 32, 64, 128}) {
        SCOPED_TRACE(lado);
        const QImage imagem = icone.pixmap(lado, lado).toImage();
        EXPECT_FALSE(imagem.isNull());
        if (imagem.isNull())
            continue;
        EXPECT_EQ(imagem.width(), lado);
        // The handheld's dark body fills the middle of the picture.
        EXPECT_GT(qAlpha(imagem.pixel(lado / 2, lado / 2)), 200);
        EXPECT_EQ(qAlpha(imagem.pixel(0, 0)), 0);
    }
}

} // namespace
} // namespace kvr::teste
