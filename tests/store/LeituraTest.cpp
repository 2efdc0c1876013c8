// Reading a dictionary file into the feature table, and whether the table then holds the whole file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdint>
#include <string>
#include <vector>

#include "PastaDic.h"
#include "store/AcessoArquivo.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Erros.h"

namespace kvr::teste {
namespace {

struct Fei {
    std::uint8_t tipo;
    std::string nome;
    std::uint16_t tempo;
};

// The table holds `esperados` from record 0 on, and every record after them is still in its reset state.
void ConfereTabela(const ArmazemDic& armazem, const std::vector<Fei>& esperados)
{
    for (std::size_t i = 0; i < armazem.BufferFei.size(); ++i) {
        const RegistroFei& r = armazem.BufferFei[i];
        const Fei e = i < esperados.size() ? esperados[i] : Fei{TipoNenhum, "*", 0};
        EXPECT_EQ(int(r.Tipo), int(e.tipo)) << "record " << i;
        EXPECT_EQ(r.Nome, e.nome) << "record " << i;
        EXPECT_EQ(r.Tempo, e.tempo) << "record " << i;
    }
}

struct CasoLeitura {
    const char* descricao;
    std::string bytes;
    std::vector<Fei> registros;
    bool completa; // the table holds the whole file, so writing it back loses nothing
};

std::ostream& operator<<(std::ostream& os, const CasoLeitura& caso) { return os << caso.descricao; }

const std::string Brancos250(250, ' ');
const std::string Nome60(60, 'N');

const CasoLeitura CasosLeitura[] = {
    {"CR LF", "PM,POSTE,90,\r\nLC,CERCA,0,\r\n", {{TipoPM, "POSTE", 90}, {TipoLC, "CERCA", 0}}, true},
    {"CR alone", "PM,POSTE,90,\rLC,CERCA,0,\r", {{TipoPM, "POSTE", 90}, {TipoLC, "CERCA", 0}}, true},
    {"no line end after the last line", "PM,POSTE,90,\r\nLC,CERCA,0,", {{TipoPM, "POSTE", 90}, {TipoLC, "CERCA", 0}}, true},
    {"CR CR LF", "PM,A,1,\r\r\nLC,B,2,\r\n", {{TipoPM, "A", 1}, {TipoLC, "B", 2}}, true},
    {"LF CR: two line ends, the blank line between them skipped", "PM,A,1,\n\rLC,B,2,", {{TipoPM, "A", 1}, {TipoLC, "B", 2}}, true},
    {"one line ended by LF alone", "PM,POSTE,90,\n", {{TipoPM, "POSTE", 90}}, true},
    {"LF alone, as a Linux editor writes", "PM,POSTE,90,\nLC,CERCA,0,\n", {{TipoPM, "POSTE", 90}, {TipoLC, "CERCA", 0}}, true},
    {"LF alone, last line without one", "PM,POSTE,90,\nLC,CERCA,0,", {{TipoPM, "POSTE", 90}, {TipoLC, "CERCA", 0}}, true},
    {"CR LF, CR and LF mixed", "PM,A,1,\r\nLC,B,2,\rAC,C,3,\nMA,D,4,\r\n", {{TipoPM, "A", 1}, {TipoLC, "B", 2}, {TipoAC, "C", 3}, {TipoMA, "D", 4}}, true},
    {"blank lines and leading blanks", "\r\n\r\n  PM,POSTE,90,\r\n", {{TipoPM, "POSTE", 90}}, true},
    {"tabs and control characters before lines", "\t \x01PM,A,1,\r\n\r\n\t\r\n\x1FLC,B,2,\r\n",
     {{TipoPM, "A", 1}, {TipoLC, "B", 2}}, true},
    {"blanks inside the name and after the last comma", "PM, PO STE ,90,  \t\r\n", {{TipoPM, " PO STE ", 90}}, true},
    {"byte 26 ends the file", "PM,A,1,\r\n\x1ALC,B,2,\r\n", {{TipoPM, "A", 1}}, false},
    {"byte 26 as the last byte", "PM,A,1,\r\n\x1A", {{TipoPM, "A", 1}}, true},
    {"byte 26 first", "\x1APM,A,1,\r\n", {}, false},
    {"byte 26 after blanks", "PM,A,1,\r\n  \x1A  LC,B,2,\r\n", {{TipoPM, "A", 1}}, false},
    {"byte 26 within a line cuts it", "PM,A,1,\r\nLC,B\x1A,2,\r\n", {{TipoPM, "A", 1}, {TipoLC, "*", 0}}, false},
    {"empty file", "", {}, true},
    {"blanks only", " \r\n\t\r\n\r", {}, true},
    {"missing final comma", "PM,POSTE,90\r\n", {{TipoPM, "POSTE", 0}}, false},
    {"empty time without final comma", "PM,POSTE,\r\n", {{TipoPM, "POSTE", 0}}, true},
    {"name cut: a hidden record that hides nothing after it", "PM,POSTE\r\nLC,CERCA,0,\r\n",
     {{TipoPM, "*", 0}, {TipoLC, "CERCA", 0}}, false},
    {"type alone with its comma", "PM,\r\nLC,B,2,\r\n", {{TipoPM, "*", 0}, {TipoLC, "B", 2}}, false},
    {"empty name", "PM,,5,\r\n", {{TipoPM, "", 5}}, true},
    {"name of 60", "AC," + Nome60 + ",7,\r\n", {{TipoAC, Nome60, 7}}, true},
    {"name of 61 is cut to 60", "AC," + Nome60 + "X,7,\r\n", {{TipoAC, Nome60, 7}}, false},
    {"a name beginning with * is hidden", "PM,*A,1,\r\nLC,B,2,\r\n", {{TipoPM, "*A", 1}, {TipoLC, "B", 2}}, false},
    {"a tab and high bytes inside a name", "MA,A\tB\xC7\xFF,3,\r\n", {{TipoMA, "A\tB\xC7\xFF", 3}}, true},
    {"an LF inside a name ends its line", "MA,A\nB,3,\r\n", {{TipoMA, "*", 0}}, false},
    {"all four types", "LC,A,1,\r\nAC,B,2,\r\nMA,C,3,\r\nPM,D,4,\r\n",
     {{TipoLC, "A", 1}, {TipoAC, "B", 2}, {TipoMA, "C", 3}, {TipoPM, "D", 4}}, true},
    {"only the first two letters of the type count", "PMX,A,1,\r\nMAC ,B,2,\r\n", {{TipoPM, "A", 1}, {TipoMA, "B", 2}}, true},
    {"65535", "PM,A,65535,\r\n", {{TipoPM, "A", 65535}}, true},
    {"65536 keeps its low 16 bits", "PM,A,65536,\r\n", {{TipoPM, "A", 0}}, false},
    {"-1 keeps its low 16 bits", "PM,A,-1,\r\n", {{TipoPM, "A", 65535}}, false},
    {"time with leading blanks and sign", "PM,A, 90,\r\nLC,B,+7,\r\nAC,C,007,\r\n",
     {{TipoPM, "A", 90}, {TipoLC, "B", 7}, {TipoAC, "C", 7}}, true},
    {"text after the third comma", "PM,A,1,extra,\r\nLC,B,2,\r\n", {{TipoPM, "A", 1}, {TipoLC, "B", 2}}, false},
    {"unknown type hides no later line", "XX,A,1,\r\nPM,B,2,\r\nzz\r\nLC,C,3,\r\n", {{TipoPM, "B", 2}, {TipoLC, "C", 3}}, false},
    {"type letters in small case are unknown", "pm,A,1,\r\nLC,B,2,\r\n", {{TipoLC, "B", 2}}, false},
    {"a line without commas", "PM\r\nLC,B,2,\r\n", {{TipoLC, "B", 2}}, false},
    // The line is cut after 255 characters, before the comma that would close the time.
    {"line over 255 characters", "PM,POSTE," + Brancos250 + "90,\r\nLC,B,2,\r\n", {{TipoPM, "POSTE", 0}, {TipoLC, "B", 2}}, false},
};

class Reading : public PastaDicTest, public ::testing::WithParamInterface<CasoLeitura> {};

TEST_P(Reading, FillsTheTableAndTellsWhetherItHoldsTheWholeFile)
{
    Arquivo("DIC", GetParam().bytes);
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "DIC");
    ConfereTabela(armazem_, GetParam().registros);
    EXPECT_EQ(armazem_.TabelaFeiCompleta, GetParam().completa);
    EXPECT_EQ(ArquivosAbertosEm(pasta_), 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, Reading, ::testing::ValuesIn(CasosLeitura));

// A table that is not whole says where and why, counting lines as an editor does (blank ones too).
using IncompleteTable = PastaDicTest;

TEST_F(IncompleteTable, TellsTheLineAndTheRule)
{
    const struct {
        std::string bytes;
        std::string motivo; // Windows-1252
    } casos[] = {
        {"PM,A,1,\r\n\r\nXX,B,2,\r\n", "linha 3: tipo desconhecido (os tipos s\xE3o PM, LC, AC e MA)"},
        {"PM,A,1,\nLC,B,2,extra\n", "linha 2: texto depois da terceira v\xEDrgula"},
        {"PM,A,1\r\n", "linha 1: falta a v\xEDrgula depois do tempo"},
        {"PM,A\r\n", "linha 1: falta a v\xEDrgula depois do nome"},
        {"\r\n\r\nPM,*A,1,\r\n", "linha 3: nome come\xE7" "a com \"*\""},
        {"PM,A,70000,\r\n", "linha 1: tempo fora de 0 a 65535 segundos"},
        {"AC," + std::string(61, 'N') + ",7,\r\n", "linha 1: nome com mais de 60 caracteres"},
        {"PM,A," + std::string(260, ' ') + "1,\r\n", "linha 1: mais de 255 caracteres"},
        {"PM,A,1,\r\n\x1A" "LC,B,2,\r\n", "h\xE1 bytes depois do caractere 26 (fim de texto)"},
        {"PM,A,x,\r\n", "linha 1: o tempo \"x\" n\xE3o \xE9 um n\xFAmero"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.bytes);
        Arquivo("DIC", caso.bytes);
        PreparaBufferFei(armazem_);
        try {
            LerRegistroLinha(armazem_, "DIC");
        } catch (const ErroConversao&) {
        }
        EXPECT_FALSE(armazem_.TabelaFeiCompleta);
        EXPECT_EQ(armazem_.MotivoIncompleta, caso.motivo);
        EXPECT_THROW(GravaArqDicionario(armazem_, "DIC"), ErroTabelaIncompleta);
    }
    std::string cento1;
    for (int i = 0; i < 101; ++i)
        cento1 += "PM,F" + std::to_string(i) + ",1,\r\n";
    Arquivo("DIC", cento1);
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "DIC");
    EXPECT_EQ(armazem_.MotivoIncompleta, "linha 101: mais de 100 fei\xE7\xF5" "es");
}

class ReadingAFile : public PastaDicTest {
protected:
    static std::string Linhas(int quantidade)
    {
        std::string texto;
        for (int i = 0; i < quantidade; ++i)
            texto += "PM,F" + std::to_string(i) + "," + std::to_string(i) + ",\r\n";
        return texto;
    }
};

TEST_F(ReadingAFile, AHundredLinesFillTheTable)
{
    Arquivo("CEM", Linhas(100) + "\r\n  \r\n\x1A");
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "CEM");
    EXPECT_EQ(armazem_.BufferFei[99].Nome, "F99");
    EXPECT_TRUE(armazem_.TabelaFeiCompleta);
}

