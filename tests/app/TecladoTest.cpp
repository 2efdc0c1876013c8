// The window by keyboard alone: typing finds a row by its type or its name, Delete in the list asks as
// Excluir does, a time is stored as it was typed, Tab reaches the type group on its chosen item and the
// arrows choose in its order, and the status bar's port shows where Tab is.
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <functional>

#include "support/JanelaTeste.h"
#include "support/PortasFalsas.h"

namespace kvr::teste {
namespace {

using Keyboard = JanelaTeste;

const char* const Dic100 = "AGUA";

// 100 features, as a long dictionary has them: most alike, a few to be found.
std::string CemFeicoes()
{
    std::string linhas;
    for (int i = 0; i < 100; ++i) {
        const char* tipo = i % 3 == 0 ? "PM" : (i % 3 == 1 ? "LC" : "AC");
        std::string nome = "POSTE_" + std::to_string(i);
        if (i == 67)
            nome = "TORRE_67";
        if (i == 80)
            nome = "TORNEIRA";
        if (i == 90)
            nome = "rio_baixo"; // a small-letter name, as the handheld may send
        linhas += std::string(tipo) + "," + nome + ",0,\r\n";
    }
    return linhas;
}

TEST_F(Keyboard, TypingFindsARowByItsTypeOrItsName)
{
    Dicionario(Dic100, CemFeicoes());
    Abre();
    ASSERT_EQ(Linhas().size(), 100);
    struct Caso {
        const char* digitado; // typed at once; a blank in the list between cases ends the search
        int linha;            // the row found and loaded; -1: the selection stays
    } casos[] = {
        {"torre", 67},  // by the name alone
        {"lc t", 67},   // by the row's start, as before
        {"TORN", 80},   // any letter case
        {"RIO", 90},    // a name in small letters
        {"pm poste_9 ", 9}, // the blank ends the name: not POSTE_93
        {"poste_1", 10}, // from the row shown on: POSTE_10, past POSTE_9
        {"xyz", -1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.digitado);
        const int antes = LinhaSelecionada();
        Lista()->setFocus();
        QTest::keyClicks(Lista(), QString::fromLatin1(caso.digitado));
        const int esperada = caso.linha < 0 ? antes : caso.linha;
        EXPECT_EQ(LinhaSelecionada(), esperada);
        if (caso.linha >= 0) {
            // Found is clicked: the editor holds the row's feature, and Excluir acts on it.
            EXPECT_TRUE(Janela().Sessao().FeicaoSelecionada());
            EXPECT_TRUE(Lista()->item(caso.linha)->text().contains(Nome()->text()));
            EXPECT_TRUE(Lista()->visualItemRect(Lista()->item(caso.linha)).intersects(Lista()->viewport()->rect()));
        }
        QTest::qWait(QApplication::keyboardInputInterval() + 50); // the next case is a new search
    }
    // The same letter again goes on to the next row that starts with it.
    QTest::keyClicks(Lista(), QStringLiteral("tt"));
    EXPECT_EQ(LinhaSelecionada(), 80);
}

TEST_F(Keyboard, DeleteInTheListAsksAsExcluirDoes)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\nLC,CERCA,0,\r\nAC,LAGO,0,\r\n");
    Abre();
    // No row clicked: the same answer as Excluir, and nothing asked.
    Lista()->setFocus();
    QTest::keyClick(Lista(), Qt::Key_Delete);
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Primeiro selecione uma feição")});

