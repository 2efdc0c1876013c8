// The feature table's list rows, its total and the lookup by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PastaDic.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"

namespace kvr::teste {
namespace {

const std::string Total = "Total de fei\xE7\xF5" "es...: "; // "Total de feições...: " in Windows-1252

ArmazemDic ComRegistros(const std::vector<RegistroFei>& registros)
{
    ArmazemDic armazem;
    std::copy(registros.begin(), registros.end(), armazem.BufferFei.begin());
    return armazem;
}

std::vector<std::pair<std::string, int>> Linhas(const VistaFeicoes& vista)
{
    std::vector<std::pair<std::string, int>> linhas;
    for (const ItemVista& item : vista.Linhas)
        linhas.emplace_back(item.Texto, item.Indice);
    return linhas;
}

using Linha = std::pair<std::string, int>;

TEST(AtualizaList, TheTextOfEachRowAndTheTotal)
{
    ArmazemDic armazem = ComRegistros({
        {TipoPM, "POSTE", 90},
        {TipoLC, "CERCA", 0},
        {TipoAC, "LAGO", 65535},
        {TipoMA, "MATA", 3600},
        {TipoPM, "", 0},
        {TipoPM, "A\xC7\xC3O", 1},
    });
    const VistaFeicoes vista = AtualizaList(armazem);
    EXPECT_EQ(Linhas(vista), (std::vector<Linha>{
                                 {"pm POSTE 00:01:30 ", 0},
                                 {"lc CERCA  ", 1},
                                 {"ac LAGO 18:12:15 ", 2},
                                 {"ma MATA 01:00:00 ", 3},
                                 {"pm   ", 4},
                                 {"pm A\xC7\xC3O 00:00:01 ", 5},
                             }));
    EXPECT_EQ(vista.Total, Total + "6");
    EXPECT_EQ(armazem.QtdFei, 6);
}

TEST(AtualizaList, AnEmptyTable)
{
    ArmazemDic armazem;
    armazem.QtdFei = 9;
    const VistaFeicoes vista = AtualizaList(armazem);
    EXPECT_TRUE(vista.Linhas.empty());
    EXPECT_EQ(vista.Total, Total + "0");
    EXPECT_EQ(armazem.QtdFei, 0);
}

TEST(AtualizaList, RowsKeepTheirRecordPastHiddenOnes)
{
    ArmazemDic armazem = ComRegistros({
        {TipoPM, "A", 0},
        {TipoLC, "*", 0},
        {TipoPM, "C", 0},
        {TipoAC, "*D", 5},
        {TipoLC, "E", 0},
        {TipoNenhum, "F", 0}, // ends the table
        {TipoPM, "G", 0},
    });
    const VistaFeicoes vista = AtualizaList(armazem);
    EXPECT_EQ(Linhas(vista), (std::vector<Linha>{{"pm A  ", 0}, {"pm C  ", 2}, {"lc E  ", 4}}));
    EXPECT_EQ(vista.Total, Total + "3");
    EXPECT_EQ(armazem.QtdFei, 3);
}

TEST(AtualizaList, AFullTable)
{
    ArmazemDic armazem;
    for (int i = 0; i < MaxFei; ++i)
        armazem.BufferFei[i] = {TipoLC, "F" + std::to_string(i), 0};
    const VistaFeicoes vista = AtualizaList(armazem);
    ASSERT_EQ(vista.Linhas.size(), 100u);
    EXPECT_EQ(vista.Linhas[99].Texto, "lc F99  ");
    EXPECT_EQ(vista.Linhas[99].Indice, 99);
    EXPECT_EQ(vista.Total, Total + "100");
}

using AtualizaListOfAFile = PastaDicTest;

TEST_F(AtualizaListOfAFile, ACutLineDoesNotShiftTheRowsAfterIt)
{
    Arquivo("DIC", "PM,A,1,\r\nPM,B\r\nXX,Y,0,\r\nLC,C,3,\r\n");
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "DIC");
    const VistaFeicoes vista = AtualizaList(armazem_);
    EXPECT_EQ(Linhas(vista), (std::vector<Linha>{{"pm A 00:00:01 ", 0}, {"lc C 00:00:03 ", 2}}));
    EXPECT_EQ(armazem_.BufferFei[vista.Linhas[1].Indice].Nome, "C");
}

TEST(LocalizarNoBufferFei, TheIndexOr200AndNothingElseChanges)
{
    ArmazemDic armazem = ComRegistros({{TipoPM, "A", 0}, {TipoLC, "B", 0}, {TipoAC, "C", 0}});
    armazem.QtdFei = 77;
    EXPECT_EQ(LocalizarNoBufferFei(armazem, "B"), 1);
    for (const char* ausente : {"X", "b", "", "BB"})
        EXPECT_EQ(LocalizarNoBufferFei(armazem, ausente), NaoEncontrado) << ausente;
    EXPECT_EQ(armazem.QtdFei, 77); // a lookup writes no count
    EXPECT_EQ(PrimeiroLivreFei(armazem), 3);
}

TEST(LocalizarNoBufferFei, AHiddenRecordIsStillCompared)
{
    ArmazemDic armazem = ComRegistros({{TipoPM, "A", 0}, {TipoLC, "*B", 0}, {TipoAC, "C", 0}, {TipoPM, "*", 0}});
    EXPECT_EQ(LocalizarNoBufferFei(armazem, "*B"), 1);
    EXPECT_EQ(LocalizarNoBufferFei(armazem, "C"), 2);
    EXPECT_EQ(LocalizarNoBufferFei(armazem, "*"), 3);
    AtualizaList(armazem);
    EXPECT_EQ(armazem.QtdFei, 2);
    EXPECT_EQ(LocalizarNoBufferFei(armazem, "B"), NaoEncontrado);
    EXPECT_EQ(PrimeiroLivreFei(armazem), 4); // the first free record, not the count of rows
}

TEST(LocalizarNoBufferFei, AFullTableOffersNoFreeRecord)
{
    ArmazemDic armazem;
    for (int i = 0; i < MaxFei; ++i)
        armazem.BufferFei[i] = {TipoPM, "F" + std::to_string(i), 0};
    EXPECT_EQ(LocalizarNoBufferFei(armazem, "F99"), 99);
    EXPECT_EQ(LocalizarNoBufferFei(armazem, "F100"), NaoEncontrado);
    EXPECT_EQ(PrimeiroLivreFei(armazem), MaxFei);
}

TEST(TextoTotal, TheLabelWithTheTotal)
{
    EXPECT_EQ(TextoTotal(0), Total + "0");
    EXPECT_EQ(TextoTotal(123), Total + "123");
}

} // namespace
} // namespace kvr::teste