// What stands behind a byte 26 is never read, so the table cannot be written back without losing it.
TEST_F(ReadingAFile, BytesAfterAByte26LeaveTheTableIncomplete)
{
    Arquivo("CEM", Linhas(100) + "\x1A" "PM,DEPOIS,1,\r\n");
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "CEM");
    EXPECT_EQ(armazem_.BufferFei[99].Nome, "F99");
    EXPECT_FALSE(armazem_.TabelaFeiCompleta);
    EXPECT_THROW(GravaArqDicionario(armazem_, "CEM"), ErroTabelaIncompleta);
}

TEST_F(ReadingAFile, TheHundredAndFirstLineDoesNotFit)
{
    Arquivo("CENTO1", Linhas(101));
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "CENTO1");
    for (int i = 0; i < MaxFei; ++i)
        EXPECT_EQ(armazem_.BufferFei[i].Nome, "F" + std::to_string(i));
    EXPECT_FALSE(armazem_.TabelaFeiCompleta);
}

TEST_F(ReadingAFile, ATimeThatIsNoNumberStopsTheReadingAtItsLine)
{
    Arquivo("ERRO", "PM,A,1,\r\nLC,B,2,\r\nPM,POSTE,abc,\r\nAC,C,3,\r\n");
    PreparaBufferFei(armazem_);
    armazem_.TabelaFeiCompleta = true;
    try {
        LerRegistroLinha(armazem_, "ERRO");
        FAIL() << "no error";
    } catch (const ErroConversao& erro) {
        EXPECT_STREQ(erro.what(), "'abc' is not a valid integer value");
    }
    // What came before stays, with the type and name of the failing line; nothing after it is read.
    ConfereTabela(armazem_, {{TipoPM, "A", 1}, {TipoLC, "B", 2}, {TipoPM, "POSTE", 0}});
    EXPECT_FALSE(armazem_.TabelaFeiCompleta);
    EXPECT_EQ(ArquivosAbertosEm(pasta_), 0);
}

