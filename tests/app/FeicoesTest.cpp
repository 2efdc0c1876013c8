// Feature editing: adding, deleting, clicking rows, the type choice, and every refusal.
#include <QGroupBox>

#include "support/FalhasArquivo.h"
#include "support/JanelaTeste.h"

namespace kvr::teste {
namespace {

using Features = JanelaTeste;

const std::string DoisPontos = "PM,POSTE,90,\r\nLC,CERCA,0,\r\n";

std::string CemLinhas()
{
    std::string conteudo;
    for (int i = 0; i < 100; ++i)
        conteudo += "PM,P" + std::to_string(i) + ",0,\r\n";
    return conteudo;
}

struct CasoRecusa {
    const char* nome;                       // the gtest name of the case
    std::function<void(Features&)> prepara; // the folder before start
    std::function<void(Features&)> age;     // what the user does
    const char* mensagem;
    const char* foco; // the control with the focus afterwards ("" = where the user left it)
    std::function<void(Features&)> ajusta = {}; // steps in the window before the one refused
};

void PrintTo(const CasoRecusa& caso, std::ostream* saida)
{
    *saida << caso.nome;
}

const std::vector<CasoRecusa> CasosRecusa = {
    {"NoDictionaryExists", [](Features&) {}, [](Features& t) { t.Inclui("POSTE"); },
     "Primeiro cadastre um dicionário", "Button1"},
    {"DictionariesExistNoneChosen",
     [](Features& t) {
         t.Dicionario("AGUA", DoisPontos);
         t.Dicionario("LUZ");
     },
     [](Features& t) { t.Inclui("POSTE2"); }, "Primeiro selecione um dicionário", "ComboBox2",
     [](Features& t) {
         // Deleting LUZ leaves AGUA listed but not chosen.
         t.Combo()->setFocus();
         QTest::keyClick(t.Combo(), Qt::Key_Down);
         ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
         QTest::keyClick(t.Combo(), Qt::Key_E, Qt::ControlModifier);
         t.EsqueceCaixas();
     }},
    {"BlankName", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) { t.Inclui("   "); }, "Digite um nome para feição", "Edit1"},
    {"NameTheRuleEmpties", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) { t.Inclui("!!!"); }, "Digite um nome para feição", "Edit1"},
    {"Minutes60", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) {
         t.Tempo("00", "60", "00");
         t.Inclui("NOVO");
     },
     "Valor maior que 59.", "MskMin"},
    {"Seconds60", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) {
         t.Tempo("00", "59", "60");
         t.Inclui("NOVO");
     },
     "Valor maior que 59.", "MskSeg"},
    {"Minutes60HiddenUnderLC", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) {
         t.Tempo("00", "75", "00");
         t.EscolheTipo(1);
         t.Inclui("NOVO");
     },
     // The hidden editor cannot take the focus; that raises no second error.
     "Valor maior que 59.", "Button1"},
    {"TimeAbove18h12m15s", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) {
         t.Tempo("20", "00", "00");
         t.Inclui("NOVO");
     },
     "Tempo maior que 18:12:15.", "MskHor"},
    {"Time18h12m16s", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) {
         t.Tempo("18", "12", "16");
         t.Inclui("NOVO");
     },
     "Tempo maior que 18:12:15.", "MskHor"},
    {"RepeatedName", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) { t.Inclui(" poste "); }, "Esta feição já foi cadastrada", "Edit1"},
    {"HundredAndFirstFeature", [](Features& t) { t.Dicionario("AGUA", CemLinhas()); },
     [](Features& t) { t.Inclui("OUTRO"); }, "Este dicionário já tem 100 feições, o máximo permitido", "Button1"},
    {"AddToIncompleteTableOf101Lines",
     [](Features& t) { t.Dicionario("AGUA", CemLinhas() + "LC,SOBRA,0,\r\n"); },
     [](Features& t) { t.Inclui("OUTRO"); },
     "Este dicionário não foi lido por inteiro e não pode ser alterado\n(linha 101: mais de 100 feições)", "Button1"},
    {"AddToIncompleteTableWithA61CharacterName",
     [](Features& t) { t.Dicionario("AGUA", "LC," + std::string(61, 'X') + ",0,\r\n"); },
     [](Features& t) { t.Inclui("OUTRO"); },
     "Este dicionário não foi lido por inteiro e não pode ser alterado\n(linha 1: nome com mais de 60 caracteres)",
     "Button1"},
    {"DeleteWithNoRowClicked", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) { t.ClicaBotao("Button3"); }, "Primeiro selecione uma feição", "Button3"},
    {"DeleteWithNoFeatures", [](Features& t) { t.Dicionario("AGUA"); },
     [](Features& t) { t.ClicaBotao("Button3"); }, "Não existe feição cadastrada", "Button3"},
    {"DeleteWithNoDictionary", [](Features&) {}, [](Features& t) { t.ClicaBotao("Button3"); },
     "Não existe feição cadastrada", "Button3"},
    {"AlterWithNoDictionary", [](Features&) {}, [](Features& t) { t.ClicaBotao("Button2"); },
     "Primeiro cadastre um dicionário", "Button2"},
    {"AlterWithNoFeatures", [](Features& t) { t.Dicionario("AGUA"); },
     [](Features& t) { t.ClicaBotao("Button2"); }, "Não existe feição cadastrada", "Button2"},
    {"AlterWithNoRowClicked", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) { t.ClicaBotao("Button2"); }, "Primeiro selecione uma feição", "Button2"},
    {"AlterTheRowAnAddHighlighted", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) { t.ClicaBotao("Button2"); }, "Primeiro selecione uma feição", "Button2",
     [](Features& t) { t.Inclui("NOVO"); }},
    {"AlterToAnotherFeaturesName", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) {
         t.Digita(t.Nome(), "cerca");
         t.ClicaBotao("Button2");
     },
     "Esta feição já foi cadastrada", "Edit1", [](Features& t) { t.ClicaLinha(0); }},
    {"AlterWithMinutes60", [](Features& t) { t.Dicionario("AGUA", DoisPontos); },
     [](Features& t) {
         t.Tempo("00", "60", "00");
         t.ClicaBotao("Button2");
     },
     "Valor maior que 59.", "MskMin", [](Features& t) { t.ClicaLinha(0); }},
    {"AlterInIncompleteTable", [](Features& t) { t.Dicionario("AGUA", CemLinhas() + "LC,SOBRA,0,\r\n"); },
     [](Features& t) {
         t.ClicaLinha(3);
         t.ClicaBotao("Button2");
     },
     "Este dicionário não foi lido por inteiro e não pode ser alterado\n(linha 101: mais de 100 feições)",
     "Button2"},
    {"DeleteInIncompleteTable",
     [](Features& t) { t.Dicionario("AGUA", CemLinhas() + "LC,SOBRA,0,\r\n"); },
     [](Features& t) {
         t.ClicaLinha(3);
         t.ClicaBotao("Button3");
     },
     "Este dicionário não foi lido por inteiro e não pode ser alterado\n(linha 101: mais de 100 feições)",
     "Button3"},
};

