// No command touches a dictionary the user did not choose, whatever failed before: every view stays
// tied to the files. File failures come through the store's seam (CI runs as root), the handheld
// through a fake port.
#include <QStandardItemModel>
#include <set>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <functional>

#include "support/JanelaTeste.h"
#include "app/TravaPastaDic.h"
#include "store/AcessoArquivo.h"
#include "support/FalhasArquivo.h"
#include "support/Falsos.h"

namespace kvr::teste {
namespace {

const QString Ilegiveis = QString::fromUtf8("Não foi possível ler estes dicionários");
const QString PrimeiroSelecione = QString::fromUtf8("Primeiro selecione um dicionário");
const QString MudouDepoisDeLido = QString::fromUtf8("mudou depois de lido");

class DataSafety : public JanelaTeste {
public:
    std::set<std::string> NomesNaPasta()
    {
        std::set<std::string> nomes;
        for (const auto& entrada : fs::directory_iterator(Pasta()))
            if (entrada.is_regular_file() || entrada.is_symlink())
                nomes.insert(entrada.path().filename().u8string());
        return nomes;
    }
    bool ItemHabilitado(int item)
    {
        auto* modelo = qobject_cast<QStandardItemModel*>(Combo()->model());
        return modelo && modelo->item(item)->isEnabled();
    }
    // The user picks an item of the drop-down.
    void Escolhe(int item)
    {
        Combo()->setCurrentIndex(item);
        emit Combo()->activated(item);
    }
    void RespondeSim() { ui::Mensagens::ProximaResposta(ui::Resposta::Sim); }
    void ExcluiDicionario()
    {
        RespondeSim();
        QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    }
    void ExcluiFeicao(int linha)
    {
        ClicaLinha(linha);
        RespondeSim();
        ClicaBotao("Button3");
    }
    int CaixasCom(const QString& trecho)
    {
        int n = 0;
        for (const QString& texto : Textos())
            n += texto.contains(trecho);
        return n;
    }
};

// An unreadable dictionary made the catalogue refill stop part way while the drop-down kept its old
// entries: a delete then acted on the dictionary that had moved into the selected slot.
TEST_F(DataSafety, AnUnreadableDictionaryDoesNotTurnTheCommandsToAnother)
{
    Dicionario("A1", "PM,UM,1,\r\n");
    Dicionario("B2", "PM,DOIS,2,\r\n");
    Dicionario("C3", "PM,TRES,3,\r\n");
    FalhasArquivo falhas;
    falhas.Falha(OperacaoArquivo::Abrir, "C3.TXT");
    Abre();

    // Every dictionary is listed; the unreadable one greyed, named once, never opened.
    EXPECT_EQ(Itens(), (QStringList{"A1", "B2", "C3"}));
    EXPECT_TRUE(ItemHabilitado(0));
    EXPECT_FALSE(ItemHabilitado(2));
    EXPECT_EQ(CaixasCom(Ilegiveis), 1);
    EXPECT_TRUE(Textos().join('|').contains("C3.TXT: Cannot open file"));
    EXPECT_EQ(Combo()->currentText(), "A1");
    EsqueceCaixas();

    ExcluiDicionario();
    EXPECT_EQ(NomesNaPasta(), (std::set<std::string>{"B2.TXT", "C3.TXT"}));
    EXPECT_EQ(Itens(), (QStringList{"B2", "C3"}));
    EXPECT_EQ(Combo()->currentIndex(), -1);
    EXPECT_TRUE(Linhas().isEmpty());
    EXPECT_EQ(CaixasCom(Ilegiveis), 0); // told once, not at every refill

    // Nothing is selected, so nothing is written or deleted.
    EsqueceCaixas();
    Inclui("NOVA");
    EXPECT_EQ(Textos(), QStringList{PrimeiroSelecione});
    ExcluiDicionario();
    EXPECT_EQ(Conteudo("B2"), "PM,DOIS,2,\r\n");
    EXPECT_EQ(NomesNaPasta(), (std::set<std::string>{"B2.TXT", "C3.TXT"}));
}

TEST_F(DataSafety, DeletingAFeatureWhileAnotherDictionaryIsUnreadableCreatesNoStarTxt)
{
    Dicionario("A1", "PM,UM,1,\r\nLC,OUTRA,0,\r\n");
    Dicionario("C3", "PM,TRES,3,\r\n");
    FalhasArquivo falhas;
    falhas.Falha(OperacaoArquivo::Abrir, "C3.TXT");
    Abre();
    ExcluiFeicao(0);
    Inclui("NOVA");
    EXPECT_EQ(NomesNaPasta(), (std::set<std::string>{"A1.TXT", "C3.TXT"}));
    EXPECT_EQ(Conteudo("A1"), "LC,OUTRA,0,\r\nPM,NOVA,0,\r\n");
    EXPECT_EQ(Combo()->currentText(), "A1");
}

// A refill that fails as a whole (the folder cannot be listed) leaves nothing selected that could be
// the wrong dictionary, and says so.
TEST_F(DataSafety, AFailedRefillLeavesNothingSelectedThatMayHaveMoved)
{
    Dicionario("A1", "PM,UM,1,\r\n");
    Dicionario("B2", "PM,DOIS,2,\r\n");
    Abre();
    ASSERT_EQ(Combo()->currentText(), "A1");
    FalhasArquivo falhas;
    falhas.Falha(OperacaoArquivo::Listar, "Dic");
    ExcluiDicionario();
    EXPECT_EQ(Caixas().back().Tipo, ui::TipoCaixa::Erro);
    EXPECT_EQ(Combo()->count(), 0);
    EXPECT_TRUE(Linhas().isEmpty());
    EsqueceCaixas();
    Inclui("NOVA");
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Primeiro cadastre um dicionário")});
    EXPECT_EQ(Conteudo("B2"), "PM,DOIS,2,\r\n");

    // The name dialog's refresh after Salvar runs the same way.
    falhas.Limpa();
    falhas.Falha(OperacaoArquivo::Abrir, "B2.TXT");
    ComDialogo([&] { QTest::keyClick(Lista(), Qt::Key_N, Qt::ControlModifier); },
               [&](QWidget* dialogo) {
                   QTest::keyClicks(dialogo->findChild<QLineEdit*>("Edit1"), "NOVO");
                   QTest::mouseClick(dialogo->findChild<QPushButton*>("Button1"), Qt::LeftButton);
               });
    EXPECT_EQ(Itens(), (QStringList{"B2", "NOVO"}));
    EXPECT_EQ(Combo()->currentText(), "NOVO");
    Inclui("PRIMEIRA");
    EXPECT_EQ(Conteudo("NOVO"), "PM,PRIMEIRA,0,\r\n");
    EXPECT_EQ(Conteudo("B2"), "PM,DOIS,2,\r\n");

    // And when its refill fails as a whole (the dialog's own count of the folder is the first listing),
    // nothing is left selected that moved.
    falhas.Limpa();
    falhas.Falha(OperacaoArquivo::Listar, "Dic", EACCES, 2);
    ComDialogo([&] { QTest::keyClick(Lista(), Qt::Key_N, Qt::ControlModifier); },
               [&](QWidget* dialogo) {
                   QTest::keyClicks(dialogo->findChild<QLineEdit*>("Edit1"), "OUTRO");
                   QTest::mouseClick(dialogo->findChild<QPushButton*>("Button1"), Qt::LeftButton);
                   EXPECT_FALSE(dialogo->isVisible()); // the file was made: the dialog closes
               });
    falhas.Limpa();
    EXPECT_EQ(Combo()->currentIndex(), -1);
    EXPECT_TRUE(Linhas().isEmpty());
    EsqueceCaixas();
    RespondeSim();
    QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(NomesNaPasta(), (std::set<std::string>{"B2.TXT", "NOVO.TXT", "OUTRO.TXT"}));
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("O Dicionário será excluído, deseja continuar?")});
}