TEST_F(ReadingAFile, AnEmptyTimeOrOneBeyond32BitsIsAConversionError)
{
    for (const char* tempo : {"", " ", "1 ", "2147483648", "9x"}) {
        SCOPED_TRACE(std::string("time '") + tempo + "'");
        Arquivo("ERRO", std::string("PM,A,") + tempo + ",\r\n");
        PreparaBufferFei(armazem_);
        try {
            LerRegistroLinha(armazem_, "ERRO");
            ADD_FAILURE() << "no error for '" << tempo << "'";
        } catch (const ErroConversao& erro) {
            EXPECT_EQ(erro.what(), "'" + std::string(tempo) + "' is not a valid integer value");
        }
        EXPECT_FALSE(armazem_.TabelaFeiCompleta);
    }
}

TEST_F(ReadingAFile, AMissingFileIsFileNotFound)
{
    armazem_.TabelaFeiCompleta = true;
    try {
        LerRegistroLinha(armazem_, "NADA");
        FAIL() << "no error";
    } catch (const ErroES& erro) {
        EXPECT_STREQ(erro.what(), "File not found");
        EXPECT_EQ(erro.codigo(), 2);
    }
    EXPECT_FALSE(armazem_.TabelaFeiCompleta);
}

TEST_F(ReadingAFile, AMissingFolderIsCreatedBeforeTheOpen)
{
    fs::remove(pasta_);
    EXPECT_THROW(LerRegistroLinha(armazem_, "NADA"), ErroES);
    EXPECT_TRUE(fs::is_directory(pasta_));
}