class FeatureRefusals : public Features, public ::testing::WithParamInterface<CasoRecusa> {};

// Every refusal shows one box titled "Informação", moves the focus and leaves list and file as they were.
TEST_P(FeatureRefusals, ShowOneInformationBoxAndChangeNothing)
{
    const CasoRecusa& caso = GetParam();
    caso.prepara(*this);
    Abre();
    if (caso.ajusta)
        caso.ajusta(*this);
    const std::string antes = fs::exists(Arquivo("AGUA")) ? Conteudo("AGUA") : "";
    const QStringList linhas = Linhas();
    caso.age(*this);

    ASSERT_EQ(Caixas().size(), 1u) << Textos().join('|').toStdString();
    EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Informacao);
    EXPECT_EQ(Caixas()[0].Titulo, QString::fromUtf8("Informação"));
    EXPECT_EQ(Caixas()[0].Icone, QMessageBox::Information);
    EXPECT_EQ(Caixas()[0].Texto, QString::fromUtf8(caso.mensagem));
    EXPECT_EQ(Foco(), caso.foco);
    EXPECT_EQ(Linhas(), linhas);
    EXPECT_EQ(fs::exists(Arquivo("AGUA")) ? Conteudo("AGUA") : "", antes);
}

INSTANTIATE_TEST_SUITE_P(Cases, FeatureRefusals, ::testing::ValuesIn(CasosRecusa),
                         [](const ::testing::TestParamInfo<CasoRecusa>& caso) { return std::string(caso.param.nome); });