// A press on one row and a release on another highlighted the second while the editor still showed
// the first; Excluir then deleted the one the user had not confirmed.
TEST_F(DataSafety, DraggingInTheListLoadsTheRowLeftHighlighted)
{
    Dicionario("A1", "PM,PRIMEIRA,1,\r\nLC,SEGUNDA,0,\r\nAC,TERCEIRA,0,\r\n");
    Abre();
    QListWidget* lista = Lista();
    const QPoint linha0 = lista->visualItemRect(lista->item(0)).center();
    const QPoint linha1 = lista->visualItemRect(lista->item(1)).center();
    QTest::mousePress(lista->viewport(), Qt::LeftButton, {}, linha0);
    QTest::mouseMove(lista->viewport(), linha1);
    QTest::mouseRelease(lista->viewport(), Qt::LeftButton, {}, linha1);
    ASSERT_EQ(LinhaSelecionada(), 1);
    EXPECT_EQ(Nome()->text(), "SEGUNDA");

    // The keyboard loads too.
    QTest::keyClick(lista, Qt::Key_Down);
    ASSERT_EQ(LinhaSelecionada(), 2);
    EXPECT_EQ(Nome()->text(), "TERCEIRA");
    QTest::keyClick(lista, Qt::Key_Up);
    EXPECT_EQ(Nome()->text(), "SEGUNDA");

    RespondeSim();
    ClicaBotao("Button3");
    EXPECT_EQ(Conteudo("A1"), "PM,PRIMEIRA,1,\r\nAC,TERCEIRA,0,\r\n");
}

