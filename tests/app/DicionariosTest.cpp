// The dictionary commands: Novo with its name dialog, Excluir, and choosing in the drop-down.
#include <QDialog>
#include <QStandardItemModel>

#include "support/FalhasArquivo.h"
#include "support/JanelaTeste.h"
#include "store/Anteriores.h"

namespace kvr::teste {
namespace {

using Dictionaries = JanelaTeste;

// Opens the name dialog with Ctrl+N, types `nome` and presses Salvar (or Canelar); what the dialog
// shows afterwards goes to `depois`.
void NoDialogo(Dictionaries& t, const QString& nome, const char* botao,
               const std::function<void(QWidget*)>& depois = nullptr)
{
    t.ComDialogo([&] { QTest::keyClick(t.Lista(), Qt::Key_N, Qt::ControlModifier); },
                 [&](QWidget* dialogo) {
                     auto* editor = dialogo->findChild<QLineEdit*>("Edit1");
                     ASSERT_NE(editor, nullptr);
                     EXPECT_TRUE(editor->text().isEmpty());
                     EXPECT_EQ(dialogo->focusWidget(), editor);
                     QTest::keyClicks(editor, nome);
                     QTest::mouseClick(dialogo->findChild<QPushButton*>(botao), Qt::LeftButton);
                     if (depois)
                         depois(dialogo);
                 });
}

TEST_F(Dictionaries, TheNameDialogLooksAsDesigned)
{
    Abre();
    ComDialogo([&] { QTest::keyClick(Lista(), Qt::Key_N, Qt::ControlModifier); },
               [&](QWidget* dialogo) {
                   EXPECT_EQ(dialogo->windowTitle(), QString::fromUtf8("Dicionário"));
                   // The form's 182 × 93, wider only where the font needs room for the label.
                   EXPECT_EQ(dialogo->height(), 93);
                   EXPECT_GE(dialogo->width(), 182);
                   EXPECT_EQ(dialogo->minimumSize(), dialogo->maximumSize());
                   EXPECT_TRUE(dialogo->isModal());
                   EXPECT_EQ(dialogo->findChild<QLabel*>("Label1")->text(), "Digite o nome para o arquivo:");
                   EXPECT_EQ(dialogo->findChild<QPushButton*>("Button1")->text(), "Salvar");
                   EXPECT_EQ(dialogo->findChild<QPushButton*>("Button2")->text(), "Canelar");
                   auto* editor = dialogo->findChild<QLineEdit*>("Edit1");
                   QTest::keyClicks(editor, "ABCDEFGHIJ");
                   EXPECT_EQ(editor->text(), "ABCDEFGH");
                   // Neither button is drawn as the default one.
                   EXPECT_FALSE(dialogo->findChild<QPushButton*>("Button1")->isDefault());
                   EXPECT_FALSE(dialogo->findChild<QPushButton*>("Button2")->isDefault());
                   QTest::mouseClick(dialogo->findChild<QPushButton*>("Button2"), Qt::LeftButton);
               });
    EXPECT_FALSE(fs::exists(Arquivo("ABCDEFGH")));
}

// Neither button is the name dialog's default or cancel button: Enter and Esc press neither, and only a
// click saves or cancels.
TEST_F(Dictionaries, EnterAndEscPressNeitherButtonOfTheNameDialog)
{
    struct Caso {
        const char* descricao;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificador;
    } casos[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier},
        {"Esc", Qt::Key_Escape, Qt::NoModifier},
    };
    Abre();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        EsqueceCaixas();
        bool aberto = false;
        ComDialogo([&] { QTest::keyClick(Lista(), Qt::Key_N, Qt::ControlModifier); },
                   [&](QWidget* dialogo) {
                       auto* editor = dialogo->findChild<QLineEdit*>("Edit1");
                       QTest::keyClicks(editor, "rio");
                       QTest::keyClick(editor, caso.tecla, caso.modificador);
                       aberto = dialogo->isVisible();
                   });
        EXPECT_TRUE(aberto);
        EXPECT_FALSE(fs::exists(Arquivo("RIO")));
        EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    }
    EXPECT_TRUE(Itens().isEmpty());
}

struct CasoNomeRecusado {
    const char* descricao;
    const char* digitado;
    const char* mensagem;
    const char* editorDepois; // the name rule's result stays in the editor
};

