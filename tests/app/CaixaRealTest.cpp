// A real message box is modal and still delivers queued events, as the serial link relies on.
#include <QMessageBox>
#include <QPushButton>

#include "support/JanelaTeste.h"
#include "support/VigiaCaixa.h"

namespace kvr::teste {
namespace {

using RealQMessageBox = JanelaTeste;

TEST_F(RealQMessageBox, AQueuedEventRunsWhileTheBoxIsOpen)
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
    // Both are queued before the box opens: they can only run inside its event loop.
    byte.start(50);
    const VigiaCaixa fecha(
        [&](QMessageBox& caixa) {
            if (!byteTratado)
                return false;
            titulo = caixa.windowTitle();
            texto = caixa.text();
            icone = caixa.icon();
            botoes = caixa.standardButtons();
            tratadoAntesDeFechar = byteTratado;
            QTest::mouseClick(caixa.button(QMessageBox::No), Qt::LeftButton);
            return true;
        },
        20ms);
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

// Both delete questions, on the real box: Enter alone answers No, whatever the button a user would
// have reached last; the box's own texts are unchanged.
TEST_F(RealQMessageBox, EnterAnswersNoToTheDeleteQuestions)
{
    struct Caso {
        const char* titulo;
        const char* texto;
        std::function<void(RealQMessageBox&)> pergunta;
    };
    const Caso casos[] = {
        {"Comfirmação", "Deseja excluir a feição",
         [](RealQMessageBox& t) {
             t.ClicaLinha(1);
             t.ClicaBotao("Button3");
         }},
        {"Confirmação", "O Dicionário será excluído, deseja continuar?",
         [](RealQMessageBox& t) { QTest::keyClick(t.Lista(), Qt::Key_E, Qt::ControlModifier); }},
    };
    Dicionario("AGUA", "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    Abre();
    ui::Mensagens::ModoRoteiro(false);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        QApplication::setActiveWindow(&Janela()); // a window manager would, once the last box closed
        QString titulo, texto, padrao;
        const VigiaCaixa enter(
            [&](QMessageBox& caixa) {
                titulo = caixa.windowTitle();
                texto = caixa.text();
                padrao = caixa.defaultButton() ? caixa.defaultButton()->text() : QString();
                QTest::keyClick(&caixa, Qt::Key_Return);
                // A box still open after Enter would hang the test: close it as No, and fail below.
                if (QApplication::activeModalWidget() == &caixa)
                    caixa.done(QMessageBox::No);
                return true;
            },
            20ms);
        caso.pergunta(*this);
        EXPECT_FALSE(enter.Ativa()) << "no box appeared";
        EXPECT_EQ(titulo, QString::fromUtf8(caso.titulo));
        EXPECT_EQ(texto, QString::fromUtf8(caso.texto));
        EXPECT_EQ(padrao, QMessageBox(QMessageBox::Question, {}, {}, QMessageBox::No).button(QMessageBox::No)->text());
        EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
        EXPECT_EQ(Itens(), QStringList{"AGUA"});
        EXPECT_EQ(Linhas().size(), 2);
    }
}

} // namespace
} // namespace kvr::teste
