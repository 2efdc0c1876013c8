// "Salvar no Palm" in the window: what it checks before and after its question, and what the window
// lets the user do while the upload runs (it repaints and answers, but nothing else may begin).
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QTimer>

#include "support/JanelaTeste.h"
#include "support/PortasFalsas.h"

namespace kvr::teste {
namespace {

using protocolo::Quadro;

const char* const Pergunta =
    "Atenção,\r\nos dados existentes no Palm deste dicionário serão substituídos,\r\ndeseja continuar?";
const char* const EmAndamento = "Aguarde o fim da comunicação com o Palm em andamento.";

class SalvarNoPalm : public JanelaTeste {
protected:
    TfCadDicPalm& AbreComPorta() { return Abre({&porta, &relogio, &fonte}); }
    const link::EstadoLink& Estado() { return Janela().Ligacao().Estado(); }
    // Bytes from the handheld, announced as the port announces them, and handled on the event loop's
    // next turn; an upload they begin runs step by step, the event loop turning in each pause.
    void Chega(const std::string& bytes)
    {
        porta.Chega(bytes);
        emit porta.BytesRecebidos();
        Atende(Janela().Ligacao(), relogio);
    }
    void Salva(ui::Resposta resposta)
    {
        ui::Mensagens::ProximaResposta(resposta);
        QTest::keyClick(Lista(), Qt::Key_S, Qt::ControlModifier);
    }
    QWidget* Progresso()
    {
        for (QWidget* janela : QApplication::topLevelWidgets())
            if (janela->isVisible() && janela->windowTitle() == QString::fromUtf8("Comunicação"))
                return janela;
        return nullptr;
    }
    QPushButton* Cancelar()
    {
        QWidget* dialogo = Progresso();
        if (!dialogo)
            return nullptr;
        for (QPushButton* botao : dialogo->findChildren<QPushButton*>())
            if (botao->text() == QStringLiteral("Cancelar"))
                return botao;
        return nullptr;
    }

    RelogioFalso relogio;
    PortaFalsa porta{relogio};
    FontePortasFalsa fonte;
};

TEST_F(SalvarNoPalm, AsksFirstAndOnlyYesOpensACommunication)
{
    struct Caso {
        const char* descricao;
        bool comDicionario;
        ui::Resposta resposta;
        QStringList textos; // every box, in order
        std::string escrito; // what went to the handheld
    } casos[] = {
        {"no dictionary", false, ui::Resposta::Sim, {QString::fromUtf8("Primeiro cadastre um dicionário")}, ""},
        {"No", true, ui::Resposta::Nao, {QString::fromUtf8(Pergunta)}, ""},
        {"Yes", true, ui::Resposta::Sim, {QString::fromUtf8(Pergunta)}, Quadro(protocolo::Abre)},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        fs::remove_all(Pasta());
        fs::create_directories(Pasta());
        if (caso.comDicionario)
            Dicionario("AGUA", "PM,POSTE,90,\r\n");
        porta.escritas.clear();
        AbreComPorta();
        EsqueceCaixas();
        Salva(caso.resposta);
        EXPECT_EQ(Textos(), caso.textos);
        if (!caso.textos.isEmpty() && caso.textos[0] == QString::fromUtf8(Pergunta)) {
            EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Pergunta);
            EXPECT_EQ(Caixas()[0].Titulo, QString::fromUtf8("Confirmação"));
        }
        EXPECT_EQ(porta.Saida(), caso.escrito);
        EXPECT_EQ(Progresso() != nullptr, !caso.escrito.empty());
        Fecha();
    }
}

// The question's own event loop may take a download meanwhile: the answer then finds a communication
// under way and asks nothing of the handheld.
TEST_F(SalvarNoPalm, ADownloadBegunDuringTheQuestionIsLeftAlone)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    AbreComPorta();
    EsqueceCaixas();
    ui::Mensagens::AoAbrir([&](const ui::CaixaMostrada& caixa) {
        if (caixa.Tipo == ui::TipoCaixa::Pergunta)
            Chega(Quadro(protocolo::Oferece));
    });
    Salva(ui::Resposta::Sim);
    ui::Mensagens::AoAbrir({});
    EXPECT_EQ(Textos(), (QStringList{QString::fromUtf8(Pergunta), QString::fromUtf8(EmAndamento)}));
    EXPECT_EQ(porta.Saida(), Quadro(protocolo::Abre) + Quadro(protocolo::Aceita)) << "only the download's answers";