TEST_F(Dictionaries, RefusedNamesLeaveTheDialogOpenAndMakeNoFile)
{
    const QString margem(11, ' ');
    const CasoNomeRecusado casos[] = {
        {"empty", "", "Campo nome vazio.", ""},
        {"blank", "    ", "Campo nome vazio.", ""},
        {"punctuation only", "!!-.", "Campo nome vazio.", ""},
        {"exists", "agua", "Dicionário já cadastrado.", "AGUA"},
        {"exists in small letters on disk", "rios", "Dicionário já cadastrado.", "RIOS"},
    };
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Dicionario("rios");
    EscreveArquivo(Pasta() / "rios.TXT", "LC,RIO,0,\r\n");
    Abre();
    for (const CasoNomeRecusado& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        EsqueceCaixas();
        NoDialogo(*this, QString::fromUtf8(caso.digitado), "Button1", [&](QWidget* dialogo) {
            EXPECT_TRUE(dialogo->isVisible());
            EXPECT_EQ(dialogo->findChild<QLineEdit*>("Edit1")->text(), caso.editorDepois);
            EXPECT_EQ(dialogo->focusWidget()->objectName(), "Edit1");
        });
        EXPECT_EQ(Caixas().size(), 1u);
        if (Caixas().size() != 1)
            continue;
        EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Simples);
        EXPECT_EQ(Caixas()[0].Titulo, "KVR - Desktop");
        EXPECT_EQ(Caixas()[0].Icone, QMessageBox::NoIcon);
        EXPECT_EQ(Caixas()[0].Texto, margem + QString::fromUtf8(caso.mensagem) + margem);
    }
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
    EXPECT_EQ(LeArquivo(Pasta() / "rios.TXT"), "LC,RIO,0,\r\n");
    EXPECT_FALSE(fs::exists(Pasta() / ".TXT"));
    EXPECT_EQ(std::distance(fs::directory_iterator(Pasta()), fs::directory_iterator()), 2);
}

TEST_F(Dictionaries, SalvarCreatesSelectsAndPreparesTheEditor)
{
    Dicionario("RIOS", "LC,RIO,0,\r\n");
    Abre();
    Digita(Nome(), "ALGO");
    Tempo("01", "02", "03");
    NoDialogo(*this, " ab c", "Button1", [](QWidget* dialogo) { EXPECT_FALSE(dialogo->isVisible()); });
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_TRUE(fs::exists(Arquivo("AB_C")));
    EXPECT_EQ(Conteudo("AB_C"), "");
    EXPECT_EQ(Itens(), (QStringList{"AB_C", "RIOS"}));
    EXPECT_EQ(Combo()->currentText(), "AB_C");
    EXPECT_TRUE(Linhas().isEmpty());
    EXPECT_EQ(Total(), QString::fromUtf8("Total de feições...: 0"));
    EXPECT_EQ(Nome()->text(), "");
    for (QLineEdit* editor : {Hor(), Min(), Seg()})
        EXPECT_EQ(editor->text(), "00");
    EXPECT_EQ(Foco(), "Edit1");
    // Typing goes straight into the main window's name editor, and the first add lands in the new file.
    QTest::keyClicks(QApplication::focusWidget(), "POSTE");
    ClicaBotao("Button1");
    EXPECT_EQ(Conteudo("AB_C"), "PM,POSTE,0,\r\n");
    EXPECT_EQ(Conteudo("RIOS"), "LC,RIO,0,\r\n");
}

TEST_F(Dictionaries, CanelarAndTheCloseBoxCreateNothing)
{
    Dicionario("RIOS", "LC,RIO,0,\r\n");
    Abre();
    NoDialogo(*this, "NOVO", "Button2", [](QWidget* dialogo) { EXPECT_FALSE(dialogo->isVisible()); });
    ComDialogo([&] { QTest::keyClick(Lista(), Qt::Key_N, Qt::ControlModifier); },
               [](QWidget* dialogo) {
                   QTest::keyClicks(dialogo->findChild<QLineEdit*>("Edit1"), "NOVO");
                   dialogo->close();
               });
    EXPECT_FALSE(fs::exists(Arquivo("NOVO")));
    EXPECT_EQ(Itens(), QStringList{"RIOS"});
    EXPECT_EQ(Linhas(), QStringList{"lc RIO  "});
    EXPECT_TRUE(Caixas().empty());
}