    struct Caso {
        ui::Resposta resposta;
        const char* conteudo;
    } casos[] = {
        {ui::Resposta::Nao, "PM,POSTE,90,\r\nLC,CERCA,0,\r\nAC,LAGO,0,\r\n"},
        {ui::Resposta::Sim, "PM,POSTE,90,\r\nAC,LAGO,0,\r\n"},
    };
    for (const Caso& caso : casos) {
        EsqueceCaixas();
        ClicaLinha(1);
        ui::Mensagens::ProximaResposta(caso.resposta);
        QTest::keyClick(Lista(), Qt::Key_Delete);
        ASSERT_EQ(Caixas().size(), 1u);
        EXPECT_EQ(Caixas()[0].Titulo, QString::fromUtf8("Comfirmação"));
        EXPECT_EQ(Caixas()[0].Texto, QString::fromUtf8("Deseja excluir a feição"));
        EXPECT_EQ(Caixas()[0].Padrao, ui::Resposta::Nao);
        EXPECT_EQ(Conteudo("AGUA"), caso.conteudo);
    }
    // Delete in the name editor still deletes a letter, not the feature.
    Digita(Nome(), QStringLiteral("ABC"));
    EsqueceCaixas();
    QTest::keyClick(Nome(), Qt::Key_Home);
    QTest::keyClick(Nome(), Qt::Key_Delete);
    EXPECT_EQ(Nome()->text(), "BC");
    EXPECT_TRUE(Caixas().empty());
}

// What a person types into the time editors, key by key, and the seconds the file gets. Each sequence
// starts after a click on a point of 01:00:00 and a new name typed, the focus in Feição; "clica:X" clicks
// an editor, "tab", "shifttab", "bs" (Backspace) and "fim" (End) are keys, anything else is typed as it
// stands; Alt+I adds.
TEST_F(Keyboard, TheTimeTypedIsTheTimeStored)
{
    Dicionario("AGUA", "PM,PONTO,3600,\r\n");
    Abre();
    struct Caso {
        const char* teclas;
        int segundos;
    } casos[] = {
        {"clica:MskHor 0 tab 5 tab 3", 303},   // one digit after Tab is that number, not 50 or 30
        {"clica:MskHor 0 tab 7 tab 7", 427},   // not refused as 70
        {"clica:MskSeg 9 shifttab 4 shifttab 2", 2 * 3600 + 4 * 60 + 9},
        {"tab tab 2 tab 3 tab 4", 2 * 3600 + 3 * 60 + 4}, // from Feição through the type group
        {"clica:MskMin 5", 3600 + 5 * 60},     // a click selects the whole content too
        {"clica:MskMin 45", 3600 + 45 * 60},
        {"clica:MskMin bs 5", 3600 + 5 * 60},  // Backspace on the selection empties it
        {"clica:MskMin fim bs 5", 3600 + 5 * 60}, // Backspace after the last digit: "0" then "5"
        {"clica:MskSeg fim bs bs 7", 3600 + 7},
        {"clica:MskHor bs", 0},                // an emptied part is no time
    };
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.teclas);
        const std::string nome = "N" + std::to_string(++n);
        ClicaLinha(0);
        Digita(Nome(), QString::fromStdString(nome));
        for (const QString& passo : QString::fromLatin1(caso.teclas).split(QLatin1Char(' '))) {
            QWidget* foco = QApplication::focusWidget();
            ASSERT_NE(foco, nullptr);
            if (passo.startsWith(QLatin1String("clica:")))
                Clica(Controle<QWidget>(passo.mid(6).toLatin1().constData()));
            else if (passo == QLatin1String("tab"))
                QTest::keyClick(foco, Qt::Key_Tab);
            else if (passo == QLatin1String("shifttab"))
                QTest::keyClick(foco, Qt::Key_Backtab, Qt::ShiftModifier);
            else if (passo == QLatin1String("bs"))
                QTest::keyClick(foco, Qt::Key_Backspace);
            else if (passo == QLatin1String("fim"))
                QTest::keyClick(foco, Qt::Key_End);
            else
                QTest::keyClicks(foco, passo);
        }
        const std::string linha = "PM," + nome + "," + std::to_string(caso.segundos) + ",\r\n";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
        EXPECT_TRUE(EsperaAte([&] { return Conteudo("AGUA").find(linha) != std::string::npos; }, 2s))
            << Conteudo("AGUA");
        EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
        EsqueceCaixas();
    }
}