// Once the user changes what the editor shows, it no longer shows the clicked row: Excluir deleted a
// feature the editor no longer showed (found by the model walk).
class EditedEditor : public DataSafety, public ::testing::WithParamInterface<const char*> {};

TEST_P(EditedEditor, IsNoLongerTheRowToDelete)
{
    const std::string conteudo = "PM,PRIMEIRA,1,\r\nLC,SEGUNDA,0,\r\n";
    Dicionario("A1", conteudo);
    Abre();
    ClicaLinha(0);
    ASSERT_EQ(Nome()->text(), "PRIMEIRA");
    const std::string mudanca = GetParam();
    if (mudanca == "name")
        Digita(Nome(), "OUTRA");
    else if (mudanca == "time")
        Digita(Hor(), "02");
    else
        EscolheTipo(2);

    RespondeSim();
    ClicaBotao("Button3");
    EXPECT_EQ(Conteudo("A1"), conteudo);
    EXPECT_EQ(CaixasCom(QString::fromUtf8("Primeiro selecione uma feição")), 1);
    ui::Mensagens::DescartaRespostas();
}

INSTANTIATE_TEST_SUITE_P(Cases, EditedEditor, ::testing::Values("name", "time", "type"),
                         [](const ::testing::TestParamInfo<const char*>& caso) { return std::string(caso.param); });

// A download that ends at code 6 (no 255: the cable pulled, the handheld off) replaced the loaded
// dictionary's file while the window kept the old table; the next add wrote it back over the new file.
TEST_F(DataSafety, ACode6ThatReplacesTheLoadedDictionaryReloadsIt)
{
    Dicionario("AGUA", "PM,VELHA,1,\r\n");
    RelogioFalso relogio;
    PortaFalsa porta(relogio);
    Abre({&porta, &relogio});
    ASSERT_EQ(Linhas(), QStringList{"pm VELHA 00:00:01 "});

    porta.Chega(Q(1) + Q(3) + "AGUA" + Q(4) + Q(5) + "LC,RECEBIDA,0,\r\n" + Q(6));
    Janela().Ligacao().VaComm1RxChar();
    EXPECT_EQ(Conteudo("AGUA"), "LC,RECEBIDA,0,\r\n");
    EXPECT_EQ(Linhas(), QStringList{"lc RECEBIDA  "});

    Inclui("NOVA");
    EXPECT_EQ(Conteudo("AGUA"), "LC,RECEBIDA,0,\r\nPM,NOVA,0,\r\n");
}