TEST_F(ReadingAFile, AFolderNamedAsTheDictionaryIsFileAccessDenied)
{
    fs::create_directory(pasta_ / "PASTA.TXT");
    try {
        LerRegistroLinha(armazem_, "PASTA");
        FAIL() << "no error";
    } catch (const ErroES& erro) {
        EXPECT_STREQ(erro.what(), "File access denied");
    }
}

#ifndef _WIN32
// A FIFO with nobody writing, or a device, in a dictionary's place: reading, counting and measuring it
// refuse at once instead of blocking the window or reading without end.
TEST_F(ReadingAFile, AFifoOrADeviceIsRefusedAtOnce)
{
    ASSERT_EQ(::mkfifo((pasta_ / "FIFO.TXT").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", pasta_ / "ZERO.TXT");
    for (const char* nome : {"FIFO", "ZERO"}) {
        SCOPED_TRACE(nome);
        const fs::path arquivo = pasta_ / (std::string(nome) + ".TXT");
        try {
            LerRegistroLinha(armazem_, nome);
            FAIL() << "read";
        } catch (const ErroES& erro) {
            EXPECT_EQ(erro.codigo(), ErroES::CodigoNaoComum);
            EXPECT_EQ(std::string(erro.what()), std::string(nome) + ".TXT n\xE3o \xE9 um arquivo comum (\xE9 um FIFO, um "
                                                                   "dispositivo ou um soquete)");
        }
        EXPECT_THROW(NumFeicoesArq(arquivo), ErroES);
        EXPECT_THROW(TamanhoArq(arquivo), ErroES);
        EXPECT_TRUE(ProblemaDeLeitura(arquivo).has_value());
    }
}
#endif

TEST_F(ReadingAFile, FindsTheFileWhateverTheLetterCaseOfItsExtension)
{
    EscreveArquivo(pasta_ / "MINUSC.txt", "PM,A,1,\r\n");
    EscreveArquivo(pasta_ / "MISTO.tXt", "LC,B,2,\r\n");
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "MINUSC");
    ConfereTabela(armazem_, {{TipoPM, "A", 1}});
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "MISTO");
    ConfereTabela(armazem_, {{TipoLC, "B", 2}});
#ifdef _WIN32
    // The file system ignores letter case in the whole name.
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "minusc");
    ConfereTabela(armazem_, {{TipoPM, "A", 1}});
