// Serial bytes are handled while a real modal QMessageBox waits for the user: its event loop delivers
// the port's notifications as the main loop does.
#include <QAction>
#include <QMessageBox>
#include <QPointer>

#include "support/JanelaComPty.h"
#include "support/VigiaCaixa.h"

namespace kvr::teste {
namespace {

using RealMessageBox = JanelaComPty;

TEST_F(RealMessageBox, ADownloadIsReceivedWhileTheSalvarNoPalmConfirmationIsOpen)
{
    const std::string conteudo = "PM,POSTE,30,\r\nLC,CERCA,0,\r\n";
    Dicionario("REDE", "PM,MARCO,0,\r\n");
    UsaPalmSimulado();
    AbreComPorta();
    ui::Mensagens::ModoRoteiro(false); // every box from here on is a real QMessageBox::exec

    QPointer<QMessageBox> confirmacao;
    bool confirmacaoVista = false, recebidoComCaixaAberta = false;
    QStringList outrasCaixas;
    VigiaCaixa passo(
        [&](QMessageBox& caixa) {
            if (!confirmacao) {
                if (caixa.windowTitle() != QString::fromUtf8("Confirmação")) {
                    outrasCaixas << caixa.text();
                    caixa.close();
                    return false;
                }
                confirmacao = &caixa;
                confirmacaoVista = true;
                Palm().ComPalm([&](sim::PalmSimulado& p) { p.IniciaDownload("CAMPO", conteudo); });
                return false;
            }
            if (&caixa != confirmacao) {
                outrasCaixas << caixa.text();
                caixa.close();
                return false;
            }
            // Still inside the box: the download has run to its end and the window shows it.
            if (Progresso() == nullptr && Combo()->currentText() == QStringLiteral("CAMPO")) {
                recebidoComCaixaAberta = true;
                confirmacao->button(QMessageBox::No)->click();
            }
            return false; // on watching: a box after the answer is one too many
        },
        5ms);
    // Should the download never come, the box still closes and the test fails instead of hanging.
    QTimer guarda;
    guarda.setSingleShot(true);
    QObject::connect(&guarda, &QTimer::timeout, [] {
        if (QWidget* aberta = QApplication::activeModalWidget())
            aberta->close();
    });
    guarda.start(10000);
    Janela().findChild<QAction*>("Alterar1")->trigger(); // returns once the box has closed
    passo.Para();
    guarda.stop();

    EXPECT_TRUE(confirmacaoVista);
    EXPECT_TRUE(recebidoComCaixaAberta);
    EXPECT_TRUE(outrasCaixas.empty()) << outrasCaixas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Conteudo("CAMPO"), conteudo);
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("CAMPO"));
    EXPECT_EQ(Linhas().size(), 2);

    // No on the box: nothing is asked of the handheld beyond the download's own answers.
    Espera(300ms);
    EXPECT_EQ(Palm().Bytes(), Quadro(protocolo::Abre) + Quadro(protocolo::Aceita));
    EXPECT_EQ(Progresso(), nullptr);
}

} // namespace
} // namespace kvr::teste
