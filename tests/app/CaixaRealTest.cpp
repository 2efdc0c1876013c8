// A real message box is modal and still delivers queued events, as the serial link relies on.
#include <QMessageBox>

#include "JanelaTeste.h"

namespace kvr::teste {
namespace {

using CaixaRealTest = JanelaTeste;

TEST_F(CaixaRealTest, EventoNaFilaCorreComACaixaAberta)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    Abre();
    ui::Mensagens::ModoRoteiro(false);
    ClicaLinha(1);

    bool byteTratado = false;     // the stand-in for a serial byte
    bool caixaAbertaNoByte = false;
    QString titulo, texto;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QMessageBox::StandardButtons botoes;
    bool tratadoAntesDeFechar = false;

    QTimer byte;
    byte.setSingleShot(true);
    QObject::connect(&byte, &QTimer::timeout, [&] {
        byteTratado = true;
        caixaAbertaNoByte = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
    });
    QTimer fecha;
    fecha.setInterval(20);
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caixa || !byteTratado)
            return;
        fecha.stop();
        titulo = caixa->windowTitle();
        texto = caixa->text();
        icone = caixa->icon();
        botoes = caixa->standardButtons();
        tratadoAntesDeFechar = byteTratado;
        QTest::mouseClick(caixa->button(QMessageBox::No), Qt::LeftButton);
    });
    // Both are queued before the box opens: they can only run inside its event loop.
    byte.start(50);
    fecha.start();
    ClicaBotao("Button3");

    EXPECT_TRUE(caixaAbertaNoByte);
    EXPECT_TRUE(tratadoAntesDeFechar);
    EXPECT_EQ(titulo, QString::fromUtf8("Comfirmação"));
    EXPECT_EQ(texto, QString::fromUtf8("Deseja excluir a feição"));
    EXPECT_EQ(icone, QMessageBox::Question);
    EXPECT_EQ(botoes, QMessageBox::Yes | QMessageBox::No);
    // No was pressed: nothing deleted.
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    EXPECT_EQ(Linhas().size(), 2);
}

} // namespace
} // namespace kvr::teste
