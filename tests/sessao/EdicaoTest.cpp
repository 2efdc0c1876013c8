// Desfazer and Refazer, and the order of the features, through the session as the window uses it.
#include "SessaoTeste.h"
#include "support/FalhasArquivo.h"

namespace kvr::teste {
namespace {

using UndoRedo = SessaoTeste;
using Order = SessaoTeste;

// Every change the user makes is a state; undo walks back to the file as it was loaded, byte for byte
// (an editor's LF line ends included), and redo walks forward again.
TEST_F(UndoRedo, WalkBackToTheFileAsLoadedAndForwardAgain)
{
    const std::string carregado = "PM,POSTE,90,\nLC,CERCA,0,\n";
    Dicionario("AGUA", carregado);
    Abre();
    EXPECT_FALSE(S().PodeDesfazer());
    EXPECT_FALSE(S().PodeRefazer());

    std::vector<std::string> estados{carregado};
    ASSERT_EQ(Texto(Inclui("MURO", 1)), "");
    estados.push_back(Conteudo("AGUA"));
    EXPECT_EQ(S().TextoDesfazer(), "Incluir MURO");
    ASSERT_EQ(Texto(Altera(0, "POSTE_2")), "");
    estados.push_back(Conteudo("AGUA"));
    EXPECT_EQ(S().TextoDesfazer(), "Alterar POSTE_2");
    ASSERT_EQ(Texto(S().MoveFeicao(Registro(2), 0)), "");
    estados.push_back(Conteudo("AGUA"));
    EXPECT_EQ(S().TextoDesfazer(), "Mover MURO");
    Exclui(1);
    estados.push_back(Conteudo("AGUA"));
    EXPECT_EQ(S().TextoDesfazer(), "Excluir POSTE_2");
    EXPECT_EQ(estados.back(), "LC,MURO,0,\r\nLC,CERCA,0,\r\n");

    const std::vector<std::string> mudancas = {"Excluir POSTE_2", "Mover MURO", "Alterar POSTE_2", "Incluir MURO"};
    for (std::size_t passo = 0; passo < mudancas.size(); ++passo) {
        SCOPED_TRACE("undo " + std::to_string(passo + 1));
        EXPECT_EQ(S().TextoDesfazer(), mudancas[passo]);
        ASSERT_EQ(Texto(S().Desfaz()), "");
        EXPECT_EQ(Conteudo("AGUA"), estados[estados.size() - 2 - passo]);
        EXPECT_EQ(S().TextoRefazer(), mudancas[passo]);
    }
    EXPECT_EQ(Conteudo("AGUA"), carregado);
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"pm POSTE 00:01:30 ", "lc CERCA  "}));
    EXPECT_FALSE(S().PodeDesfazer());
    EXPECT_EQ(Texto(S().Desfaz()), ""); // nothing more to undo: nothing happens, nothing is said
    EXPECT_EQ(Conteudo("AGUA"), carregado);

    for (std::size_t passo = 1; passo < estados.size(); ++passo) {
        ASSERT_EQ(Texto(S().Refaz()), "");
        EXPECT_EQ(Conteudo("AGUA"), estados[passo]);
    }
    EXPECT_FALSE(S().PodeRefazer());
    // The table read after each step is the file: it can be changed at once.
    EXPECT_TRUE(S().Editavel());
    ASSERT_EQ(Texto(Inclui("PEDRA")), "");
    EXPECT_EQ(Conteudo("AGUA"), "LC,MURO,0,\r\nLC,CERCA,0,\r\nPM,PEDRA,0,\r\n");
}

// The state undone away stays for redo until the next change; then that change is the newest state.
TEST_F(UndoRedo, TheStateUndoneAwayStaysForRedoUntilTheNextChange)
{
    Dicionario("AGUA", "");
    Abre();
    Inclui("A");
    Inclui("B");
    S().Desfaz();
    EXPECT_EQ(Conteudo("AGUA"), "PM,A,0,\r\n");
    // Clicking, typing, choosing the same dictionary again: no change, the redo stays.
    S().Clica(Registro(0));
    S().MudaEditor({"X", "", "", "", 1});
    Escolhe("AGUA");
    ASSERT_TRUE(S().PodeRefazer());
    EXPECT_EQ(S().TextoRefazer(), "Incluir B");
    // A refused change changes nothing either.
    EXPECT_NE(Texto(Inclui("A")), "");
    ASSERT_TRUE(S().PodeRefazer());

    Inclui("C");
    EXPECT_FALSE(S().PodeRefazer());
    S().Desfaz();
    EXPECT_EQ(Conteudo("AGUA"), "PM,A,0,\r\n");
    S().Desfaz();
    EXPECT_EQ(Conteudo("AGUA"), "");
}