TEST_F(Features, AnAddWritesTheFileAndHighlightsTheNewRow)
{
    Dicionario("AGUA", DoisPontos);
    Abre();
    Inclui(" rio doce ");
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Conteudo("AGUA"), DoisPontos + "PM,RIO_DOCE,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm POSTE 00:01:30 ", "lc CERCA  ", "pm RIO_DOCE  "}));
    EXPECT_EQ(Total(), QString::fromUtf8("Total de feições...: 3"));
    EXPECT_EQ(LinhaSelecionada(), 2);
    EXPECT_FALSE(Janela().Sessao().FeicaoSelecionada());
    EXPECT_EQ(Nome()->text(), "RIO_DOCE");
    for (QLineEdit* editor : {Hor(), Min(), Seg()})
        EXPECT_EQ(editor->text(), "00");
    // The catalogue entry follows the file.
    EXPECT_EQ(Janela().Sessao().Armazem().BufferDic[0].NumFeicoes, "3");
    EXPECT_EQ(Janela().Sessao().Armazem().BufferDic[0].Tamanho, std::to_string(Conteudo("AGUA").size()));

    // The editor keeps its contents: the same add again is a duplicate.
    ClicaBotao("Button1");
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Esta feição já foi cadastrada")});
    // The new row is highlighted, yet a delete needs a click on it first.
    EsqueceCaixas();
    ClicaBotao("Button3");
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Primeiro selecione uma feição")});
    EXPECT_EQ(LinhaSelecionada(), 0); // highlighted only
    EXPECT_FALSE(Janela().Sessao().FeicaoSelecionada());
    EXPECT_EQ(Nome()->text(), "RIO_DOCE");
    EXPECT_EQ(Conteudo("AGUA"), DoisPontos + "PM,RIO_DOCE,0,\r\n");
}

TEST_F(Features, TheNameRuleShowsInTheEditorEvenWhenRefused)
{
    Dicionario("AGUA", "PM,POSTE_1,0,\r\n");
    Abre();
    Tempo("00", "61", "00");
    Inclui(QString::fromUtf8(" Poço d'água "));
    EXPECT_EQ(Textos(), QStringList{"Valor maior que 59."});
    EXPECT_EQ(Nome()->text(), "POCO_DAGUA");

    EsqueceCaixas();
    Tempo("00", "00", "00");
    Inclui(" poste 1");
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Esta feição já foi cadastrada")});
    EXPECT_EQ(Nome()->text(), "POSTE_1");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE_1,0,\r\n");
}

TEST_F(Features, TimeAndTypeGoToTheFile)
{
    Dicionario("AGUA");
    Abre();
    Tempo("01", "02", "03");
    Inclui("P1");
    Tempo("18", "12", "15");
    Inclui("P2");
    Tempo("5", "", "7"); // digits alone, a missing part reads as zero
    Inclui("P3");
    EscolheTipo(2);
    Inclui("A1");
    EscolheTipo(1);
    Tempo("00", "00", "00");
    Inclui("L1");
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Conteudo("AGUA"), "PM,P1,3723,\r\nPM,P2,65535,\r\nPM,P3,18007,\r\nAC,A1,18007,\r\nLC,L1,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm P1 01:02:03 ", "pm P2 18:12:15 ", "pm P3 05:00:07 ", "ac A1 05:00:07 ",
                                     "lc L1  "}));
}