TEST_F(Dictionaries, AThirtySecondDictionaryIsRefused)
{
    for (int i = 0; i < 31; ++i)
        Dicionario("D" + std::to_string(100 + i));
    Abre();
    NoDialogo(*this, "NOVO", "Button1", [](QWidget* dialogo) { EXPECT_TRUE(dialogo->isVisible()); });
    const QString margem(11, ' ');
    EXPECT_EQ(Textos(), QStringList{margem + QString::fromUtf8("Já existem 31 dicionários cadastrados.") + margem});
    EXPECT_FALSE(fs::exists(Arquivo("NOVO")));
    EXPECT_EQ(Itens().size(), 31);
    EXPECT_EQ(Combo()->currentText(), "D100");
}

TEST_F(Dictionaries, ExcluirAsksAndDeletesTheFileOnlyOnYes)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Dicionario("RIOS", "LC,RIO,0,\r\n");
    Abre();
    Digita(Nome(), "ALGO");

    ui::Mensagens::ProximaResposta(ui::Resposta::Nao);
    QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Pergunta);
    EXPECT_EQ(Caixas()[0].Titulo, QString::fromUtf8("Confirmação"));
    EXPECT_EQ(Caixas()[0].Icone, QMessageBox::Question);
    EXPECT_EQ(Caixas()[0].Texto, QString::fromUtf8("O Dicionário será excluído, deseja continuar?"));
    EXPECT_EQ(Caixas()[0].Padrao, ui::Resposta::Nao); // Enter alone deletes nothing
    EXPECT_TRUE(fs::exists(Arquivo("AGUA")));
    EXPECT_EQ(Combo()->currentText(), "AGUA");
    EXPECT_EQ(Linhas().size(), 1);

    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    const std::string conteudoAgua = Conteudo("AGUA");
    QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(fs::exists(Arquivo("AGUA")));
    EXPECT_TRUE(fs::exists(Arquivo("RIOS")));
    // The file went into the folder of copies, whole.
    const std::vector<fs::path> copias = Anteriores(Pasta(), "AGUA");
    ASSERT_EQ(copias.size(), 1u);
    EXPECT_EQ(LeArquivo(copias[0]), conteudoAgua);
    EXPECT_EQ(Itens(), QStringList{"RIOS"});
    EXPECT_EQ(Combo()->currentIndex(), -1);
    EXPECT_TRUE(Linhas().isEmpty());
    EXPECT_EQ(Total(), QString::fromUtf8("Total de feições...: 0"));
    EXPECT_FALSE((Janela().Sessao().EntradaCarregada() >= 0));
    EXPECT_FALSE(Janela().Sessao().FeicaoSelecionada());
    EXPECT_EQ(Nome()->text(), "ALGO"); // the editor keeps its contents

    // With nothing selected the question still comes; Yes deletes no file.
    EsqueceCaixas();
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Caixas().size(), 1u);
    EXPECT_TRUE(fs::exists(Arquivo("RIOS")));
    EXPECT_EQ(Itens(), QStringList{"RIOS"});
    EXPECT_TRUE(Linhas().isEmpty());
}

TEST_F(Dictionaries, AFileThatCannotBeDeletedIsReported)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    // The file cannot be removed (another program holds it, say).
    FalhasArquivo falhas;
    falhas.Falha(OperacaoArquivo::Remover, "AGUA.TXT", EPERM);
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(Caixas().size(), 2u);
    EXPECT_EQ(Caixas()[1].Tipo, ui::TipoCaixa::Erro);
    EXPECT_EQ(Caixas()[1].Titulo, "KVR - Desktop");
    EXPECT_EQ(Caixas()[1].Texto, QString::fromUtf8("O dicionário AGUA não foi excluído: File access denied."));
    EXPECT_TRUE(Caixas()[1].Texto.endsWith('.'));
    EXPECT_TRUE(fs::exists(Arquivo("AGUA")));
    EXPECT_EQ(Combo()->currentText(), "AGUA");
    EXPECT_EQ(Linhas().size(), 1);
}