// Twenty-five changes back, every one of them.
TEST_F(UndoRedo, NoVersionIsLostOverManyChanges)
{
    Dicionario("AGUA", "PM,POSTE,0,\r\n");
    Abre();
    std::vector<std::string> estados{Conteudo("AGUA")};
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(Texto(Altera(0, "POSTE_" + std::to_string(i))), "");
        estados.push_back(Conteudo("AGUA"));
    }
    for (int i = 24; i >= 0; --i) {
        S().Desfaz();
        ASSERT_EQ(Conteudo("AGUA"), estados[static_cast<std::size_t>(i)]) << i;
    }
}

// Each undo is a change like any other: refused when another program changed the file, which is then
// shown; what the history held is not written over it.
TEST_F(UndoRedo, RefusedWhenAnotherProgramChangedTheFile)
{
    Dicionario("AGUA", "PM,POSTE,0,\r\n");
    Abre();
    Inclui("MURO");
    Dicionario("AGUA", "AC,LAGO,0,\r\n"); // another program
    EXPECT_THROW(S().Desfaz(), ErroTabelaDesatualizada);
    EXPECT_EQ(Conteudo("AGUA"), "AC,LAGO,0,\r\n");
    EXPECT_EQ(Linhas(), std::vector<std::string>{"ac LAGO  "});
    EXPECT_FALSE(S().PodeDesfazer());
    EXPECT_FALSE(S().PodeRefazer());
}

TEST_F(UndoRedo, AFailedWriteLeavesTheFileAndTheHistoryAsTheyWere)
{
    Dicionario("AGUA", "PM,POSTE,0,\r\n");
    Dicionario("RIOS", "");
    Abre();
    Inclui("MURO");
    {
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Renomear, "");
        EXPECT_THROW(S().Desfaz(), ErroES);
    }
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,0,\r\nPM,MURO,0,\r\n");
    EXPECT_EQ(S().TextoDesfazer(), "Incluir MURO");
    EXPECT_FALSE(S().PodeRefazer());
    S().Desfaz();
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,0,\r\n");

    // A first change whose earlier state cannot be read is not made: it could not be undone.
    Escolhe("RIOS");
    Escolhe("AGUA");
    {
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Ler, "", EACCES, 1, 1);
        EXPECT_THROW(Inclui("B"), ErroES);
    }
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,0,\r\n");
    ASSERT_EQ(Texto(Inclui("B")), "");
    S().Desfaz();
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,0,\r\n");
}

// Choosing another dictionary, or a download of the one shown, ends the history.
TEST_F(UndoRedo, EndsWithAnotherDictionaryOrADownloadOfThisOne)
{
    Dicionario("AGUA", "");
    Dicionario("RIOS", "");
    Abre();
    Inclui("A");
    Escolhe("RIOS");
    EXPECT_FALSE(S().PodeDesfazer());
    Escolhe("AGUA");
    EXPECT_FALSE(S().PodeDesfazer());

    Inclui("B");
    S().Desfaz();
    // The handheld sends AGUA again, the same bytes as the file holds: the history ends all the same.
    S().ArquivoRecebido("AGUA");
    EXPECT_FALSE(S().PodeDesfazer());
    EXPECT_FALSE(S().PodeRefazer());
    EXPECT_EQ(Conteudo("AGUA"), "PM,A,0,\r\n");
    // A download of another dictionary leaves this one's history.
    Inclui("C");
    Dicionario("NOVO", "");
    S().ArquivoRecebido("NOVO");
    EXPECT_TRUE(S().PodeDesfazer());
}

// A dictionary not read whole is never written, not even back to an earlier state.
TEST_F(UndoRedo, ATableNotReadWholeIsNotWrittenBack)
{
    Dicionario("AGUA", "PM,A,0,\r\n");
    Abre();
    Inclui("B");
    Dicionario("AGUA", "PM,A,0,\r\nXX,ESTRANHA,0,\r\n");
    Escolhe("AGUA");
    EXPECT_FALSE(S().Editavel());
    EXPECT_FALSE(S().PodeDesfazer());
    EXPECT_EQ(Texto(S().Desfaz()), "");
    EXPECT_EQ(Conteudo("AGUA"), "PM,A,0,\r\nXX,ESTRANHA,0,\r\n");
}

// ---------------------------------------------------------------- order

