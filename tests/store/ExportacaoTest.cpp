// What leaves Dic for a spreadsheet, and what comes into it whole: the CSV of an export, a file written
// where the user chose, a new dictionary born with its features, a dictionary written from given bytes.
#include <gtest/gtest.h>

#include "PastaDic.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Dicionarios.h"
#include "store/Erros.h"
#include "store/ExportacaoDic.h"
#include "store/GravacaoAtomica.h"
#include "store/ImportacaoDic.h"
#include "store/NovoDicionario.h"
#include "support/FalhasArquivo.h"

namespace kvr::teste {
namespace {

using Export = PastaDicTest;
using NewWithFeatures = PastaDicTest;

RegistroFei Feicao(std::uint8_t tipo, const std::string& nome, std::uint16_t tempo)
{
    RegistroFei f;
    f.Tipo = tipo;
    f.Nome = nome;
    f.Tempo = tempo;
    return f;
}

TEST(ExportSpreadsheet, UTF8WithAMarkSemicolonsAndTimesAsHhMmSs)
{
    const std::string csv = PlanilhaDeFeicoes({Feicao(TipoPM, "POSTE", 90), Feicao(TipoLC, "CERCA", 0),
                                              Feicao(TipoMA, "PO\xC7O", 65535), Feicao(TipoAC, "A;B", 3723)});
    EXPECT_EQ(csv, "\xEF\xBB\xBFTipo;Nome;Tempo\r\n"
                   "PM;POSTE;00:01:30\r\n"
                   "LC;CERCA;00:00:00\r\n"
                   "MA;PO\xC3\x87O;18:12:15\r\n"
                   "AC;\"A;B\";01:02:03\r\n");
}

// A name the handheld sent can begin like a formula; a spreadsheet would run it.
TEST(ExportSpreadsheet, ANameThatLooksLikeAFormulaStaysText)
{
    EXPECT_EQ(PlanilhaDeFeicoes({Feicao(TipoPM, "=2+3", 0), Feicao(TipoPM, "@X", 0), Feicao(TipoPM, "-1", 0),
                                 Feicao(TipoPM, "A\"B", 0)}),
              "\xEF\xBB\xBFTipo;Nome;Tempo\r\nPM;'=2+3;00:00:00\r\nPM;'@X;00:00:00\r\nPM;'-1;00:00:00\r\n"
              "PM;\"A\"\"B\";00:00:00\r\n");
}

// What an export writes, an import reads back as the same features.
TEST(ExportSpreadsheet, ReadsBackAsTheSameFeatures)
{
    const std::vector<RegistroFei> feicoes = {Feicao(TipoPM, "POSTE", 90), Feicao(TipoLC, "RIO_DOCE", 0),
                                              Feicao(TipoAC, "LAGO_2", 65535), Feicao(TipoMA, "PLACA", 5)};
    const LeituraImportacao lida = LeImportacao(PlanilhaDeFeicoes(feicoes), FormatoImportacao::Planilha);
    EXPECT_TRUE(lida.Recusadas.empty());
    ASSERT_EQ(lida.Feicoes.size(), feicoes.size());
    for (std::size_t i = 0; i < feicoes.size(); ++i) {
        EXPECT_EQ(lida.Feicoes[i].Feicao.Tipo, feicoes[i].Tipo);
        EXPECT_EQ(lida.Feicoes[i].Feicao.Nome, feicoes[i].Nome);
        EXPECT_EQ(lida.Feicoes[i].Feicao.Tempo, feicoes[i].Tempo);
    }
}

TEST_F(Export, WrittenWholeWhereTheUserChoseAccentsIncludedNeverInsideDic)
{
    EXPECT_EQ(FormatoDeExportacao("a/b.CsV"), FormatoExportacao::Planilha);
    EXPECT_EQ(FormatoDeExportacao("a/b.txt"), FormatoExportacao::Dicionario);
    EXPECT_EQ(FormatoDeExportacao("a/b"), std::nullopt);

    const fs::path pasta = raiz_ / fs::u8path("Exportação");
    fs::create_directory(pasta);
    const fs::path destino = pasta / fs::u8path("Poço água.csv");
    EscreveArquivo(destino, "antigo");
    GravaExportacao(destino, "novo");
    EXPECT_EQ(LeArquivo(destino), "novo");
    EXPECT_EQ(NomesNaPasta(pasta), std::set<std::string>{"Poço água.csv"}) << "no temporary file left";

    // A write that fails leaves the file there as it was.
    {
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Renomear, "");
        EXPECT_THROW(GravaExportacao(destino, "outro"), ErroES);
    }
    EXPECT_EQ(LeArquivo(destino), "novo");
    EXPECT_EQ(NomesNaPasta(pasta).size(), 1u);