// A file whose name begins with "*" is in the catalogue but never in the drop-down: the drop-down's rows
// are then not the catalogue's entries, and every command still acts on the dictionary shown.
TEST_F(Dictionaries, AHiddenStarFileNeverShiftsWhatTheCommandsActOn)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows allows no \"*\" in a file name";
#endif
    Dicionario("*OCULTO", "PM,X,1,\r\n");
    Dicionario("AGUA", "PM,POSTE,1,\r\n");
    Dicionario("RIOS", "LC,RIO,0,\r\n");
    Abre();
    ASSERT_EQ(Itens(), (QStringList{"AGUA", "RIOS"}));
    Combo()->setCurrentIndex(1);
    emit Combo()->activated(1);
    EXPECT_EQ(Combo()->currentText(), "RIOS");
    EXPECT_EQ(Linhas(), QStringList{"lc RIO  "});
    Inclui("NOVA");
    EXPECT_EQ(Conteudo("RIOS"), "LC,RIO,0,\r\nPM,NOVA,0,\r\n");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,1,\r\n");
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(fs::exists(Arquivo("RIOS")));
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,1,\r\n");
    EXPECT_EQ(Conteudo("*OCULTO"), "PM,X,1,\r\n");
    EXPECT_EQ(Itens(), QStringList{"AGUA"});
}

TEST_F(Dictionaries, ChoosingAnotherDictionaryKeepsTheEditor)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Dicionario("RIOS", "LC,RIO,0,\r\nAC,LAGO,0,\r\n");
    Abre();
    EscolheTipo(2);
    Digita(Nome(), "NOVO");
    Tempo("01", "02", "03");
    ClicaLinha(0);
    Digita(Nome(), "NOVO");

    Combo()->setFocus();
    QTest::keyClick(Combo(), Qt::Key_Down);
    EXPECT_EQ(Combo()->currentText(), "RIOS");
    EXPECT_EQ(Linhas(), (QStringList{"lc RIO  ", "ac LAGO  "}));
    EXPECT_EQ(Total(), QString::fromUtf8("Total de feições...: 2"));
    EXPECT_FALSE(Janela().Sessao().FeicaoSelecionada());
    EXPECT_EQ(Nome()->text(), "NOVO");
    EXPECT_EQ(Hor()->text(), "00");
    EXPECT_EQ(Min()->text(), "01");
    EXPECT_EQ(Seg()->text(), "30");

    ClicaBotao("Button1");
    EXPECT_EQ(Conteudo("RIOS"), "LC,RIO,0,\r\nAC,LAGO,0,\r\nPM,NOVO,90,\r\n");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
}

// A dictionary that cannot be read whole is listed as far as it was read, and not written over.
TEST_F(Dictionaries, AnUnreadableDictionaryIsReportedAndProtected)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Dicionario("RIOS", "LC,RIO,0,\r\nPM,FONTE,abc,\r\nAC,LAGO,0,\r\n");
    Abre();
    Combo()->setFocus();
    QTest::keyClick(Combo(), Qt::Key_Down);
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Erro);
    EXPECT_EQ(Caixas()[0].Texto, "'abc' is not a valid integer value.");
    // The failing line's type and name were read before its time.
    EXPECT_EQ(Linhas(), (QStringList{"lc RIO  ", "pm FONTE  "}));

    EsqueceCaixas();
    Inclui("NOVO");
    // It says which line keeps the dictionary read-only, and why.
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Este dicionário não foi lido por inteiro e não pode ser alterado\n"
                                                      "(linha 2: o tempo \"abc\" não é um número)")});
    EXPECT_EQ(Conteudo("RIOS"), "LC,RIO,0,\r\nPM,FONTE,abc,\r\nAC,LAGO,0,\r\n");

    // Back to a sound dictionary, editing works again.
    EsqueceCaixas();
    QTest::keyClick(Combo(), Qt::Key_Up);
    Inclui("NOVO");
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nPM,NOVO,0,\r\n");
}

// A file far larger than any dictionary is listed, marked and never read; it hides nothing and stops
// nothing, and no error is raised for it.
TEST_F(Dictionaries, AFileTooLargeIsListedMarkedAndNeverRead)
{
    Dicionario("AAA_GRANDE", std::string(2 * 1024 * 1024, 'x'));
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    EXPECT_EQ(Itens(), (QStringList{"AAA_GRANDE", "AGUA"}));
    auto* modelo = qobject_cast<QStandardItemModel*>(Combo()->model());
    ASSERT_NE(modelo, nullptr);
    EXPECT_FALSE(modelo->item(0)->isEnabled());
    EXPECT_TRUE(modelo->item(0)->toolTip().contains("grande demais")) << modelo->item(0)->toolTip().toStdString();
    EXPECT_EQ(Combo()->currentText(), "AGUA"); // the first dictionary that can be opened
    EXPECT_EQ(Linhas(), QStringList{"pm POSTE 00:01:30 "});
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
}

} // namespace
} // namespace kvr::teste
