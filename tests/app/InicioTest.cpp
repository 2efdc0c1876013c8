// Start-up and the main window's look: what the user sees before doing anything.
#include <QAction>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMenuBar>
#include <QSignalSpy>
#include <map>
#include <string_view>

#include "support/JanelaTeste.h"
#include "app/Versao.h"

namespace kvr::teste {
namespace {

using StartUp = JanelaTeste;

struct CasoPasta {
    const char* descricao;
    std::function<void(StartUp&)> prepara;
    QStringList itens;
    QStringList linhas;
};

TEST_F(StartUp, ShowsTheFirstDictionaryOrNothingAsTheFolderHolds)
{
    const std::vector<CasoPasta> casos = {
        {"no folder", [](StartUp&) {}, {}, {}},
        {"empty folder", [](StartUp& t) { fs::create_directories(t.Pasta()); }, {}, {}},
        {"two dictionaries",
         [](StartUp& t) {
             t.Dicionario("RUAS", "LC,CERCA,0,\r\n");
             t.Dicionario("AGUA", "PM,POSTE,90,\r\nMA,BREJO,0,\r\n");
         },
         {"AGUA", "RUAS"},
         {"pm POSTE 00:01:30 ", "ma BREJO  "}},
        {"32 files, 31 listed",
         [](StartUp& t) {
             for (int i = 0; i < 32; ++i)
                 t.Dicionario("D" + std::to_string(100 + i), "AC,LAGO,0,\r\n");
         },
         [] {
             QStringList nomes;
             for (int i = 0; i < 31; ++i)
                 nomes << QStringLiteral("D%1").arg(100 + i);
             return nomes;
         }(),
         {"ac LAGO  "}},
    };
    for (const CasoPasta& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        fs::remove_all(Pasta());
        caso.prepara(*this);
        Abre();
        EXPECT_EQ(Itens(), caso.itens);
        EXPECT_EQ(Combo()->currentIndex(), caso.itens.isEmpty() ? -1 : 0);
        EXPECT_EQ(Linhas(), caso.linhas);
        EXPECT_EQ(LinhaSelecionada(), -1);
        EXPECT_EQ(Total(), QString::fromUtf8("Total de feições...: %1").arg(caso.linhas.size()));
        EXPECT_FALSE(Itens().contains(QString::fromUtf8("Novo Dicionário")));
        EXPECT_EQ((Janela().Sessao().EntradaCarregada() >= 0), !caso.itens.isEmpty());
        EXPECT_FALSE(Janela().Sessao().FeicaoSelecionada());
        EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
        EXPECT_EQ(Foco(), "ListBox1");
    }
}

TEST_F(StartUp, AnUnreadableFirstDictionaryIsReportedAndTheWindowStillOpens)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\nLC,CERCA,x9,\r\n");
    Dicionario("RIOS", "LC,RIO,0,\r\n");
    Abre();
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Erro);
    EXPECT_EQ(Caixas()[0].Titulo, "KVR - Desktop");
    EXPECT_EQ(Caixas()[0].Icone, QMessageBox::Critical);
    EXPECT_EQ(Caixas()[0].Texto, "'x9' is not a valid integer value.");
    EXPECT_TRUE(Janela().isVisible());
    EXPECT_EQ(Itens(), (QStringList{"AGUA", "RIOS"}));
    EXPECT_EQ(Linhas(), (QStringList{"pm POSTE 00:01:30 ", "lc CERCA  "}));
}

TEST_F(StartUp, TheEditorStartsEmptyOnThePointTypeWithTheTimeShown)
{
    Abre();
    const auto itens = Controle<QGroupBox>("RadioGroup1")->findChildren<QRadioButton*>();
    ASSERT_EQ(itens.size(), 3);
    EXPECT_EQ(itens[0]->text(), QString::fromUtf8(" PM Ponto Médio"));
    EXPECT_EQ(itens[1]->text(), QString::fromUtf8(" LC  Linha Contínua"));
    EXPECT_EQ(itens[2]->text(), QString::fromUtf8(" AC  Area Contínua"));
    EXPECT_TRUE(itens[0]->isChecked());
    EXPECT_EQ(Controle<QGroupBox>("RadioGroup1")->title(), QString::fromUtf8("Tipo da Feição"));
    for (QLineEdit* editor : {Nome(), Hor(), Min(), Seg()}) {
        EXPECT_TRUE(editor->isVisible()) << editor->objectName().toStdString();
        EXPECT_EQ(editor->text(), QString()) << editor->objectName().toStdString();
    }
    for (const char* rotulo : {"Label3", "Label5", "Label6"})
        EXPECT_TRUE(Controle<QLabel>(rotulo)->isVisible()) << rotulo;
}