TEST_F(Features, AltIAddsAndAltAChangesTheClickedRow)
{
    Dicionario("AGUA");
    Abre();
    Digita(Nome(), "POSTE");
    // A button's accelerator clicks it a moment later, as a visible press.
    QTest::keyClick(Nome(), Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(EsperaAte([this] { return Conteudo("AGUA") == "PM,POSTE,0,\r\n"; }, 2s));

    ClicaLinha(0);
    Digita(Nome(), "POSTE_1");
    QTest::keyClick(Nome(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(EsperaAte([this] { return Conteudo("AGUA") == "PM,POSTE_1,0,\r\n"; }, 2s));
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
}

// A typo or a time is put right where the feature stands: the same line of the file and the same row,
// which is the order the field worker sees on the handheld.
TEST_F(Features, AlterarChangesTheClickedFeatureWhereItStands)
{
    Dicionario("AGUA", "PM,POSTE_86,90,\r\nLC,CERCA,0,\r\nAC,LAGO,0,\r\n");
    Abre();
    ClicaLinha(0);
    Tempo("00", "01", "45");
    ClicaBotao("Button2");
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE_86,105,\r\nLC,CERCA,0,\r\nAC,LAGO,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm POSTE_86 00:01:45 ", "lc CERCA  ", "ac LAGO  "}));
    EXPECT_EQ(LinhaSelecionada(), 0);
    EXPECT_EQ(Total(), QString::fromUtf8("Total de feições...: 3"));

    // Name and type of a row in the middle; the row stays the editor's, so it can be changed again.
    ClicaLinha(1);
    Digita(Nome(), " cerca viva! ");
    EscolheTipo(2);
    ClicaBotao("Button2");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE_86,105,\r\nAC,CERCA_VIVA,0,\r\nAC,LAGO,0,\r\n");
    EXPECT_EQ(Nome()->text(), "CERCA_VIVA");
    EXPECT_EQ(LinhaSelecionada(), 1);
    EscolheTipo(1);
    ClicaBotao("Button2");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE_86,105,\r\nLC,CERCA_VIVA,0,\r\nAC,LAGO,0,\r\n");

    // Excluir acts on the row just changed.
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    ClicaBotao("Button3");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE_86,105,\r\nAC,LAGO,0,\r\n");
    EXPECT_EQ(Textos(), QStringList{"Deseja excluir a feição"});

    // Incluir is as it was: a name already there is refused, even the clicked row's own.
    EsqueceCaixas();
    ClicaLinha(0);
    ClicaBotao("Button1");
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Esta feição já foi cadastrada")});
}

// A file another program changed since it was read is not overwritten by a change either; the
// window then shows the file as it is.
TEST_F(Features, AlterarRefusesAFileChangedSinceItWasRead)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    ClicaLinha(0);
    EscreveArquivo(Arquivo("AGUA"), "PM,POSTE,90,\r\nLC,DE_FORA,0,\r\n");
    Tempo("00", "00", "10");
    ClicaBotao("Button2");
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_TRUE(Caixas()[0].Texto.contains(QString::fromUtf8("mudou depois de lido"))) << Caixas()[0].Texto.toStdString();
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,DE_FORA,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm POSTE 00:01:30 ", "lc DE_FORA  "}));
}

TEST_F(Features, AFailedChangeKeepsTheFeatureAsTheFileHasIt)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    Abre();
    ClicaLinha(1);
    Digita(Nome(), "MURO");
    {
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Renomear, "AGUA.TXT", ENOSPC);
        ClicaBotao("Button2");
        EXPECT_EQ(falhas.Falhas(), 1) << "the write was never tried";
    }
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_EQ(Caixas()[0].Texto, "Disk full.");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm POSTE 00:01:30 ", "lc CERCA  "}));

    // The next write holds what the file held and the new feature: the failed change stayed nowhere.
    EsqueceCaixas();
    Inclui("LAGO");
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,CERCA,0,\r\nLC,LAGO,0,\r\n");
}

