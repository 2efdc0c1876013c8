// The "Editar" menu and the feature list's context menu through the window: their shortcuts from
// anywhere in it, a selected row dragged to its place, Duplicar's name dialog, the import preview (from
// the menu and from a file dropped on the window) and the export's file chooser.
#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>

#include "app/uImportacao.h"
#include "support/JanelaTeste.h"
#include "ui/EscolhaArquivo.h"

namespace kvr::teste {
namespace {

class EditMenu : public JanelaTeste {
protected:
    void SetUp() override
    {
        JanelaTeste::SetUp();
        ui::EscolhaArquivo::ModoRoteiro(true);
        ui::EscolhaArquivo::LimpaRoteiro();
    }
    void TearDown() override
    {
        ui::EscolhaArquivo::LimpaRoteiro();
        ui::EscolhaArquivo::ModoRoteiro(false);
        JanelaTeste::TearDown();
    }

    QAction* Acao(const char* nome) { return Controle<QAction>(nome); }
    fs::path Fora(const std::string& nomeUtf8, const std::string& bytes = {})
    {
        const fs::path pasta = Pasta().parent_path() / fs::u8path("Área de trabalho");
        fs::create_directories(pasta);
        if (!bytes.empty())
            EscreveArquivo(pasta / fs::u8path(nomeUtf8), bytes);
        return pasta / fs::u8path(nomeUtf8);
    }
    static QString Qt8(const fs::path& caminho) { return QString::fromStdString(caminho.u8string()); }