TEST_F(StartUp, TitleFontFrameAndPlaces)
{
    Abre();
    EXPECT_EQ(Janela().windowTitle(), QStringLiteral("KVR Desktop " KVR_VERSAO));
    EXPECT_TRUE(QGuiApplication::applicationDisplayName().isEmpty()
                || QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
    EXPECT_FALSE(Janela().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Janela().windowFlags() & Qt::WindowMinimizeButtonHint);
    // Fixed pitch, so that the names in the rows begin in one column.
    for (QWidget* controle : std::initializer_list<QWidget*>{Lista(), Combo()}) {
        const QFontMetrics medidas(controle->font());
        EXPECT_EQ(medidas.horizontalAdvance(QLatin1Char('i')), medidas.horizontalAdvance(QLatin1Char('W')))
            << QFontInfo(controle->font()).family().toStdString();
    }
    EXPECT_FALSE(Combo()->isEditable());

    struct Lugar {
        const char* nome;
        QRect lugar;
    };
    const Lugar lugares[] = {
        {"Panel2", {4, 4, 488, 46}},         {"ComboBox2", {8, 19, 211, 22}}, {"Panel1", {4, 52, 488, 252}},
        {"ListBox1", {7, 7, 210, 193}},      {"Bevel2", {7, 207, 211, 39}},   {"RadioGroup1", {222, 3, 260, 82}},
        {"Edit1", {222, 114, 199, 21}},      {"MskHor", {224, 168, 25, 21}},  {"MskMin", {262, 168, 25, 21}},
        {"MskSeg", {302, 168, 25, 21}},      {"Bevel4", {223, 206, 258, 40}}, {"Button1", {229, 214, 79, 25}},
        {"Button2", {312, 214, 79, 25}},     {"Button3", {396, 214, 79, 25}},
    };
    // The radio group, and the panels with it, may be wider than the form's where the font needs it
    // for the captions; nothing else moves or changes size.
    auto confere = [this](const Lugar& l) {
        const QRect lugar = Controle<QWidget>(l.nome)->geometry();
        if (std::string_view(l.nome) == "RadioGroup1" || std::string_view(l.nome).substr(0, 5) == "Panel") {
            EXPECT_EQ(lugar.topLeft(), l.lugar.topLeft()) << l.nome;
            EXPECT_EQ(lugar.height(), l.lugar.height()) << l.nome;
            EXPECT_GE(lugar.width(), l.lugar.width()) << l.nome;
        } else {
            EXPECT_EQ(lugar, l.lugar) << l.nome;
        }
    };
    for (const Lugar& l : lugares)
        confere(l);
    EXPECT_EQ(Controle<QWidget>("Panel1")->width(), Controle<QWidget>("Panel2")->width());
    // The form's margin of 6 beside the group stays.
    EXPECT_GE(Controle<QWidget>("Panel1")->width() - Controle<QWidget>("RadioGroup1")->geometry().right() - 1, 6);
    struct Legenda {
        const char* nome;
        const char* texto;
        QPoint lugar;
    };
    const Legenda legendas[] = {{"Label4", "Dicionário:", {8, 3}},
                                {"Label1", "Feição:", {222, 97}},
                                {"Label3", "Tempo:", {222, 150}},
                                {"Label2", "Total de feições...: 0", {24, 220}}};
    for (const Legenda& l : legendas) {
        EXPECT_EQ(Controle<QLabel>(l.nome)->text(), QString::fromUtf8(l.texto)) << l.nome;
        EXPECT_EQ(Controle<QLabel>(l.nome)->pos(), l.lugar) << l.nome;
    }
    EXPECT_EQ(Controle<QPushButton>("Button1")->text(), "&Incluir");
    EXPECT_EQ(Controle<QPushButton>("Button2")->text(), "&Alterar");
    EXPECT_EQ(Controle<QPushButton>("Button3")->text(), "&Excluir");
    EXPECT_TRUE(Controle<QPushButton>("Button2")->isVisible()); // shown now: it changes a feature in place
}

// A larger window gives the list (and the drop-down's width) the room; the editor keeps to the right and
// its buttons to the bottom. The window never gets smaller than the form, and back at the form's size
// every control stands exactly where it stood.
TEST_F(StartUp, TheListGrowsWithTheWindowWhichNeverHidesAControl)
{
    std::string linhas;
    for (int i = 0; i < 40; ++i)
        linhas += "LC,CERCA_" + std::to_string(i) + ",0,\r\n";
    Dicionario("AGUA", linhas);
    Abre();
    const QSize doForm = Janela().size();
    std::map<QString, QRect> lugares;
    for (QWidget* controle : Janela().centralWidget()->findChildren<QWidget*>())
        if (!controle->objectName().isEmpty() && !controle->objectName().startsWith(QStringLiteral("qt_")))
            lugares[controle->objectName()] = controle->geometry();
    ASSERT_GE(lugares.size(), 20u);
    const auto linhasVisiveis = [this] {
        return Lista()->viewport()->height() / Lista()->sizeHintForRow(0);
    };
    const int linhasNoForm = linhasVisiveis();

    const int dx = 200, dy = 150;
    Janela().resize(doForm + QSize(dx, dy));
    QCoreApplication::processEvents();
    ASSERT_EQ(Janela().centralWidget()->size(), QSize(lugares["Panel1"].right() + 1 + 4, 309) + QSize(dx, dy));
    struct Movimento {
        const char* nome;
        int x, y, largura, altura; // how much of the extra width and height each takes: 0 or 1
    } movimentos[] = {
        {"Panel2", 0, 0, 1, 0},      {"ComboBox2", 0, 0, 1, 0}, {"Label4", 0, 0, 0, 0},
        {"Panel1", 0, 0, 1, 1},      {"ListBox1", 0, 0, 1, 1},  {"Bevel2", 0, 1, 1, 0},
        {"Label2", 0, 1, 0, 0},      {"RadioGroup1", 1, 0, 0, 0}, {"Label1", 1, 0, 0, 0},
        {"Edit1", 1, 0, 0, 0},       {"Label3", 1, 0, 0, 0},    {"MskHor", 1, 0, 0, 0},
        {"Label5", 1, 0, 0, 0},      {"MskMin", 1, 0, 0, 0},    {"Label6", 1, 0, 0, 0},
        {"MskSeg", 1, 0, 0, 0},      {"Bevel4", 1, 1, 0, 0},    {"Button1", 1, 1, 0, 0},
        {"Button2", 1, 1, 0, 0},     {"Button3", 1, 1, 0, 0},
    };
    for (const Movimento& m : movimentos) {
        const QRect antes = lugares[QString::fromLatin1(m.nome)];
        EXPECT_EQ(Controle<QWidget>(m.nome)->geometry(),
                  QRect(antes.x() + m.x * dx, antes.y() + m.y * dy, antes.width() + m.largura * dx,
                        antes.height() + m.altura * dy))
            << m.nome;
    }
    EXPECT_GT(linhasVisiveis(), linhasNoForm + 5);
    // Every control is inside its panel, and the panels inside the window.
    for (QWidget* painel : {Controle<QWidget>("Panel1"), Controle<QWidget>("Panel2")}) {
        EXPECT_TRUE(Janela().centralWidget()->rect().contains(painel->geometry())) << painel->objectName().toStdString();
        for (QWidget* controle : painel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(painel->rect().contains(controle->geometry())) << controle->objectName().toStdString();
    }

    // Smaller than the form: the window stops at the form's size, where everything is as it was.
    Janela().resize(200, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(Janela().size(), doForm);
    EXPECT_EQ(Janela().minimumSize(), doForm);
    for (const auto& [nome, lugar] : lugares)
        EXPECT_EQ(Janela().centralWidget()->findChild<QWidget*>(nome)->geometry(), lugar) << nome.toStdString();
    EXPECT_EQ(linhasVisiveis(), linhasNoForm);
}

TEST_F(StartUp, AMenuBarOfFourDirectCommands)
{
    Abre();
    const QList<QAction*> acoes = Janela().menuBar()->actions();
    // The four described commands as they are, then the added "Editar" menu (EditarTest.cpp).
    ASSERT_EQ(acoes.size(), 5);
    EXPECT_NE(acoes[4]->menu(), nullptr);
    const struct {
        const char* nome;
        const char* texto;
        QKeySequence atalho;
    } esperado[] = {{"Novo1", "Novo", QKeySequence(Qt::CTRL | Qt::Key_N)},
                    {"Excluir1", "Excluir", QKeySequence(Qt::CTRL | Qt::Key_E)},
                    {"Alterar1", "Salvar no Palm", QKeySequence(Qt::CTRL | Qt::Key_S)},
                    {"Sair1", "&Sair", QKeySequence()}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(acoes[i]->objectName(), esperado[i].nome);
        EXPECT_EQ(acoes[i]->text(), QString::fromUtf8(esperado[i].texto));
        EXPECT_EQ(acoes[i]->shortcut(), esperado[i].atalho);
        EXPECT_EQ(acoes[i]->menu(), nullptr);
    }
}

TEST_F(StartUp, TabWalksTheControlsInTheFormsOrder)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    QStringList visitados{Foco()};
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* foco = QApplication::focusWidget();
        // The radio group is one stop; its item stands for it.
        visitados << (qobject_cast<QRadioButton*>(foco) ? foco->parentWidget()->objectName() : foco->objectName());
    }
    EXPECT_EQ(visitados, (QStringList{"ListBox1", "Button3", "Button1", "Button2", "Edit1", "RadioGroup1", "MskHor",
                                      "MskMin", "MskSeg", "ComboBox2", "BotaoPorta", "BotaoCopias", "ListBox1"}));
}

TEST_F(StartUp, Edit1TakesTwelveTypedCharactersButShowsALongerNameFromTheFile)
{
    const std::string longo(60, 'N');
    Dicionario("AGUA", "LC," + longo + ",0,\r\n");
    Abre();
    Digita(Nome(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Nome()->text(), "ABCDEFGHIJKL");

    ClicaLinha(0);
    EXPECT_EQ(Nome()->text(), QString::fromStdString(longo));
    // The long name can be shortened, but typing does not lengthen it again.
    QTest::keyClick(Nome(), Qt::Key_End);
    QTest::keyClick(Nome(), Qt::Key_Backspace);
    QTest::keyClicks(Nome(), "XY");
    EXPECT_EQ(Nome()->text(), QString::fromStdString(std::string(59, 'N')));
}

TEST_F(StartUp, TimeEditorsTakeTwoOptionalDigits)
{
    Abre();
    Digita(Hor(), "1a23");
    EXPECT_EQ(Hor()->text(), "12");
    // One digit alone, in either place, reads as that digit.
    Digita(Min(), "5");
    EXPECT_EQ(Min()->text(), "5");
    QTest::mouseClick(Seg(), Qt::LeftButton);
    QTest::keyClick(Seg(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Seg(), Qt::Key_Backspace);
    QTest::keyClick(Seg(), Qt::Key_End);
    QTest::keyClick(Seg(), Qt::Key_Left);
    QTest::keyClicks(Seg(), "7");
    EXPECT_EQ(Seg()->text(), "7");
}

TEST_F(StartUp, MenuShortcutsWorkFromAnyControl)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    for (QWidget* origem : std::initializer_list<QWidget*>{Nome(), Min(), Lista(), Combo()}) {
        SCOPED_TRACE(origem->objectName().toStdString());
        origem->setFocus();
        EsqueceCaixas();
        ui::Mensagens::ProximaResposta(ui::Resposta::Nao);
        QTest::keyClick(origem, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("O Dicionário será excluído, deseja continuar?")});

        bool dialogoAberto = false;
        ComDialogo([&] { QTest::keyClick(origem, Qt::Key_N, Qt::ControlModifier); },
                   [&](QWidget* dialogo) { dialogoAberto = dialogo->objectName() == "fCadastraDicionario"; });
        EXPECT_TRUE(dialogoAberto);

        QSignalSpy enviar(Janela().findChild<QAction*>("Alterar1"), &QAction::triggered);
        QTest::keyClick(origem, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(enviar.count(), 1);
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Arquivo("AGUA").u8string())));
}

TEST_F(StartUp, SairFromTheMenuAndTheCloseBoxDoTheSame)
{
    Abre();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(EsperaAte([this] { return !Janela().isVisible(); }, 2s));

    Abre();
    EXPECT_TRUE(Janela().close());
    EXPECT_FALSE(Janela().isVisible());
}

} // namespace
} // namespace kvr::teste