#else
    // The name itself is compared exactly.
    EXPECT_THROW(LerRegistroLinha(armazem_, "minusc"), ErroES);
#endif
}

TEST_F(ReadingAFile, AWindows1252NameFindsItsUtf8File)
{
    EscreveArquivo(pasta_ / fs::u8path(u8"PO\u00C7O.TXT"), "PM,A,1,\r\n"); // POÇO.TXT on disk
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "PO\xC7O");
    ConfereTabela(armazem_, {{TipoPM, "A", 1}});
}

#ifndef _WIN32 // names there are UTF-16: no name on disk can fail to convert
TEST_F(ReadingAFile, ANameOnDiskThatIsNotUtf8IsFoundByItsCatalogueName)
{
    EscreveArquivo(pasta_ / "PO\xC7O.txt", "PM,A,1,\r\n"); // POÇO.txt in Windows-1252 bytes, as copied from elsewhere
    PreparaBufferDic(armazem_);
    PreencheRegistroDic(armazem_);
    ASSERT_EQ(armazem_.QtdDic, 1);
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, armazem_.BufferDic[0].Nome);
    ConfereTabela(armazem_, {{TipoPM, "A", 1}});
    // Writing goes to the same file, and creating the name again is refused.
    armazem_.BufferFei[1] = {TipoLC, "B", 2};
    GravaArqDicionario(armazem_, armazem_.BufferDic[0].Nome);
    EXPECT_EQ(LeArquivo(pasta_ / "PO\xC7O.txt"), "PM,A,1,\r\nLC,B,2,\r\n");
    EXPECT_THROW(CriaArqDicionario(pasta_, armazem_.BufferDic[0].Nome), ErroES);
    EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{"PO\xC7O.txt"}));
}
#endif

TEST_F(ReadingAFile, APreparedTableIsNotWhole)
{
    Arquivo("DIC", "PM,A,1,\r\n");
    LerRegistroLinha(armazem_, "DIC");
    ASSERT_TRUE(armazem_.TabelaFeiCompleta);
    PreparaBufferFei(armazem_);
    EXPECT_FALSE(armazem_.TabelaFeiCompleta);
}

// A read that fails at any block, even past the last line (where the whole file is taken for the
// check before a rewrite), leaves a table that is never written back.
TEST_F(IncompleteTable, AReadThatFailsAtAnyBlockNeverLeavesATableThatCanBeWritten)
{
    std::string grande;
    for (int i = 0; i < 100; ++i)
        grande += "PM,F" + std::to_string(i) + ",1,\r\n";
    grande += "\x1A" + std::string(200 * 1024, 'x'); // bytes behind a byte 26: read only for the check
    for (const std::string& bytes : {std::string("PM,A,1,\r\n"), grande}) {
        for (int bloco = 1; bloco <= 5; ++bloco) {
            Arquivo("DIC", bytes);
            int vistos = 0;
            DefineInjetorFalhas([&](OperacaoArquivo op, const fs::path&) {
                return op == OperacaoArquivo::Ler && ++vistos == bloco ? EIO : 0;
            });
            PreparaBufferFei(armazem_);
            bool falhou = false;
            try {
                LerRegistroLinha(armazem_, "DIC");
            } catch (const ErroES&) {
                falhou = true;
            }
            DefineInjetorFalhas({});
            if (!falhou)
                continue; // the file had fewer blocks than that
            SCOPED_TRACE("read failed at block " + std::to_string(bloco) + " of a file of " + std::to_string(bytes.size()));
            EXPECT_FALSE(armazem_.TabelaFeiCompleta);
            EXPECT_FALSE(armazem_.OrigemFei.has_value());
            EXPECT_THROW(GravaArqDicionario(armazem_, "DIC"), ErroTabelaIncompleta);
            EXPECT_EQ(Conteudo("DIC"), bytes);
        }
    }
}

} // namespace
} // namespace kvr::teste
