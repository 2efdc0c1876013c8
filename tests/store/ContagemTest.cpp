// Counting a file's features and measuring its size.
#include <gtest/gtest.h>

#include <string>

#include "PastaDic.h"
#include "store/ArquivoDic.h"
#include "store/Erros.h"

namespace kvr::teste {
namespace {

struct CasoContagem {
    const char* descricao;
    std::string bytes;
    int contagem;
};

std::ostream& operator<<(std::ostream& os, const CasoContagem& caso) { return os << caso.descricao; }

std::string Repete(const std::string& linha, int vezes)
{
    std::string texto;
    for (int i = 0; i < vezes; ++i)
        texto += linha;
    return texto;
}

const CasoContagem CasosContagem[] = {
    {"empty file", "", 0},
    {"MA without PM, LC or AC", "MA,POSTE,0,\r\n", 0},
    {"MA whose name holds AC", "MA,PLACA,0,\r\n", 1},
    {"a line with two sequences counts once", "LC,ACUDE,0,\r\n", 1},
    {"blank lines never count", "\r\n\r\n \r\n", 0},
    {"CR LF lines", "PM,A,1,\r\nLC,B,2,\r\nAC,C,3,\r\n", 3},
    {"CR alone", "PM,A,1,\rLC,B,2,\r", 2},
    {"LF alone ends a line, as CR alone does", "PM,A,1,\nLC,B,2,\n", 2},
    {"one long line holding PM counts once", std::string(200000, 'x') + "PM" + std::string(200000, 'y'), 1},
    {"letter case counts", "pm,a,1,\r\nLc,b,2,\r\n", 0},
    {"anywhere in the line", "XX,NAPMZ,0,\r\n", 1},
    {"a sequence split by a line end", "XP\r\nM,0,\r\n", 0},
    {"nothing after byte 26", "PM,A,1,\r\n\x1APM,B,2,\r\n", 1},
    {"byte 26 within a line", "XX,P\x1AM,0,\r\n", 0},
    {"a long line is taken whole", "XX," + std::string(300, 'x') + "PM,0,\r\n", 1},
    {"101 lines", Repete("PM,A,1,\r\n", 101), 101},
};

class FeatureCount : public PastaDicTest, public ::testing::WithParamInterface<CasoContagem> {};

TEST_P(FeatureCount, CountsTheLinesHoldingPmLcOrAc)
{
    Arquivo("DIC", GetParam().bytes);
    EXPECT_EQ(NumFeicoesArq(pasta_ / "DIC.TXT"), GetParam().contagem);
    EXPECT_EQ(ArquivosAbertosEm(pasta_), 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, FeatureCount, ::testing::ValuesIn(CasosContagem));

using FeatureCountOfAFile = PastaDicTest;

TEST_F(FeatureCountOfAFile, AMissingFileIsFileNotFound)
{
    try {
        NumFeicoesArq(pasta_ / "NADA.TXT");
        FAIL() << "no error";
    } catch (const ErroES& erro) {
        EXPECT_STREQ(erro.what(), "File not found");
    }
}

using FileSize = PastaDicTest;

TEST_F(FileSize, TheSizeInBytes)
{
    Arquivo("VAZIO", "");
    Arquivo("DIC", "PM,POSTE,90,\r\n");
    EXPECT_EQ(TamanhoArq(pasta_ / "VAZIO.TXT"), 0);
    EXPECT_EQ(TamanhoArq(pasta_ / "DIC.TXT"), 14);
    EXPECT_EQ(ArquivosAbertosEm(pasta_), 0);
}

TEST_F(FileSize, AFolderOrAMissingFileDoesNotOpen)
{
    fs::create_directory(pasta_ / "PASTA.TXT");
    for (const fs::path& caminho : {pasta_ / "PASTA.TXT", pasta_ / "NADA.TXT", pasta_}) {
        try {
            TamanhoArq(caminho);
            ADD_FAILURE() << "no error for " << caminho;
        } catch (const ErroES& erro) {
            EXPECT_EQ(erro.what(), "Cannot open file " + caminho.string());
        }
    }
}

TEST_F(FileSize, ThePathInTheMessageIsInWindows1252)
{
    const fs::path pasta = pasta_ / fs::u8path(u8"A\u00C7\u00C3O.TXT"); // AÇÃO.TXT, a folder
    fs::create_directory(pasta);
    try {
        TamanhoArq(pasta);
        FAIL() << "no error";
    } catch (const ErroES& erro) {
        const char separador = static_cast<char>(fs::path::preferred_separator);
        EXPECT_EQ(erro.what(), "Cannot open file " + pasta_.string() + separador + "A\xC7\xC3O.TXT");
    }
}

} // namespace
} // namespace kvr::teste