    EXPECT_TRUE(DentroDaPasta(pasta_ / "X.csv", pasta_));
    EXPECT_TRUE(DentroDaPasta(pasta_ / "anteriores" / "X.csv", pasta_));
    EXPECT_TRUE(DentroDaPasta(raiz_ / "outra" / ".." / "Dic" / "X.csv", pasta_));
    EXPECT_FALSE(DentroDaPasta(destino, pasta_));
    EXPECT_FALSE(DentroDaPasta(raiz_ / "Dic2" / "X.csv", pasta_));
}

TEST_F(NewWithFeatures, AppearsWholeUnderANewNameOnly)
{
    CriaDicionarioCom(pasta_, "NOVO", "PM,POSTE,90,\r\n");
    EXPECT_EQ(Conteudo("NOVO"), "PM,POSTE,90,\r\n");
    // Never over a dictionary there, in any letter case.
    Arquivo("agua", "LC,CERCA,0,\r\n");
    try {
        CriaDicionarioCom(pasta_, "AGUA", "PM,X,0,\r\n");
        ADD_FAILURE() << "made over an existing file";
    } catch (const ErroES& erro) {
        EXPECT_EQ(erro.codigo(), 80);
    }
    EXPECT_EQ(LeArquivo(pasta_ / "agua.TXT"), "LC,CERCA,0,\r\n");

    // A write that fails leaves no dictionary, not even an empty one.
    {
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Renomear, "");
        EXPECT_THROW(CriaDicionarioCom(pasta_, "OUTRO", "PM,X,0,\r\n"), ErroES);
    }
    EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{"NOVO.TXT", "agua.TXT"}));

    for (int i = 0; i < MaxDic - 2; ++i)
        Arquivo("D" + std::to_string(i), "");
    EXPECT_THROW(CriaDicionarioCom(pasta_, "D32", "PM,X,0,\r\n"), ErroDestino);
    EXPECT_FALSE(fs::exists(pasta_ / "D32.TXT"));
}

// Undo writes a state back byte for byte, under the same rule as every write: only over the file the
// table was read from, as it was read.
TEST_F(Export, GivenBytesGoOverTheFileOnlyWhileItIsAsRead)
{
    Arquivo("AGUA", "PM,POSTE,90,\n");
    LerRegistroLinha(armazem_, "AGUA");
    GravaConteudoArqDicionario(armazem_, "AGUA", "LC,CERCA,0,\n");
    EXPECT_EQ(Conteudo("AGUA"), "LC,CERCA,0,\n");
    GravaConteudoArqDicionario(armazem_, "AGUA", "PM,POSTE,90,\n"); // the table's origin moved with it
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\n");

    Arquivo("AGUA", "AC,OUTRO,0,\r\n");
    EXPECT_THROW(GravaConteudoArqDicionario(armazem_, "AGUA", "LC,CERCA,0,\n"), ErroTabelaDesatualizada);
    EXPECT_EQ(Conteudo("AGUA"), "AC,OUTRO,0,\r\n");
    // What GravaArqDicionario writes for a table is its content.
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "AGUA");
    EXPECT_EQ(ConteudoArqDicionario(armazem_), "AC,OUTRO,0,\r\n");
}

} // namespace
} // namespace kvr::teste