TEST_F(Features, ClickingARowLoadsTheEditor)
{
    Dicionario("AGUA", "PM,POSTE,3723,\r\nLC,CERCA,0,\r\nMA,BREJO,0,\r\nAC,LAGO,0,\r\n");
    Abre();
    auto* grupo = Controle<QGroupBox>("RadioGroup1");
    auto tipo = [grupo] {
        const auto itens = grupo->findChildren<QRadioButton*>();
        for (int i = 0; i < itens.size(); ++i)
            if (itens[i]->isChecked())
                return i;
        return -1;
    };
    const struct {
        int linha;
        int tipo;
        const char* nome;
        const char* hor;
        const char* min;
        const char* seg;
        bool tempoVisivel;
    } casos[] = {
        {0, 0, "POSTE", "01", "02", "03", true},
        {1, 1, "CERCA", "00", "00", "00", false},
        {2, 2, "BREJO", "00", "00", "00", false}, // MA shows as the last item, AC
        {0, 0, "POSTE", "01", "02", "03", true},
        {3, 2, "LAGO", "00", "00", "00", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha);
        ClicaLinha(caso.linha);
        EXPECT_TRUE(Janela().Sessao().FeicaoSelecionada());
        EXPECT_EQ(tipo(), caso.tipo);
        EXPECT_EQ(Nome()->text(), caso.nome);
        EXPECT_EQ(Hor()->text(), caso.hor);
        EXPECT_EQ(Min()->text(), caso.min);
        EXPECT_EQ(Seg()->text(), caso.seg);
        for (QWidget* controle : std::initializer_list<QWidget*>{Hor(), Min(), Seg(), Controle<QLabel>("Label3"),
                                                                 Controle<QLabel>("Label5"), Controle<QLabel>("Label6")})
            EXPECT_EQ(controle->isVisible(), caso.tempoVisivel) << controle->objectName().toStdString();
    }
    // The keyboard picks rows as well.
    Lista()->setFocus();
    QTest::keyClick(Lista(), Qt::Key_Up);
    EXPECT_EQ(Nome()->text(), "BREJO");
    EXPECT_TRUE(Caixas().empty());
}

TEST_F(Features, TheFirstArrowInAListWithNoSelectionPicksTheFirstRow)
{
    Dicionario("AGUA", "PM,POSTE,3723,\r\nLC,CERCA,0,\r\n");
    Abre();
    ASSERT_EQ(Foco(), "ListBox1");
    EXPECT_EQ(LinhaSelecionada(), -1);
    QTest::keyClick(Lista(), Qt::Key_Down);
    EXPECT_EQ(LinhaSelecionada(), 0);
    EXPECT_EQ(Nome()->text(), "POSTE");
    EXPECT_TRUE(Janela().Sessao().FeicaoSelecionada());
}

TEST_F(Features, HiddenTimeEditorsAreStillWritten)
{
    Dicionario("AGUA", "PM,POSTE,300,\r\n");
    Abre();
    ClicaLinha(0);
    EscolheTipo(1);
    EXPECT_FALSE(Min()->isVisible());
    Inclui("CERCA");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,300,\r\nLC,CERCA,300,\r\n");
    EXPECT_EQ(Linhas().last(), "lc CERCA 00:05:00 ");
    EscolheTipo(0);
    EXPECT_TRUE(Min()->isVisible());
    EXPECT_EQ(Min()->text(), "05");
}