    // The download goes on undisturbed and is stored.
    Chega(Quadro(protocolo::Nome) + "CAMPO" + Quadro(protocolo::FimNome) + Quadro(protocolo::Conteudo)
          + "LC,CERCA,0,\r\n" + Quadro(protocolo::FimConteudo) + Quadro(protocolo::FimTroca));
    EXPECT_EQ(Conteudo("CAMPO"), "LC,CERCA,0,\r\n");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
}

// While the lines go out the window still answers, but its commands, Cancelar and closing all wait: an
// upload, once begun, sends every line, and no command can change or delete what is being sent.
TEST_F(SalvarNoPalm, DuringTheUploadTheWindowAnswersButNothingElseBegins)
{
    std::string linhas;
    for (int i = 0; i < 4; ++i)
        linhas += "PM,P" + std::to_string(i) + ",0,\r\n";
    Dicionario("AGUA", linhas);
    AbreComPorta();
    Salva(ui::Resposta::Sim);
    ASSERT_NE(Progresso(), nullptr);
    EsqueceCaixas();

    struct Visto {
        bool tentado = false;        // the user's acts reached the window during the upload
        bool enviando = false;       // ... and it was still sending then
        bool comandos = true;        // some command was available
        bool cancelar = true;        // Cancelar was available
        QStringList barras;          // the bar's text as the lines went
    } visto;
    porta.aoEscrever = [&](const Escrita& escrita) {
        if (escrita.Bytes == Quadro(protocolo::Nome)) {
            // What the user does now is handled in the upload's next pause.
            QTimer::singleShot(0, &Janela(), [&] {
                visto.tentado = true;
                visto.enviando = Janela().Ligacao().EnvioEmCurso();
                visto.comandos = Controle<QWidget>("Button1")->isEnabled()
                                 || Janela().findChild<QAction*>("Excluir1")->isEnabled()
                                 || Janela().findChild<QAction*>("Alterar1")->isEnabled()
                                 || Controle<QWidget>("BotaoPorta")->isEnabled()
                                 || Controle<QWidget>("BotaoCopias")->isEnabled();
                visto.cancelar = Cancelar() && Cancelar()->isEnabled();
                ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
                Janela().findChild<QAction*>("Excluir1")->trigger(); // delete the dictionary being sent
                if (Cancelar())
                    QTest::mouseClick(Cancelar(), Qt::LeftButton);
                Janela().close();
            });
        }
        if (escrita.Bytes == "\r")
            if (auto* barra = Progresso() ? Progresso()->findChild<QProgressBar*>() : nullptr)
                visto.barras << barra->text();
    };
    Chega(Quadro(protocolo::Aceita));
    porta.aoEscrever = {};

    EXPECT_TRUE(visto.tentado) << "the window never had a turn during the upload";
    EXPECT_TRUE(visto.enviando);
    EXPECT_FALSE(visto.comandos);
    EXPECT_FALSE(visto.cancelar);
    EXPECT_EQ(visto.barras, (QStringList{"1 de 4", "2 de 4", "3 de 4", "4 de 4"}));
    EXPECT_TRUE(porta.Saida().find(linhas) != std::string::npos) << "every line went";
    const std::string saida = porta.Saida();
    EXPECT_EQ(saida.substr(saida.size() - 5), Quadro(protocolo::FimTroca));
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Conteudo("AGUA"), linhas);
    EXPECT_TRUE(Janela().isVisible());

    // Afterwards the commands are back (the window is activated again, as the desktop does once the
    // dialog has gone).
    EXPECT_TRUE(Controle<QWidget>("Button1")->isEnabled());
    Janela().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Janela()));
    ui::Mensagens::ProximaResposta(ui::Resposta::Nao);
    QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Caixas().size(), 1u) << "Excluir asks again once the upload has ended";
}