// The link's message opens from the event loop, not inside the receive event: bytes go on being read
// while it is open, and the same communication's later errors are dropped.
TEST_F(DataSafety, TheLinksErrorBoxOpensFromTheEventLoopAndReadingGoesOnWhileItIsOpen)
{
    Dicionario("ABC", "LC,VELHA,0,\r\n");
    RelogioFalso relogio;
    PortaFalsa porta(relogio);
    Abre({&porta, &relogio});
    FalhasArquivo falhas;
    falhas.Falha(OperacaoArquivo::Escrever, "XYZ", ENOSPC); // every content byte of XYZ fails
    std::string lidoComACaixaAberta;
    EsqueceCaixas();
    ui::Mensagens::AoAbrir([&](const ui::CaixaMostrada& caixa) {
        if (caixa.Tipo != ui::TipoCaixa::Erro)
            return;
        // The user has not answered yet; the handheld goes on with a whole download, then another.
        porta.Chega(Q(3) + "ABC" + Q(4) + Q(5) + "PM,NOVA,0,\r\n" + Q(6) + Q(3) + "XYZ" + Q(4) + Q(5) + "y");
        emit porta.BytesRecebidos();
        for (int i = 0; i < 10 && Janela().Ligacao().BytesPorTratar(); ++i)
            QCoreApplication::processEvents();
        lidoComACaixaAberta = Conteudo("ABC");
    });
    porta.Chega(Q(1) + Q(3) + "XYZ" + Q(4) + Q(5) + "a");
    Janela().Ligacao().VaComm1RxChar();
    EXPECT_EQ(CaixasCom("Disk full"), 0) << "shown from inside the receive handler";
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(CaixasCom("Disk full"), 1); // the later "Disk full" of XYZ is dropped
    EXPECT_EQ(lidoComACaixaAberta, "PM,NOVA,0,\r\n");
}

// Two windows on one folder (the lock keeps two programs apart; a second window in one program, or
// any other program, still writes there): neither writes its old table over the other's feature.
TEST_F(DataSafety, AFileChangedByAnotherProgramIsNotOverwritten)
{
    Dicionario("AGUA", "PM,INICIAL,1,\r\n");
    Abre();
    EscreveArquivo(Arquivo("AGUA"), "PM,INICIAL,1,\r\nLC,DE_FORA,0,\r\n"); // another program's add
    EsqueceCaixas();
    Inclui("MINHA");
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_TRUE(Caixas()[0].Texto.contains(MudouDepoisDeLido)) << Caixas()[0].Texto.toStdString();
    EXPECT_EQ(Conteudo("AGUA"), "PM,INICIAL,1,\r\nLC,DE_FORA,0,\r\n");
    // The window now shows the file as it is, and the add goes through on it.
    EXPECT_EQ(Linhas(), (QStringList{"pm INICIAL 00:00:01 ", "lc DE_FORA  "}));
    Inclui("MINHA");
    EXPECT_EQ(Conteudo("AGUA"), "PM,INICIAL,1,\r\nLC,DE_FORA,0,\r\nPM,MINHA,0,\r\n");

    // A delete is refused the same way, and removes nothing.
    ClicaLinha(0);
    EscreveArquivo(Arquivo("AGUA"), "PM,INICIAL,1,\r\nPM,MINHA,0,\r\n");
    EsqueceCaixas();
    RespondeSim();
    ClicaBotao("Button3");
    EXPECT_EQ(CaixasCom(MudouDepoisDeLido), 1);
    EXPECT_EQ(Conteudo("AGUA"), "PM,INICIAL,1,\r\nPM,MINHA,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm INICIAL 00:00:01 ", "pm MINHA  "}));
}