TEST_F(Keyboard, TabReachesTheTypeGroupOnItsChosenItem)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\nAC,LAGO,0,\r\n");
    Abre();
    auto* grupo = Controle<QWidget>("RadioGroup1");
    const QList<QRadioButton*> itens = grupo->findChildren<QRadioButton*>();
    ASSERT_EQ(itens.size(), 3);
    struct Caso {
        int linha; // the row clicked first: its type is the chosen item
        int item;
    } casos[] = {{1, 2}, {0, 0}, {1, 2}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.linha);
        ClicaLinha(caso.linha);
        ASSERT_TRUE(itens[caso.item]->isChecked());
        Nome()->setFocus();
        QTest::keyClick(Nome(), Qt::Key_Tab);
        EXPECT_TRUE(itens[caso.item]->hasFocus());
        // Shift+Tab from the hours comes back to it as well.
        if (caso.item == 0) {
            QTest::keyClick(itens[0], Qt::Key_Tab);
            ASSERT_EQ(Foco(), "MskHor");
            QTest::keyClick(Hor(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_TRUE(itens[0]->hasFocus());
        }
    }
    // From AC, Down chooses PM, and the time shows as a click would show it; the file gets that type.
    ClicaLinha(1);
    Nome()->setFocus();
    QTest::keyClick(Nome(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(itens[0]->isChecked());
    EXPECT_TRUE(itens[0]->hasFocus());
    EXPECT_TRUE(Hor()->isVisible());
    Digita(Nome(), QStringLiteral("BOIA"));
    ClicaBotao("Button1");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nAC,LAGO,0,\r\nPM,BOIA,0,\r\n");
}

// After Incluir or Alterar the name editor has the focus, its name selected: the next name is typed
// straight over it. The new row stays highlighted.
TEST_F(Keyboard, AfterAnAddOrAChangeTheNextNameIsTypedAtOnce)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    struct Caso {
        const char* descricao;
        std::function<void()> faz;
        const char* conteudo;
        int linha;
    } casos[] = {
        {"Incluir clicked", [&] { Digita(Nome(), QStringLiteral("CERCA")); ClicaBotao("Button1"); },
         "PM,POSTE,90,\r\nPM,CERCA,0,\r\n", 1},
        {"Alt+I", [&] {
             Digita(Nome(), QStringLiteral("LAGO"));
             QTest::keyClick(Nome(), Qt::Key_I, Qt::AltModifier);
             EsperaAte([&] { return Conteudo("AGUA").find("LAGO") != std::string::npos; }, 2s);
         }, "PM,POSTE,90,\r\nPM,CERCA,0,\r\nPM,LAGO,0,\r\n", 2},
        {"Alterar clicked", [&] { ClicaLinha(0); Digita(Nome(), QStringLiteral("MARCO")); ClicaBotao("Button2"); },
         "PM,MARCO,90,\r\nPM,CERCA,0,\r\nPM,LAGO,0,\r\n", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        caso.faz();
        EXPECT_EQ(Conteudo("AGUA"), caso.conteudo);
        EXPECT_EQ(Foco(), "Edit1");
        EXPECT_EQ(LinhaSelecionada(), caso.linha);
        EXPECT_EQ(Nome()->selectedText(), Nome()->text());
    }
    QTest::keyClicks(Nome(), QStringLiteral("PONTE"));
    EXPECT_EQ(Nome()->text(), "PONTE");
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
}

TEST_F(Keyboard, TheArrowsWalkTheTypeGroupInItsOrder)
{
    Abre();
    auto* grupo = Controle<QWidget>("RadioGroup1");
    const QList<QRadioButton*> itens = grupo->findChildren<QRadioButton*>();
    ASSERT_EQ(itens.size(), 3);
    struct Caso {
        int de;
        Qt::Key tecla;
        int para;
    } casos[] = {
        {0, Qt::Key_Down, 1}, {1, Qt::Key_Down, 2}, {2, Qt::Key_Down, 0}, // LC to AC, across the columns
        {1, Qt::Key_Right, 2}, {0, Qt::Key_Up, 2}, {2, Qt::Key_Up, 1}, {2, Qt::Key_Left, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.de) + " -> " + std::to_string(caso.para));
        Clica(itens[caso.de]);
        ASSERT_TRUE(itens[caso.de]->isChecked());
        QTest::keyClick(itens[caso.de], caso.tecla);
        EXPECT_TRUE(itens[caso.para]->hasFocus());
        EXPECT_TRUE(itens[caso.para]->isChecked());
        // The type's click event ran: the time shows for a point only.
        EXPECT_EQ(Hor()->isVisible(), caso.para == 0);
    }
}

TEST_F(Keyboard, TabToThePortShowsAFocusMark)
{
    RelogioFalso relogio;
    PortaFalsaComMotivo porta{relogio};
    FontePortasFalsa fonte;
    Abre({&porta, &relogio, &fonte});
    auto* botao = Controle<QPushButton>("BotaoPorta");
    Combo()->setFocus(Qt::TabFocusReason);
    const QImage semFoco = botao->grab().toImage();
    QTest::keyClick(Combo(), Qt::Key_Tab);
    ASSERT_TRUE(botao->hasFocus());
    const QImage comFoco = botao->grab().toImage();
    EXPECT_NE(comFoco, semFoco);
    QTest::keyClick(botao, Qt::Key_Backtab);
    EXPECT_FALSE(botao->hasFocus());
    EXPECT_EQ(botao->grab().toImage(), semFoco);
}

} // namespace
} // namespace kvr::teste