TEST_F(Features, DeleteRemovesFromTheFileOnYesAndNothingOnNo)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\nLC,CERCA,0,\r\nAC,LAGO,0,\r\n");
    Abre();
    ClicaLinha(1);
    ui::Mensagens::ProximaResposta(ui::Resposta::Nao);
    ClicaBotao("Button3");
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Pergunta);
    EXPECT_EQ(Caixas()[0].Titulo, QString::fromUtf8("Comfirmação"));
    EXPECT_EQ(Caixas()[0].Texto, QString::fromUtf8("Deseja excluir a feição"));
    EXPECT_EQ(Caixas()[0].Icone, QMessageBox::Question);
    EXPECT_EQ(Caixas()[0].Padrao, ui::Resposta::Nao); // Enter alone deletes nothing
    EXPECT_EQ(Linhas().size(), 3);
    EXPECT_EQ(Nome()->text(), "CERCA");

    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    ClicaBotao("Button3");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nAC,LAGO,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm POSTE 00:01:30 ", "ac LAGO  "}));
    EXPECT_EQ(Total(), QString::fromUtf8("Total de feições...: 2"));
    EXPECT_FALSE(Janela().Sessao().FeicaoSelecionada());
    EXPECT_EQ(Nome()->text(), "");
    for (QLineEdit* editor : {Hor(), Min(), Seg()})
        EXPECT_EQ(editor->text(), "00");
    EXPECT_EQ(Combo()->currentText(), "AGUA");

    // Deleting the last one leaves an empty list and an empty file; a new add starts the file again.
    ClicaLinha(1);
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    ClicaBotao("Button3");
    ClicaLinha(0);
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    ClicaBotao("Button3");
    EXPECT_EQ(Conteudo("AGUA"), "");
    EXPECT_TRUE(Linhas().isEmpty());
    EXPECT_EQ(Total(), QString::fromUtf8("Total de feições...: 0"));
    Inclui("POSTE");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,0,\r\n");
}

TEST_F(Features, ASmallLetterNameInTheFileDoesNotBlockTheSameNameTyped)
{
    Dicionario("AGUA", "PM,poste,0,\r\n");
    Abre();
    Inclui("poste");
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Conteudo("AGUA"), "PM,poste,0,\r\nPM,POSTE,0,\r\n");
}

// A save that fails is reported, and the table stays what the file holds.
TEST_F(Features, AFailedWriteIsReportedAndNothingStaysOnlyInMemory)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    {
        // The new file is written whole, but cannot take the old one's place (a full disk, say).
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Renomear, "AGUA.TXT", ENOSPC);
        Inclui("CERCA");
        EXPECT_EQ(falhas.Falhas(), 1) << "the write was never tried";
    }
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Erro);
    EXPECT_EQ(Caixas()[0].Titulo, "KVR - Desktop");
    EXPECT_EQ(Caixas()[0].Icone, QMessageBox::Critical);
    EXPECT_EQ(Caixas()[0].Texto, "Disk full.");
    EXPECT_EQ(Linhas(), QStringList{"pm POSTE 00:01:30 "});
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");

    // The next add writes what the file holds and the new feature: the failed one stayed nowhere.
    EsqueceCaixas();
    Inclui("LAGO");
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nPM,LAGO,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm POSTE 00:01:30 ", "pm LAGO  "}));
}

TEST_F(Features, AFailedWriteOnDeleteKeepsTheFeature)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    Abre();
    ClicaLinha(0);
    {
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Renomear, "AGUA.TXT", ENOSPC);
        ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
        ClicaBotao("Button3");
        EXPECT_EQ(falhas.Falhas(), 1) << "the write was never tried";
    }
    ASSERT_EQ(Caixas().size(), 2u);
    EXPECT_EQ(Caixas()[1].Tipo, ui::TipoCaixa::Erro);
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm POSTE 00:01:30 ", "lc CERCA  "}));

    EsqueceCaixas();
    Inclui("LAGO");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,CERCA,0,\r\nPM,LAGO,0,\r\n");
}

} // namespace
} // namespace kvr::teste