TEST_F(DataSafety, OnlyOneCopyOfTheProgramPerDicFolder)
{
    fs::create_directories(Pasta());
    TravaPastaDic primeira(Pasta());
    ASSERT_TRUE(primeira.Adquire());
    TravaPastaDic segunda(Pasta());
    EXPECT_FALSE(segunda.Adquire());
    EXPECT_TRUE(segunda.OutraCopiaAberta());
    EXPECT_TRUE(segunda.Motivo().contains(QString::fromUtf8("já está aberto")));
    EXPECT_TRUE(segunda.Motivo().contains(QString::number(QCoreApplication::applicationPid())));
    // The lock is no dictionary.
    Abre();
    EXPECT_TRUE(Itens().isEmpty());
}

// Whatever stands in the lock file's place, a second copy is kept out: an empty folder or a dangling link
// is replaced by the lock file; a folder with files in it stays, and the folder's own lock still holds.
TEST_F(DataSafety, ASecondCopyIsKeptOutWhateverStandsInTheLocksPlace)
{
    const fs::path trava = Pasta() / ".kvr-desktop.lock";
    const struct {
        const char* caso;
        std::function<void()> prepara;
        bool arquivoDepois; // the lock file is a file once the first copy holds the folder
    } casos[] = {
        {"nothing", [] {}, true},
        {"an empty folder", [&] { fs::create_directory(trava); }, true},
        {"a folder with a file in it",
         [&] {
             fs::create_directory(trava);
             EscreveArquivo(trava / "x", "x");
         },
         false},
        {"garbage left by a power cut", [&] { EscreveArquivo(trava, "lixo"); }, true},
#ifndef _WIN32
        {"a dangling link", [&] { fs::create_symlink(Pasta() / "sumiu", trava); }, true},
#endif
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        fs::remove_all(Pasta());
        fs::create_directories(Pasta());
        caso.prepara();
        {
            TravaPastaDic primeira(Pasta());
            ASSERT_TRUE(primeira.Adquire());
            EXPECT_TRUE(primeira.Adquirida());
            EXPECT_TRUE(primeira.FalhaAoCriar().isEmpty()) << primeira.FalhaAoCriar().toStdString();
            EXPECT_EQ(fs::is_regular_file(fs::symlink_status(trava)), caso.arquivoDepois);
            TravaPastaDic segunda(Pasta());
            EXPECT_FALSE(segunda.Adquire());
            EXPECT_TRUE(segunda.OutraCopiaAberta());
        }
        // Once the first has gone, the next copy gets the folder.
        TravaPastaDic depois(Pasta());
        EXPECT_TRUE(depois.Adquire());
    }
}

// Where no lock can be had at all (no Dic, and no right to make it), the program is told why and what to
// do, and it is no other copy's fault.
TEST_F(DataSafety, WhereNoLockCanBeHadTheWarningSaysWhatToDo)
{
    fs::remove_all(Pasta());
    FalhasArquivo falhas;
    falhas.Falha(OperacaoArquivo::CriarPasta, "Dic", EACCES);
    TravaPastaDic trava(Pasta());
    EXPECT_FALSE(trava.Adquire());
    EXPECT_FALSE(trava.OutraCopiaAberta());
    EXPECT_EQ(trava.FalhaAoCriar(),
              QString::fromUtf8("a pasta de dicionários não existe e não pôde ser criada (sem permissão para criar a pasta ")
                  + QString::fromStdString(CaminhoParaUsuario(Pasta()) + " em " + CaminhoParaUsuario(Pasta().parent_path()))
                  + QString::fromUtf8("); ponha o programa numa pasta onde você pode gravar"));
}