    // `acao` runs while the import preview that `abre` opens is on screen.
    void NaPrevia(const std::function<void()>& abre, const std::function<void(TfImportacao&)>& acao)
    {
        bool visto = false;
        ComDialogo(abre, [&](QWidget* dialogo) {
            auto* previa = qobject_cast<TfImportacao*>(dialogo);
            ASSERT_NE(previa, nullptr) << dialogo->objectName().toStdString();
            visto = true;
            acao(*previa);
        });
        EXPECT_TRUE(visto);
    }
    static QStringList Coluna(QTreeWidget* lista, int coluna)
    {
        QStringList textos;
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            textos << lista->topLevelItem(i)->text(coluna);
        return textos;
    }
};

TEST_F(EditMenu, AddedAfterTheDescribedCommandsWithShortcutsThatClashWithNone)
{
    Dicionario("AGUA", "PM,POSTE,0,\r\n");
    Abre();
    const QList<QAction*> barra = Janela().menuBar()->actions();
    ASSERT_EQ(barra.size(), 5);
    QMenu* editar = barra[4]->menu();
    ASSERT_NE(editar, nullptr);
    EXPECT_EQ(editar->objectName(), "Editar1");
    EXPECT_EQ(editar->title(), "E&ditar");

    const struct {
        const char* nome;
        const char* texto;
        QList<QKeySequence> atalhos;
    } esperados[] = {
        {"Desfazer1", "Desfazer", {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {"Refazer1", "Refazer", {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
        {"MoverAcima1", "Mover para cima", {QKeySequence(Qt::CTRL | Qt::Key_Up)}},
        {"MoverAbaixo1", "Mover para baixo", {QKeySequence(Qt::CTRL | Qt::Key_Down)}},
        {"Duplicar1", "Duplicar…", {QKeySequence(Qt::CTRL | Qt::Key_D)}},
        {"Importar1", "Importar…", {QKeySequence(Qt::CTRL | Qt::Key_I)}},
        {"Exportar1", "Exportar…", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
    };
    QList<QAction*> comandos;
    for (QAction* acao : editar->actions())
        if (!acao->isSeparator())
            comandos << acao;
    ASSERT_EQ(comandos.size(), 7);
    QList<QKeySequence> todos;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(comandos[i]->objectName(), esperados[i].nome);
        EXPECT_EQ(comandos[i]->text(), QString::fromUtf8(esperados[i].texto));
        EXPECT_EQ(comandos[i]->shortcuts(), esperados[i].atalhos) << esperados[i].nome;
        todos << comandos[i]->shortcuts();
    }
    // None of the described shortcuts, none twice, and the menu's letter is no button's or menu's.
    for (const QKeySequence& descrito : {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_E),
                                         QKeySequence(Qt::CTRL | Qt::Key_S)})
        EXPECT_FALSE(todos.contains(descrito)) << descrito.toString().toStdString();
    for (const QKeySequence& atalho : todos)
        EXPECT_EQ(todos.count(atalho), 1) << atalho.toString().toStdString();
    for (const char letra : {'I', 'E', 'A', 'S'})
        EXPECT_NE(QKeySequence::mnemonic(editar->title()), QKeySequence(Qt::ALT | (Qt::Key_A + (letra - 'A'))));

    // The list's context menu: the moves first, then the rest of Editar's commands.
    QMenu* contexto = Janela().MenuDaLista();
    ASSERT_NE(contexto, nullptr);
    QStringList textos;
    for (QAction* acao : contexto->actions())
        if (!acao->isSeparator())
            textos << acao->objectName();
    EXPECT_EQ(textos, (QStringList{"MoverAcima1", "MoverAbaixo1", "Desfazer1", "Refazer1", "Duplicar1", "Importar1",
                                   "Exportar1"}));
    EXPECT_EQ(Lista()->contextMenuPolicy(), Qt::CustomContextMenu);
}

// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z act on the dictionary wherever the focus is, the name editor too,
// and the menu names what they undo or redo.
TEST_F(EditMenu, UndoAndRedoFromAnywhereInTheWindow)
{
    Dicionario("AGUA", "PM,POSTE,90,\n");
    Abre();
    EXPECT_FALSE(Acao("Desfazer1")->isEnabled());
    Inclui("MURO");
    ASSERT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nPM,MURO,0,\r\n");
    EXPECT_TRUE(Acao("Desfazer1")->isEnabled());
    EXPECT_EQ(Acao("Desfazer1")->text(), "Desfazer: Incluir MURO");

    Nome()->setFocus();
    QTest::keyClick(Nome(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\n");
    EXPECT_EQ(Linhas(), QStringList{"pm POSTE 00:01:30 "});
    EXPECT_EQ(Acao("Refazer1")->text(), "Refazer: Incluir MURO");
    EXPECT_EQ(Nome()->text(), "MURO") << "the editor is left as it was";

    QTest::keyClick(Lista(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nPM,MURO,0,\r\n");
    QTest::keyClick(Min(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Min(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nPM,MURO,0,\r\n");
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();

    // Another program's change: refused and told, the file kept.
    Dicionario("AGUA", "LC,RIO,0,\r\n");
    QTest::keyClick(Lista(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Conteudo("AGUA"), "LC,RIO,0,\r\n");
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Erro);
    EXPECT_FALSE(Acao("Desfazer1")->isEnabled());
    EXPECT_EQ(Linhas(), QStringList{"lc RIO  "});
}

TEST_F(EditMenu, CtrlArrowsAndDraggingMoveTheSelectedRow)
{
    Dicionario("AGUA", "PM,A,1,\r\nLC,B,0,\r\nAC,C,0,\r\n");
    Abre();
    EXPECT_FALSE(Acao("MoverAcima1")->isEnabled());
    ClicaLinha(2);
    EXPECT_TRUE(Acao("MoverAcima1")->isEnabled());
    EXPECT_FALSE(Acao("MoverAbaixo1")->isEnabled());
    QTest::keyClick(Lista(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Conteudo("AGUA"), "PM,A,1,\r\nAC,C,0,\r\nLC,B,0,\r\n");
    EXPECT_EQ(LinhaSelecionada(), 1);
    EXPECT_EQ(Nome()->text(), "C");
    Nome()->setFocus();
    QTest::keyClick(Nome(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Conteudo("AGUA"), "PM,A,1,\r\nLC,B,0,\r\nAC,C,0,\r\n");
    EXPECT_EQ(LinhaSelecionada(), 2);

    // The selected row dragged onto the first: it goes there, one write, and stays selected.
    QListWidget* lista = Lista();
    const QPoint de = lista->visualItemRect(lista->item(2)).center();
    const QPoint para = lista->visualItemRect(lista->item(0)).center();
    QTest::mousePress(lista->viewport(), Qt::LeftButton, {}, de);
    QTest::mouseMove(lista->viewport(), (de + para) / 2);
    QTest::mouseMove(lista->viewport(), para);
    EXPECT_EQ(Nome()->text(), "C") << "the rows passed over are not loaded";
    QTest::mouseRelease(lista->viewport(), Qt::LeftButton, {}, para);
    EXPECT_EQ(Conteudo("AGUA"), "AC,C,0,\r\nPM,A,1,\r\nLC,B,0,\r\n");
    EXPECT_EQ(LinhaSelecionada(), 0);
    EXPECT_EQ(Nome()->text(), "C");

    // Dragging from a row that was not selected only moves the selection, as before.
    const QPoint outra = lista->visualItemRect(lista->item(1)).center();
    QTest::mousePress(lista->viewport(), Qt::LeftButton, {}, outra);
    QTest::mouseMove(lista->viewport(), lista->visualItemRect(lista->item(2)).center());
    QTest::mouseRelease(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(2)).center());
    EXPECT_EQ(Conteudo("AGUA"), "AC,C,0,\r\nPM,A,1,\r\nLC,B,0,\r\n");
    EXPECT_EQ(LinhaSelecionada(), 2);
    EXPECT_EQ(Nome()->text(), "B");
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
}

TEST_F(EditMenu, DuplicarAsksANameAsNovoDoesAndShowsTheCopy)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    ComDialogo([&] { QTest::keyClick(Lista(), Qt::Key_D, Qt::ControlModifier); },
               [&](QWidget* dialogo) {
                   EXPECT_EQ(dialogo->windowTitle(), "Duplicar AGUA");
                   auto* nome = dialogo->findChild<QLineEdit*>("Edit1");
                   QTest::keyClicks(nome, "agua");
                   QTest::mouseClick(dialogo->findChild<QPushButton*>("Button1"), Qt::LeftButton);
                   EXPECT_TRUE(dialogo->isVisible()) << "a name taken keeps the dialog open";
                   QTest::keyClicks(nome, "_2");
                   QTest::mouseClick(dialogo->findChild<QPushButton*>("Button1"), Qt::LeftButton);
                   EXPECT_FALSE(dialogo->isVisible());
               });
    EXPECT_EQ(Textos(), QStringList{"           Dicionário já cadastrado.           "});
    EXPECT_EQ(Conteudo("AGUA_2"), "PM,POSTE,90,\r\n");
    EXPECT_EQ(Janela().DicionarioMostrado(), "AGUA_2");
    EXPECT_EQ(Linhas(), QStringList{"pm POSTE 00:01:30 "});
}

TEST_F(EditMenu, TheImportPreviewWritesNothingUntilImportar)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    const fs::path csv = Fora("Feições de campo.csv",
                              "\xEF\xBB\xBFTipo;Nome;Tempo\r\nLC;rio doce;\r\nPM;POSTE;00:00:10\r\nAC;Łąka;\r\n");
    ui::EscolhaArquivo::ProximoArquivo(Qt8(csv));
    NaPrevia([&] { QTest::keyClick(Lista(), Qt::Key_I, Qt::ControlModifier); },
             [&](TfImportacao& d) {
                 EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Importar Feições de campo.csv"));
                 EXPECT_TRUE(d.LbArquivo->text().contains("UTF-8 com BOM"));
                 EXPECT_TRUE(d.RbCarregado->isChecked());
                 EXPECT_EQ(Coluna(d.ListaIncluidas, 0), QStringList{"2"});
                 EXPECT_EQ(Coluna(d.ListaIncluidas, 1), QStringList{"lc RIO_DOCE  "});
                 EXPECT_EQ(Coluna(d.ListaIncluidas, 2), QStringList{QString::fromUtf8("no arquivo: \"rio doce\"")});
                 EXPECT_EQ(Coluna(d.ListaRecusadas, 0), (QStringList{"3", "4"}));
                 EXPECT_TRUE(Coluna(d.ListaRecusadas, 1)[0].contains(QString::fromUtf8("AGUA já tem a feição POSTE")));
                 EXPECT_TRUE(Coluna(d.ListaRecusadas, 1)[1].contains("U+0141"));
                 EXPECT_EQ(Coluna(d.ListaRecusadas, 2)[1], QString::fromUtf8("AC;Łąka;"));
                 // As a new dictionary, POSTE comes too.
                 QTest::mouseClick(d.RbNovo, Qt::LeftButton);
                 EXPECT_EQ(d.EdNome->text(), QString::fromUtf8("FEICOES_"));
                 EXPECT_EQ(Coluna(d.ListaIncluidas, 0), (QStringList{"2", "3"}));
                 QTest::mouseClick(d.findChild<QPushButton*>("BotaoCancelar"), Qt::LeftButton);
             });
    EXPECT_EQ(ui::EscolhaArquivo::Titulos(), QStringList{"Importar"});
    EXPECT_EQ(NomesNaPasta(Pasta()), std::set<std::string>{"AGUA.TXT"});
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");

    ui::EscolhaArquivo::ProximoArquivo(Qt8(csv));
    NaPrevia([&] { QTest::keyClick(Nome(), Qt::Key_I, Qt::ControlModifier); },
             [&](TfImportacao& d) { QTest::mouseClick(d.BotaoImportar, Qt::LeftButton); });
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,RIO_DOCE,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm POSTE 00:01:30 ", "lc RIO_DOCE  "}));
    EXPECT_TRUE(Controle<QLabel>("LbSituacao")->text().startsWith(
        QString::fromUtf8("Importação de Feições de campo.csv para AGUA: 1 feição (")));
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();

    // A cancelled file chooser does nothing.
    QTest::keyClick(Lista(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,RIO_DOCE,0,\r\n");
}

TEST_F(EditMenu, AFileDroppedOnTheWindowIsImportedAsANewDictionary)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    const fs::path txt = Fora("Água.TXT", "LC,CERCA,0,\r\nPM,Poço,30,\r\n");
    // As a drag from a file manager arrives: entering the control, then the drop (Qt delivers a drop
    // only where the entering was accepted).
    auto solta = [&](QWidget* alvo, const fs::path& arquivo) {
        QMimeData dados;
        dados.setUrls({QUrl::fromLocalFile(Qt8(arquivo))});
        QDragEnterEvent entrada(QPoint(5, 5), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(alvo, &entrada);
        if (!entrada.isAccepted())
            return false;
        QDropEvent soltura(QPointF(5, 5), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(alvo, &soltura);
        return soltura.isAccepted();
    };
    // Onto the name editor: imported, not pasted as text. The preview opens once the drop has ended.
    EXPECT_TRUE(solta(Nome(), txt));
    NaPrevia([&] { QCoreApplication::processEvents(); },
             [&](TfImportacao& d) {
                 EXPECT_TRUE(d.LbArquivo->text().contains(QString::fromUtf8("arquivo de dicionário")));
                 QTest::mouseClick(d.RbNovo, Qt::LeftButton);
                 d.EdNome->clear();
                 QTest::keyClicks(d.EdNome, "campo");
                 QTest::mouseClick(d.BotaoImportar, Qt::LeftButton);
             });
    EXPECT_EQ(Nome()->text(), "");
    EXPECT_EQ(Conteudo("CAMPO"), "LC,CERCA,0,\r\nPM,POCO,30,\r\n");
    EXPECT_EQ(Janela().DicionarioMostrado(), "CAMPO");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
    // Anything else dropped is not taken.
    EXPECT_FALSE(solta(Lista(), Fora("foto.png", "x")));
}

TEST_F(EditMenu, ExportWritesTheKindChosenWhereChosen)
{
    Dicionario("AGUA", "PM,POSTE,90,\nLC,CERCA,0,\n");
    Abre();
    const fs::path csv = Fora("Água exportada.csv");
    ui::EscolhaArquivo::ProximoArquivo(Qt8(csv));
    QTest::keyClick(Lista(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ui::EscolhaArquivo::Titulos(), QStringList{"Exportar AGUA"});
    EXPECT_EQ(LeArquivo(csv), "\xEF\xBB\xBFTipo;Nome;Tempo\r\nPM;POSTE;00:01:30\r\nLC;CERCA;00:00:00\r\n");
    EXPECT_TRUE(Controle<QLabel>("LbSituacao")->text().startsWith(
        QString::fromUtf8("Dicionário AGUA exportado para Água exportada.csv (")));

    // A name without its extension takes the kind chosen: the dictionary file, byte for byte.
    ui::EscolhaArquivo::ProximoArquivo(Qt8(Fora("copia")), QString::fromUtf8("Arquivo de dicionário (*.TXT *.txt)"));
    QTest::keyClick(Nome(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(LeArquivo(Fora("copia.TXT")), "PM,POSTE,90,\nLC,CERCA,0,\n");
    // ... and a file already under that whole name is asked about (No keeps it).
    EscreveArquivo(Fora("copia.TXT"), "meu");
    const QString situacao = Controle<QLabel>("LbSituacao")->text();
    ui::EscolhaArquivo::ProximoArquivo(Qt8(Fora("copia")), QString::fromUtf8("Arquivo de dicionário (*.TXT *.txt)"));
    ui::Mensagens::ProximaResposta(ui::Resposta::Nao);
    QTest::keyClick(Nome(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(LeArquivo(Fora("copia.TXT")), "meu");
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("O arquivo copia.TXT já existe. Deseja substituí-lo?")});
    EXPECT_EQ(Controle<QLabel>("LbSituacao")->text(), situacao);
}

} // namespace
} // namespace kvr::teste
