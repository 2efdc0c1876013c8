// Reading a file to import: a dictionary file or a spreadsheet's CSV, in the encodings editors write,
// line by line under Incluir's rules, every line that cannot be used told by its number and why; then
// the features weighed against the dictionary they would go into.
#include <gtest/gtest.h>

#include "PastaDic.h"
#include "store/Erros.h"
#include "store/ImportacaoDic.h"

namespace kvr::teste {
namespace {

using Import = PastaDicTest;

// A feature as a test writes it: type letters, name, seconds, line.
struct Esperada {
    const char* tipo;
    std::string nome; // Windows-1252
    int tempo;
    int linha;
};

std::string Letras(std::uint8_t tipo)
{
    const char* texto = TextoTipo(tipo);
    return texto ? texto : "?";
}

std::vector<std::string> Feicoes(const std::vector<FeicaoLida>& lidas)
{
    std::vector<std::string> textos;
    for (const FeicaoLida& f : lidas)
        textos.push_back(std::to_string(f.Linha) + ":" + Letras(f.Feicao.Tipo) + "," + f.Feicao.Nome + ","
                         + std::to_string(f.Feicao.Tempo));
    return textos;
}
std::vector<std::string> Feicoes(const std::vector<Esperada>& esperadas)
{
    std::vector<std::string> textos;
    for (const Esperada& e : esperadas)
        textos.push_back(std::to_string(e.linha) + ":" + e.tipo + "," + e.nome + "," + std::to_string(e.tempo));
    return textos;
}

// The refused lines' numbers, and whether each reason holds the expected words.
struct Recusa {
    int linha;
    const char* trecho; // UTF-8
};
void ConfereRecusas(const std::vector<LinhaRecusada>& recusadas, const std::vector<Recusa>& esperadas)
{
    ASSERT_EQ(recusadas.size(), esperadas.size()) << [&] {
        std::string todas;
        for (const LinhaRecusada& r : recusadas)
            todas += "\n  " + std::to_string(r.Linha) + ": " + r.Motivo;
        return todas;
    }();
    for (std::size_t i = 0; i < esperadas.size(); ++i) {
        EXPECT_EQ(recusadas[i].Linha, esperadas[i].linha) << recusadas[i].Motivo;
        EXPECT_NE(recusadas[i].Motivo.find(esperadas[i].trecho), std::string::npos)
            << "line " << recusadas[i].Linha << ": " << recusadas[i].Motivo << " (expected: " << esperadas[i].trecho << ")";
    }
}

struct Caso {
    const char* nome;
    FormatoImportacao formato;
    std::string bytes;
    const char* codificacao;
    std::vector<Esperada> feicoes;
    std::vector<Recusa> recusas;
};

// Windows-1252 names as the store keeps them.
const std::string POCO = "POCO";

class ImportLines : public ::testing::TestWithParam<Caso> {};

TEST_P(ImportLines, GiveTheFeaturesAndEveryLineThatCannotBeUsed)
{
    const Caso& caso = GetParam();
    const LeituraImportacao leitura = LeImportacao(caso.bytes, caso.formato);
    EXPECT_EQ(leitura.Codificacao, caso.codificacao);
    EXPECT_EQ(Feicoes(leitura.Feicoes), Feicoes(caso.feicoes));
    ConfereRecusas(leitura.Recusadas, caso.recusas);
    // Nothing that could not be read is ever stored as '?'.
    for (const FeicaoLida& f : leitura.Feicoes)
        EXPECT_EQ(f.Feicao.Nome.find('?'), std::string::npos) << f.Feicao.Nome;
}

const FormatoImportacao TXT = FormatoImportacao::Dicionario;
const FormatoImportacao CSV = FormatoImportacao::Planilha;

INSTANTIATE_TEST_SUITE_P(
    Import, ImportLines,
    ::testing::Values(
        // The program's own files, and what old editors leave: CR alone, LF alone, blank lines, a byte 26.
        Caso{"own_file", TXT, "PM,POSTE,90,\r\nLC,CERCA,0,\r\nMA,PLACA,0,\r\n", "Windows-1252",
             {{"PM", "POSTE", 90, 1}, {"LC", "CERCA", 0, 2}, {"MA", "PLACA", 0, 3}}, {}},
        Caso{"line_ends", TXT, "PM,A,1,\rLC,B,0,\n\n  AC,C,0,\r\n\x1A", "Windows-1252",
             {{"PM", "A", 1, 1}, {"LC", "B", 0, 2}, {"AC", "C", 0, 4}}, {}},
        Caso{"after_byte_26", TXT, "PM,A,1,\r\n\x1APM,B,2,\r\n", "Windows-1252", {{"PM", "A", 1, 1}},
             {{2, "depois do caractere 26"}}},
        // Incluir's name rule: trimmed, capitals, accents dropped; the name the file had is kept to show.
        Caso{"name_rule_cp1252", TXT, "PM,po\xE7o d'\xE1gua,90,\r\n", "Windows-1252", {{"PM", "POCO_DAGUA", 90, 1}}, {}},
        Caso{"name_rule_utf8", TXT, "PM,Poço,90,\r\nLC,Ação 2,0,\r\n", "UTF-8",
             {{"PM", POCO, 90, 1}, {"LC", "ACAO_2", 0, 2}}, {}},
        // Every reason a dictionary line cannot be used, each on its line.
        Caso{"txt_refusals", TXT,
             "XX,ESTRANHA,0,\r\nPM,SEMFIM\r\nPM,SEMTEMPO,90\r\nPM,*APAGADA,0,\r\nPM,TEMPO,abc,\r\nPM,GRANDE,65536,\r\n"
             "PM,DEMAIS,0,x\r\nPM,!!!,0,\r\nPM," + std::string(61, 'A') + ",0,\r\nPM,BOA,65535,\r\n",
             "Windows-1252", {{"PM", "BOA", 65535, 10}},
             {{1, "tipo desconhecido"},
              {2, "vírgula depois do nome"},
              {3, "vírgula depois do tempo"},
              {4, "\"*\""},
              {5, "\"abc\" não é um número"},
              {6, "fora de 0 a 65535"},
              {7, "depois da terceira vírgula"},
              {8, "nome vazio"},
              {9, "mais de 60 caracteres"}}},
        // A spreadsheet's CSV, as "Exportar…" writes it and as spreadsheets save it.
        Caso{"csv_export", CSV, "\xEF\xBB\xBFTipo;Nome;Tempo\r\nPM;POSTE;00:01:30\r\nLC;CERCA;00:00:00\r\n", "UTF-8 com BOM",
             {{"PM", "POSTE", 90, 2}, {"LC", "CERCA", 0, 3}}, {}},
        Caso{"csv_any_case_and_blanks", CSV, "tipo;NOME;tempo\npm; rio doce ;1:02:03\n;;\nac;Lago;\n", "Windows-1252",
             {{"PM", "RIO_DOCE", 3723, 2}, {"AC", "LAGO", 0, 4}}, {}},
        Caso{"csv_columns_by_header", CSV, "Nome,Obs,Tempo,Tipo\nPOSTE,ao lado da ponte,00:00:10,PM\n", "Windows-1252",
             {{"PM", "POSTE", 10, 2}}, {}},
        Caso{"csv_tab_and_quotes", CSV, "PM\t\"A;B\"\t00:00:01\nLC\t\"DITO \"\"X\"\"\"\t\n", "Windows-1252",
             {{"PM", "AB", 1, 1}, {"LC", "DITO_X", 0, 2}}, {}},
        Caso{"csv_refusals", CSV,
             "Tipo;Nome;Tempo\nXY;A;\n;B;\nPM;C;90\nPM;D;00:60:00\nPM;E;00:00:60\nPM;F;18:12:16\nPM;\"G;00:00:01\n"
             "PM;H;1:2:3:4\nPM;I;18:12:15\n",
             "Windows-1252", {{"PM", "I", 65535, 10}},
             {{2, "\"XY\" desconhecido"},
              {3, "tipo vazio"},
              {4, "\"90\" não está na forma hh:mm:ss"},
              {5, "minutos maiores que 59"},
              {6, "segundos maiores que 59"},
              {7, "passa de 18:12:15"},
              {8, "aspas"},
              {9, "forma hh:mm:ss"}}},
        Caso{"csv_column_too_many", CSV, "PM;A;00:00:01;X\nPM;B;00:00:02;;\n", "Windows-1252", {{"PM", "B", 2, 2}},
             {{1, "mais colunas"}}},
        Caso{"csv_header_without_name", CSV, "Tipo;Tempo\nPM;00:00:01\nLC;00:00:02\n", "Windows-1252", {},
             {{1, "não tem a coluna Nome"}, {2, "não tem a coluna Nome"}, {3, "não tem a coluna Nome"}}},
        // A character Windows-1252 has no form for is told, never turned into '?'.
        Caso{"no_cp1252_form", CSV, "PM;MUŁA;00:00:01\nPM;€URO;00:00:02\nLC;SOL 😀;\n", "UTF-8",
             {{"PM", "URO", 2, 2}}, {{1, "\"Ł\" (U+0141)"}, {3, "(U+1F600)"}}},
        Caso{"no_cp1252_form_txt", TXT, "PM,ŁÓDŹ,0,\r\n", "UTF-8", {}, {{1, "(U+0141)"}}},
        // UTF-16, as Windows' Notepad and Excel's "Unicode text" save it.
        Caso{"utf16_le", CSV, std::string("\xFF\xFEP\0M\0;\0P\0O\0\xC7\0O\0;\0\r\0\n\0", 22), "UTF-16 LE",
             {{"PM", POCO, 0, 1}}, {}},
        Caso{"utf16_be", TXT, std::string("\xFE\xFF\0L\0C\0,\0R\0,\0\x30\0,", 16), "UTF-16 BE", {{"LC", "R", 0, 1}}, {}},
        // Bytes that are not text in the file's encoding.
        Caso{"bad_utf8", CSV, "\xEF\xBB\xBFPM;OK;\nPM;R\xE9U;\n", "UTF-8 com BOM", {{"PM", "OK", 0, 1}},
             {{2, "byte 0xE9"}}}),
    [](const ::testing::TestParamInfo<Caso>& caso) { return std::string(caso.param.nome); });

TEST(ImportReading, KeepsTheNameTheFileHadWhenTheRuleChangedIt)
{
    const LeituraImportacao leitura = LeImportacao("PM;Poço d'água;\nPM;POSTE;\n", FormatoImportacao::Planilha);
    ASSERT_EQ(leitura.Feicoes.size(), 2u);
    EXPECT_EQ(leitura.Feicoes[0].Feicao.Nome, "POCO_DAGUA");
    EXPECT_EQ(leitura.Feicoes[0].NomeLido, "Poço d'água");
    EXPECT_EQ(leitura.Feicoes[0].Texto, "PM;Poço d'água;");
    EXPECT_EQ(leitura.Feicoes[1].NomeLido, "");
}

// The dictionary it goes into decides the rest: a name it has, a name twice in the file, 100 features.
TEST(ImportWeighing, ANameTheDictionaryHasANameTwiceAndTheHundredthFeature)
{
    std::string csv;
    for (int i = 1; i <= 5; ++i)
        csv += "PM;F" + std::to_string(i) + ";\n";
    csv += "LC;f2;\nAC;POSTE;\n";
    const LeituraImportacao leitura = LeImportacao(csv, FormatoImportacao::Planilha);

    std::vector<RegistroFei> existentes(1);
    existentes[0].Tipo = TipoPM;
    existentes[0].Nome = "POSTE";
    ClassificacaoImportacao c = ClassificaImportacao(leitura, existentes, "AGUA");
    EXPECT_EQ(c.Incluidas.size(), 5u);
    ConfereRecusas(c.Recusadas, {{6, "já vem na linha 2"}, {7, "AGUA já tem a feição POSTE"}});

    // 97 already there: three more fit, the rest are told.
    existentes.resize(97);
    for (int i = 1; i < 97; ++i) {
        existentes[static_cast<std::size_t>(i)].Tipo = TipoLC;
        existentes[static_cast<std::size_t>(i)].Nome = "X" + std::to_string(i);
    }
    c = ClassificaImportacao(leitura, existentes, "AGUA");
    EXPECT_EQ(Feicoes(c.Incluidas), (std::vector<std::string>{"1:PM,F1,0", "2:PM,F2,0", "3:PM,F3,0"}));
    ConfereRecusas(c.Recusadas, {{4, "passaria de 100 feições"},
                                 {5, "passaria de 100 feições"},
                                 {6, "já vem na linha 2"},
                                 {7, "já tem a feição POSTE"}});
}

TEST_F(Import, AFileFromAFolderWithAccentsReadByItsExtension)
{
    const fs::path pasta = raiz_ / fs::u8path("Importação de campo");
    fs::create_directory(pasta);
    EscreveArquivo(pasta / fs::u8path("Poço água.csv"), "Tipo;Nome;Tempo\r\nPM;POSTE;00:00:05\r\n");
    EscreveArquivo(pasta / fs::u8path("Poço água.TxT"), "LC,CERCA,0,\r\n");
    EscreveArquivo(pasta / fs::u8path("Poço água.xls"), "PM;POSTE;\r\n");
    EXPECT_EQ(Feicoes(LeImportacao(pasta / fs::u8path("Poço água.csv")).Feicoes),
              std::vector<std::string>{"2:PM,POSTE,5"});
    EXPECT_EQ(Feicoes(LeImportacao(pasta / fs::u8path("Poço água.TxT")).Feicoes),
              std::vector<std::string>{"1:LC,CERCA,0"});
    EXPECT_THROW(LeImportacao(pasta / fs::u8path("Poço água.xls")), ErroStore);
    EXPECT_THROW(LeImportacao(pasta / fs::u8path("falta.csv")), ErroES);
    // Far larger than any dictionary: never read whole.
    EscreveArquivo(pasta / "grande.csv", std::string(MaiorArquivoDic + 1, 'x'));
    try {
        LeImportacao(pasta / "grande.csv");
        ADD_FAILURE() << "a file over 1 MiB was read";
    } catch (const ErroES& erro) {
        EXPECT_EQ(erro.codigo(), ErroES::CodigoGrandeDemais);
    }
}

} // namespace
} // namespace kvr::teste