#ifndef _WIN32 // fork
TEST_F(DataSafety, TheLockOfADeadCopyIsTakenOver)
{
    fs::create_directories(Pasta());
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        TravaPastaDic trava(Pasta());
        ::_exit(trava.Adquire() ? 0 : 1); // gone without unlocking, as a killed program
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_EQ(WEXITSTATUS(estado), 0);
    ASSERT_TRUE(fs::exists(Pasta() / ".kvr-desktop.lock"));
    TravaPastaDic trava(Pasta());
    EXPECT_TRUE(trava.Adquire());
}
#endif

TEST_F(DataSafety, AnUnreadableDictionaryDoesNotHideTheOthers)
{
    Dicionario("OUTRO", "PM,A,1,\r\n");
    Dicionario("POSTE", "PM,B,2,\r\n");
    FalhasArquivo falhas;
    falhas.Falha(OperacaoArquivo::Ler, "POSTE.TXT");
    Abre();
    EXPECT_EQ(Itens(), (QStringList{"OUTRO", "POSTE"}));
    EXPECT_EQ(Combo()->currentText(), "OUTRO");
    EXPECT_EQ(Linhas(), QStringList{"pm A 00:00:01 "});
    EXPECT_EQ(CaixasCom(Ilegiveis), 1);
    EXPECT_FALSE(ItemHabilitado(1));
    // A new dictionary is listed beside them.
    ComDialogo([&] { QTest::keyClick(Lista(), Qt::Key_N, Qt::ControlModifier); },
               [&](QWidget* dialogo) {
                   QTest::keyClicks(dialogo->findChild<QLineEdit*>("Edit1"), "NOVO");
                   QTest::mouseClick(dialogo->findChild<QPushButton*>("Button1"), Qt::LeftButton);
               });
    EXPECT_EQ(Itens(), (QStringList{"NOVO", "OUTRO", "POSTE"}));
    EXPECT_EQ(Combo()->currentText(), "NOVO");
}

#ifndef _WIN32 // symbolic links need privileges on Windows
TEST_F(DataSafety, ADictionaryThatIsASymbolicLinkIsWrittenThroughIt)
{
    const fs::path fora = Pasta().parent_path() / "fora";
    fs::create_directories(fora);
    fs::create_directories(Pasta());
    EscreveArquivo(fora / "REAL.TXT", "PM,A,1,\r\n");
    fs::create_symlink(fora / "REAL.TXT", Pasta() / "LIGADO.TXT");
    Abre();
    Inclui("NOVA");
    EXPECT_TRUE(fs::is_symlink(Pasta() / "LIGADO.TXT"));
    EXPECT_EQ(LeArquivo(fora / "REAL.TXT"), "PM,A,1,\r\nPM,NOVA,0,\r\n");
    ExcluiFeicao(0);
    EXPECT_TRUE(fs::is_symlink(Pasta() / "LIGADO.TXT"));
    EXPECT_EQ(LeArquivo(fora / "REAL.TXT"), "PM,NOVA,0,\r\n");
}
#endif

// A box asked for while another is open (a byte handled in its event loop, the time-out's tick) waits
// for it to close, in order: boxes never stack over one another.
TEST_F(DataSafety, ABoxNeverOpensOverAnother)
{
    Abre();
    int abertas = 0, maximo = 0;
    ui::Mensagens::AoAbrir([&](const ui::CaixaMostrada& caixa) {
        maximo = std::max(maximo, ++abertas);
        if (caixa.Texto == "pergunta") {
            ui::Mensagens::Erro(&Janela(), "erro durante a pergunta");
            ui::Mensagens::Informacao(&Janela(), "aviso durante a pergunta");
            EXPECT_EQ(Caixas().size(), 1u); // not shown yet
        }
        --abertas;
    });
    RespondeSim();
    EXPECT_EQ(ui::Mensagens::Pergunta(&Janela(), "t", "pergunta"), ui::Resposta::Sim);
    EXPECT_EQ(maximo, 1);
    EXPECT_EQ(Textos(), (QStringList{"pergunta", "erro durante a pergunta", "aviso durante a pergunta"}));
}

} // namespace
} // namespace kvr::teste