// AGUA selected, Ctrl+S; while the question is open the handheld sends CAMPO, which becomes the one shown.
// The Yes sends AGUA, the dictionary the question named; had AGUA gone meanwhile, nothing is sent.
TEST_F(SalvarNoPalm, TheYesSendsTheDictionaryTheQuestionNamed)
{
    for (bool sumiu : {false, true}) {
        SCOPED_TRACE(sumiu ? "AGUA gone meanwhile" : "AGUA still there");
        fs::remove_all(Pasta());
        fs::create_directories(Pasta());
        Dicionario("AGUA", "PM,POSTE,90,\r\n");
        porta.escritas.clear();
        AbreComPorta();
        ASSERT_EQ(Combo()->currentText(), QStringLiteral("AGUA"));
        EsqueceCaixas();
        ui::Mensagens::AoAbrir([&](const ui::CaixaMostrada& caixa) {
            if (caixa.Tipo != ui::TipoCaixa::Pergunta)
                return;
            Chega(Quadro(protocolo::Oferece) + Quadro(protocolo::Nome) + "CAMPO" + Quadro(protocolo::FimNome)
                  + Quadro(protocolo::Conteudo) + "LC,CERCA,0,\r\n" + Quadro(protocolo::FimConteudo)
                  + Quadro(protocolo::FimTroca));
            if (sumiu)
                fs::remove(Arquivo("AGUA"));
        });
        Salva(ui::Resposta::Sim);
        ui::Mensagens::AoAbrir({});
        ASSERT_EQ(Combo()->currentText(), QStringLiteral("CAMPO"));
        porta.escritas.clear();
        if (sumiu) {
            EXPECT_EQ(Textos(), (QStringList{QString::fromUtf8(Pergunta),
                                             QString::fromUtf8("O dicionário AGUA não foi enviado ao Palm: enquanto a "
                                                               "pergunta estava aberta, ele deixou de existir.")}));
            EXPECT_EQ(Progresso(), nullptr);
        } else {
            ASSERT_NE(Progresso(), nullptr);
            Chega(Quadro(protocolo::Aceita));
            EXPECT_NE(porta.Saida().find(Quadro(protocolo::Nome) + "AGUA" + Quadro(protocolo::FimNome)), std::string::npos)
                << porta.Saida();
            EXPECT_EQ(porta.Saida().find("CAMPO"), std::string::npos);
            const QString situacao = Controle<QLabel>("LbSituacao")->text();
            EXPECT_TRUE(situacao.startsWith(QString::fromUtf8("Dicionário AGUA enviado ao Palm"))) << situacao.toStdString();
        }
        Fecha();
    }
}

// The bar is named by what it counts: the time left while the handheld is awaited, the features sent
// once the upload runs.
TEST_F(SalvarNoPalm, TheBarIsNamedByWhatItShows)
{
    Dicionario("AGUA", "PM,P1,0,\r\nPM,P2,0,\r\n");
    AbreComPorta();
    Salva(ui::Resposta::Sim);
    ASSERT_NE(Progresso(), nullptr);
    auto nomeDaBarra = [this] {
        QWidget* dialogo = Progresso();
        auto* barra = dialogo ? dialogo->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")) : nullptr;
        return barra ? QAccessible::queryAccessibleInterface(barra)->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(nomeDaBarra(), QString::fromUtf8("Tempo restante da comunicação"));
    QStringList nomes;
    porta.aoEscrever = [&](const Escrita& escrita) {
        if (escrita.Bytes == "\r")
            nomes << nomeDaBarra();
    };
    Chega(Quadro(protocolo::Aceita));
    porta.aoEscrever = {};
    EXPECT_EQ(nomes, (QStringList{QString::fromUtf8("Feições enviadas ao Palm"),
                                  QString::fromUtf8("Feições enviadas ao Palm")}));
}

// The progress dialog opens over the main window wherever that stands: at its own place (325, 243)
// when the window is at its place (221, 208), and never off the screen.
TEST_F(SalvarNoPalm, TheProgressDialogOpensOverTheMainWindow)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    AbreComPorta();
    const QRect tela = Janela().screen()->availableGeometry();
    struct Caso {
        QPoint janela;
        QPoint dialogo; // (-1, -1): anywhere on the screen
    } casos[] = {
        {{221, 208}, {325, 243}},
        {{40, 30}, {144, 65}},
        {{tela.right() - 150, tela.bottom() - 60}, {-1, -1}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.janela.x());
        Janela().move(caso.janela);
        ASSERT_EQ(Janela().frameGeometry().topLeft(), caso.janela);
        Salva(ui::Resposta::Sim);
        QWidget* dialogo = Progresso();
        ASSERT_NE(dialogo, nullptr);
        if (caso.dialogo.x() >= 0)
            EXPECT_EQ(dialogo->frameGeometry().topLeft(), caso.dialogo);
        else
            EXPECT_TRUE(tela.contains(dialogo->frameGeometry())) << dialogo->frameGeometry().x() << ","
                                                                  << dialogo->frameGeometry().y();
        QTest::mouseClick(Cancelar(), Qt::LeftButton);
        EXPECT_TRUE(EsperaAte([this] { return Progresso() == nullptr; }, 2s));
    }
}

} // namespace
} // namespace kvr::teste