TEST_F(Order, TheHighlightedFeatureMovesOneRowAtATimeAndStaysChosen)
{
    Dicionario("AGUA", "PM,A,1,\r\nLC,B,0,\r\nAC,C,0,\r\n");
    Abre();
    EXPECT_FALSE(S().PodeMover(-1));
    EXPECT_EQ(Texto(S().MoveDestaque(-1)), "Primeiro selecione uma feição");

    S().Clica(Registro(2));
    EXPECT_TRUE(S().PodeMover(-1));
    EXPECT_FALSE(S().PodeMover(+1));
    ASSERT_EQ(Texto(S().MoveDestaque(-1)), "");
    EXPECT_EQ(Conteudo("AGUA"), "PM,A,1,\r\nAC,C,0,\r\nLC,B,0,\r\n");
    EXPECT_EQ(LinhaDestacada(), 1);
    EXPECT_TRUE(S().FeicaoSelecionada()) << "still the row the editor shows, so Excluir and Alterar act on it";
    EXPECT_EQ(S().EditorAtual().Nome, "C");
    S().MoveDestaque(-1);
    EXPECT_EQ(Conteudo("AGUA"), "AC,C,0,\r\nPM,A,1,\r\nLC,B,0,\r\n");
    EXPECT_EQ(LinhaDestacada(), 0);
    // At the top: nothing written, nothing said.
    const auto antes = fs::last_write_time(Arquivo("AGUA"));
    EXPECT_EQ(Texto(S().MoveDestaque(-1)), "");
    EXPECT_EQ(fs::last_write_time(Arquivo("AGUA")), antes);
    // The chosen row deleted is the moved feature.
    const sessao::PedidoFeicao pedido = S().PedeExclusaoFeicao();
    ASSERT_TRUE(pedido.Questao.has_value());
    S().ExcluiFeicao(pedido.Alvo);
    EXPECT_EQ(Conteudo("AGUA"), "PM,A,1,\r\nLC,B,0,\r\n");
}

// A row dragged to another: the rows between shift, one write.
struct Arrasto {
    int de, para;
    const char* arquivo;
};
class DraggedRow : public SessaoTeste, public ::testing::WithParamInterface<Arrasto> {};

TEST_P(DraggedRow, GoesWhereItWasDropped)
{
    Dicionario("AGUA", "PM,A,0,\r\nPM,B,0,\r\nPM,C,0,\r\nPM,D,0,\r\n");
    Abre();
    ASSERT_EQ(Texto(S().MoveFeicao(Registro(GetParam().de), GetParam().para)), "");
    EXPECT_EQ(Conteudo("AGUA"), GetParam().arquivo);
    EXPECT_EQ(LinhaDestacada(), GetParam().para);
    EXPECT_FALSE(S().FeicaoSelecionada()) << "only highlighted: it was not the row chosen";
}

INSTANTIATE_TEST_SUITE_P(Order, DraggedRow,
                         ::testing::Values(Arrasto{0, 3, "PM,B,0,\r\nPM,C,0,\r\nPM,D,0,\r\nPM,A,0,\r\n"},
                                           Arrasto{3, 0, "PM,D,0,\r\nPM,A,0,\r\nPM,B,0,\r\nPM,C,0,\r\n"},
                                           Arrasto{1, 2, "PM,A,0,\r\nPM,C,0,\r\nPM,B,0,\r\nPM,D,0,\r\n"}));

TEST_F(Order, RefusedLikeAnyChange)
{
    Dicionario("AGUA", "PM,A,0,\r\nPM,B,0,\r\nXX,C,0,\r\n");
    Abre();
    S().Clica(Registro(1));
    EXPECT_FALSE(S().PodeMover(-1));
    EXPECT_NE(Texto(S().MoveDestaque(-1)).find("não foi lido por inteiro"), std::string::npos);
    EXPECT_EQ(Conteudo("AGUA"), "PM,A,0,\r\nPM,B,0,\r\nXX,C,0,\r\n");

    Dicionario("AGUA", "PM,A,0,\r\nPM,B,0,\r\n");
    Escolhe("AGUA");
    S().Clica(Registro(1));
    Dicionario("AGUA", "PM,X,0,\r\nPM,Y,0,\r\n"); // another program
    EXPECT_THROW(S().MoveDestaque(-1), ErroTabelaDesatualizada);
    EXPECT_EQ(Conteudo("AGUA"), "PM,X,0,\r\nPM,Y,0,\r\n");
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"pm X  ", "pm Y  "}));

    {
        S().Clica(Registro(1));
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Renomear, "");
        EXPECT_THROW(S().MoveDestaque(-1), ErroES);
    }
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"pm X  ", "pm Y  "})) << "the table is the file's again";
    ASSERT_EQ(Texto(S().MoveDestaque(-1)), "");
    EXPECT_EQ(Conteudo("AGUA"), "PM,Y,0,\r\nPM,X,0,\r\n");
}

} // namespace
} // namespace kvr::teste
