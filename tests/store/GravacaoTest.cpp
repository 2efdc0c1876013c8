// Writing the feature table to its file, the write/read round trip, and creating dictionary files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PastaDic.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Erros.h"
#include "store/GravacaoAtomica.h"

namespace kvr::teste {
namespace {

const std::uint8_t Tipos[] = {TipoPM, TipoLC, TipoAC, TipoMA};

std::string LinhaDoArquivo(const RegistroFei& r)
{
    return std::string(TextoTipo(r.Tipo)) + "," + r.Nome + "," + std::to_string(r.Tempo) + ",\r\n";
}

class Writing : public PastaDicTest {
protected:
    // Puts `registros` into a table that counts as read whole, as after reading an empty file.
    // DIC.TXT empty, and a table built by hand: whole, and tied to no file it was read from.
    void Tabela(const std::vector<RegistroFei>& registros)
    {
        Arquivo("DIC", "");
        PreparaBufferFei(armazem_);
        ASSERT_LE(registros.size(), armazem_.BufferFei.size());
        std::copy(registros.begin(), registros.end(), armazem_.BufferFei.begin());
        armazem_.TabelaFeiCompleta = true;
    }

    void ConfereIdaEVolta(const std::vector<RegistroFei>& registros)
    {
        Tabela(registros);
        GravaArqDicionario(armazem_, "DIC");
        std::string esperado;
        for (const RegistroFei& r : registros)
            esperado += LinhaDoArquivo(r);
        EXPECT_EQ(Conteudo("DIC"), esperado);

        PreparaBufferFei(armazem_);
        LerRegistroLinha(armazem_, "DIC");
        EXPECT_TRUE(armazem_.TabelaFeiCompleta);
        for (std::size_t i = 0; i < armazem_.BufferFei.size(); ++i) {
            const RegistroFei& lido = armazem_.BufferFei[i];
            const RegistroFei escrito = i < registros.size() ? registros[i] : RegistroFei{};
            EXPECT_EQ(int(lido.Tipo), int(escrito.Tipo)) << "record " << i;
            EXPECT_EQ(lido.Nome, escrito.Nome) << "record " << i;
            EXPECT_EQ(lido.Tempo, escrito.Tempo) << "record " << i;
        }
    }
};

TEST_F(Writing, ExamplesMakeTheRoundTrip)
{
    ConfereIdaEVolta({{TipoPM, "POSTE", 90}, {TipoLC, "CERCA", 0}});
    ConfereIdaEVolta({{TipoPM, "", 0}, {TipoAC, std::string(60, 'Z'), 65535}, {TipoMA, "A\xC7\xC3O \xBA", 1}});
    ConfereIdaEVolta({{TipoPM, " BRANCO ", 59}, {TipoLC, "A\tB", 60}, {TipoAC, "\x01\xFF", 3600}});
    ConfereIdaEVolta({});
}

TEST_F(Writing, HundredsOfRandomRecordsMakeTheRoundTrip)
{
    // Any byte but the comma, the line ends and byte 26 may stand in a name; a name never begins with "*".
    std::vector<char> permitidos;
    for (int b = 0; b < 256; ++b)
        if (b != ',' && b != '\r' && b != '\n' && b != 26)
            permitidos.push_back(static_cast<char>(b));
    std::mt19937 aleatorio(20240611);
    for (int rodada = 0; rodada < 20; ++rodada) {
        SCOPED_TRACE("round " + std::to_string(rodada));
        std::vector<RegistroFei> registros(MaxFei);
        for (RegistroFei& r : registros) {
            r.Tipo = Tipos[aleatorio() % 4];
            r.Nome.clear();
            const std::size_t tamanho = aleatorio() % (LarguraNomeFei + 1);
            while (r.Nome.size() < tamanho) {
                const char c = permitidos[aleatorio() % permitidos.size()];
                if (!(r.Nome.empty() && c == '*'))
                    r.Nome += c;
            }
            r.Tempo = static_cast<std::uint16_t>(aleatorio());
        }
        ConfereIdaEVolta(registros);
        if (HasFailure())
            break;
    }
}

TEST_F(Writing, HiddenRecordsAreNotWrittenAndTypeZeroEndsTheTable)
{
    Tabela({{TipoPM, "A", 1}, {TipoLC, "*", 0}, {TipoLC, "*B", 2}, {TipoAC, "C", 3}, {TipoNenhum, "D", 4}, {TipoPM, "E", 5}});
    GravaArqDicionario(armazem_, "DIC");
    EXPECT_EQ(Conteudo("DIC"), "PM,A,1,\r\nAC,C,3,\r\n");
}

TEST_F(Writing, AnEmptyTableLeavesAnEmptyFile)
{
    Tabela({});
    Arquivo("DIC", "PM,VELHO,1,\r\n");
    GravaArqDicionario(armazem_, "DIC");
    EXPECT_EQ(Conteudo("DIC"), "");
}

TEST_F(Writing, RefusesATableThatDoesNotHoldTheWholeFile)
{
    std::string cento1;
    for (int i = 0; i < 101; ++i)
        cento1 += "PM,F" + std::to_string(i) + ",1,\r\n";
    Arquivo("DIC", cento1);
    Arquivo("OUTRO", "PM,A,1,\r\nPM,B,x,\r\n");
    const auto pastaAntes = NomesNaPasta(pasta_);

    const auto recusa = [&](const char* situacao) {
        EXPECT_THROW(GravaArqDicionario(armazem_, "DIC"), ErroTabelaIncompleta) << situacao;
        EXPECT_EQ(Conteudo("DIC"), cento1) << situacao;
        EXPECT_EQ(NomesNaPasta(pasta_), pastaAntes) << situacao;
    };
    recusa("never read");
    LerRegistroLinha(armazem_, "DIC");
    recusa("read 100 of 101 lines");
    PreparaBufferFei(armazem_);
    recusa("reset");
    armazem_.TabelaFeiCompleta = true;
    EXPECT_THROW(LerRegistroLinha(armazem_, "OUTRO"), ErroConversao);
    recusa("read that failed part way");
}

TEST_F(Writing, ReplacesAFileWhoseExtensionIsInSmallLetters)
{
    EscreveArquivo(pasta_ / "MINUSC.txt", "");
    Tabela({{TipoPM, "A", 1}});
    GravaArqDicionario(armazem_, "MINUSC");
    EXPECT_EQ(LeArquivo(pasta_ / "MINUSC.txt"), "PM,A,1,\r\n");
    EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{"DIC.TXT", "MINUSC.txt"}));
}

TEST_F(Writing, LeavesNoTemporaryFileAndNoFileOpen)
{
    Tabela({{TipoPM, "A", 1}});
    for (int i = 0; i < 3; ++i)
        GravaArqDicionario(armazem_, "DIC");
    armazem_.OrigemFei.reset(); // as a table built by hand, it may go to another file
    GravaArqDicionario(armazem_, "NOVO");
    EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{"DIC.TXT", "NOVO.TXT"}));
    EXPECT_EQ(ArquivosAbertosEm(pasta_), 0);
}

#ifndef _WIN32 // POSIX permission bits
TEST_F(Writing, KeepsTheFilesPermissions)
{
    Tabela({{TipoPM, "A", 1}});
    fs::permissions(pasta_ / "DIC.TXT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    GravaArqDicionario(armazem_, "DIC");
    EXPECT_EQ(fs::status(pasta_ / "DIC.TXT").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

TEST_F(Writing, CreatesTheMissingFolder)
{
    Tabela({{TipoPM, "A", 1}});
    fs::remove_all(pasta_);
    GravaArqDicionario(armazem_, "DIC");
    EXPECT_EQ(Conteudo("DIC"), "PM,A,1,\r\n");
}

TEST_F(Writing, AFolderInTheFilesPlaceFailsLeavingNoTemporaryFile)
{
    Tabela({{TipoPM, "A", 1}});
    fs::create_directory(pasta_ / "PASTA.TXT");
    EXPECT_THROW(GravaArqDicionario(armazem_, "PASTA"), ErroES);
    EXPECT_TRUE(fs::is_directory(pasta_ / "PASTA.TXT"));
    EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{"DIC.TXT", "PASTA.TXT"}));
}

// Names with accents, one right before the extension, and letters whose UTF-8 form holds a byte
// Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D): created, replaced, listed and read
// back under the same name, and no other file is left. On Windows this takes wide names all the way.
TEST_F(Writing, AccentedNamesAreCreatedRewrittenListedAndRead)
{
    const struct {
        const char* nome;    // Windows-1252
        const char* noDisco; // UTF-8
    } casos[] = {
        {"PO\xC7", u8"PO\u00C7.TXT"},
        {"A\xC7\xC3O", u8"A\u00C7\u00C3O.TXT"},
        {"\xC1GUA", u8"\u00C1GUA.TXT"},
        {"\xCD\xCF\xD0\xDD", u8"\u00CD\u00CF\u00D0\u00DD.TXT"},
        {"\x80URO", u8"\u20ACURO.TXT"},
        {"ma\xE7\xE3", u8"ma\u00E7\u00E3.TXT"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.noDisco);
        fs::remove_all(pasta_);
        CriaArqDicionario(pasta_, caso.nome);
        PreparaBufferFei(armazem_);
        LerRegistroLinha(armazem_, caso.nome);
        armazem_.BufferFei[0] = {TipoPM, "A", 1};
        GravaArqDicionario(armazem_, caso.nome);
        armazem_.BufferFei[1] = {TipoLC, "B", 2};
        GravaArqDicionario(armazem_, caso.nome);
        EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{caso.noDisco}));
        EXPECT_EQ(LeArquivo(pasta_ / fs::u8path(caso.noDisco)), "PM,A,1,\r\nLC,B,2,\r\n");

        PreparaBufferDic(armazem_);
        PreencheRegistroDic(armazem_);
        EXPECT_EQ(armazem_.QtdDic, 1);
        if (armazem_.QtdDic != 1)
            continue;
        EXPECT_EQ(armazem_.BufferDic[0].Nome, caso.nome);
        EXPECT_EQ(armazem_.BufferDic[0].NumFeicoes, "2");
        PreparaBufferFei(armazem_);
        LerRegistroLinha(armazem_, armazem_.BufferDic[0].Nome);
        EXPECT_EQ(armazem_.BufferFei[1].Nome, "B");
        EXPECT_TRUE(armazem_.TabelaFeiCompleta);
    }
}

// A rewrite while another reader holds the file. POSIX moves the name and the reader goes on with the
// old content whole. Windows does not replace an open file: the write fails, leaving the old file and
// no temporary one, and succeeds once the reader has closed it.
TEST_F(Writing, ARewriteWhileAnotherReaderHoldsTheFile)
{
    Tabela({{TipoPM, "A", 1}});
    GravaArqDicionario(armazem_, "DIC");
    auto leitor = std::make_unique<std::ifstream>(pasta_ / "DIC.TXT", std::ios::binary);
    ASSERT_TRUE(*leitor);
    armazem_.BufferFei[0] = {TipoLC, "B", 2};
#ifdef _WIN32
    try {
        GravaArqDicionario(armazem_, "DIC");
        ADD_FAILURE() << "an open file was replaced";
    } catch (const ErroES& erro) {
        EXPECT_STREQ(erro.what(), "File access denied");
    }
    EXPECT_EQ(Conteudo("DIC"), "PM,A,1,\r\n");
    EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{"DIC.TXT"}));
#else
    GravaArqDicionario(armazem_, "DIC");
    EXPECT_EQ(Conteudo("DIC"), "LC,B,2,\r\n");
#endif
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*leitor), {}), "PM,A,1,\r\n");
    leitor.reset();
    GravaArqDicionario(armazem_, "DIC");
    EXPECT_EQ(Conteudo("DIC"), "LC,B,2,\r\n");
    EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{"DIC.TXT"}));
}

using CreatingADictionary = PastaDicTest;

TEST_F(CreatingADictionary, MakesAnEmptyFileAndItsFolders)
{
    const fs::path pasta = raiz_ / "a" / "b" / "Dic";
    CriaArqDicionario(pasta, "NOVO");
    EXPECT_TRUE(fs::is_regular_file(pasta / "NOVO.TXT"));
    EXPECT_EQ(fs::file_size(pasta / "NOVO.TXT"), 0u);
    EXPECT_EQ(ArquivosAbertosEm(pasta), 0);
}

TEST_F(CreatingADictionary, AWindows1252NameIsUtf8OnDisk)
{
    CriaArqDicionario(pasta_, "PO\xC7O");
    EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{u8"PO\u00C7O.TXT"}));
}

TEST_F(CreatingADictionary, NeverEmptiesAFileThatExists)
{
    const struct {
        const char* noDisco; // UTF-8
        const char* nome;    // Windows-1252
    } casos[] = {
        {"NOME.TXT", "NOME"},
        {"nome.txt", "NOME"},
        {"Nome.Txt", "NOME"},
        {"NOME.txt", "NOME"},
        {"NOME.TXT", "nome"},
        {u8"A\u00C7\u00C3O.TXT", "a\xE7\xE3o"}, // AÇÃO.TXT, creating ação
        {u8"a\u00E7\u00E3o.txt", "A\xC7\xC3O"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.noDisco);
        fs::remove_all(pasta_);
        fs::create_directory(pasta_);
        EscreveArquivo(pasta_ / fs::u8path(caso.noDisco), "PM,GUARDADO,1,\r\n");
        try {
            CriaArqDicionario(pasta_, caso.nome);
            ADD_FAILURE() << caso.noDisco << " emptied by creating " << caso.nome;
        } catch (const ErroES& erro) {
            EXPECT_STREQ(erro.what(), "I/O error 80");
            EXPECT_EQ(erro.codigo(), 80);
        }
        EXPECT_EQ(LeArquivo(pasta_ / fs::u8path(caso.noDisco)), "PM,GUARDADO,1,\r\n");
        EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{caso.noDisco}));
    }
}

TEST_F(CreatingADictionary, AFolderWithTheFilesNameAlsoPreventsIt)
{
    fs::create_directory(pasta_ / "NOME.TXT");
    EXPECT_THROW(CriaArqDicionario(pasta_, "NOME"), ErroES);
    EXPECT_TRUE(fs::is_directory(pasta_ / "NOME.TXT"));
}

// Temporary files a killed program left behind go at start-up; young ones may belong to a running copy.
TEST_F(Writing, AbandonedTemporaryFilesAreRemovedOnlyWhenOld)
{
    Arquivo("POCO", "PM,A,0,\r\n");
    const fs::path velho = pasta_ / ".kvr-tmp-POCO.TXT.abc123";
    const fs::path novo = pasta_ / ".kvr-tmp-POCO.TXT.def456";
    const fs::path alheio = pasta_ / "notas.tmp";
    for (const fs::path& p : {velho, novo, alheio})
        EscreveArquivo(p, "x");
    fs::create_directory(pasta_ / ".kvr-tmp-pasta");
    const auto duasHoras = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(velho, duasHoras);
    fs::last_write_time(alheio, duasHoras);

    EXPECT_EQ(RemoveTemporariosAbandonados(pasta_), 1);
    EXPECT_EQ(NomesNaPasta(pasta_),
              (std::set<std::string>{"POCO.TXT", ".kvr-tmp-POCO.TXT.def456", "notas.tmp", ".kvr-tmp-pasta"}));
    EXPECT_EQ(RemoveTemporariosAbandonados(raiz_ / "nao-existe"), 0);
}

TEST(DiretotioDic, TheDicFolderInsideTheProgramsIsCreatedWithItsParents)
{
    const PastaTemporaria temporaria;
    const fs::path& raiz = temporaria.Caminho();
    EXPECT_EQ(DiretotioDic(raiz / "prog" / "bin"), raiz / "prog" / "bin" / "Dic");
    EXPECT_TRUE(fs::is_directory(raiz / "prog" / "bin" / "Dic"));
    // A folder that cannot be made is left for the next file operation to report.
    EscreveArquivo(raiz / "arquivo", "");
    EXPECT_NO_THROW(DiretotioDic(raiz / "arquivo"));
}

TEST(CaminhoArqDicionario, TheFileThatExistsOrTheExactName)
{
    const PastaTemporaria temporaria;
    const fs::path& raiz = temporaria.Caminho();
    EscreveArquivo(raiz / "BAIXA.txt", "");
    EXPECT_EQ(CaminhoArqDicionario(raiz, "BAIXA"), raiz / "BAIXA.txt");
    EXPECT_EQ(CaminhoArqDicionario(raiz, "NOVO"), raiz / "NOVO.TXT");
    EXPECT_EQ(CaminhoArqDicionario(raiz, "baixa"), raiz / "baixa.TXT");
}

// A table goes back only to the file it was read from, and only while that file holds what was read:
// another program, a download or a second copy of this one may have written it since.
TEST_F(Writing, WritesOnlyToTheFileTheTableCameFromWhileItHoldsWhatWasRead)
{
    Arquivo("DIC", "PM,A,1,\r\n");
    Arquivo("OUTRO", "LC,B,2,\r\n");
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "DIC");
    armazem_.BufferFei[1] = {TipoAC, "NOVA", 0};

    EXPECT_THROW(GravaArqDicionario(armazem_, "OUTRO"), ErroTabelaDesatualizada);
    EXPECT_EQ(Conteudo("OUTRO"), "LC,B,2,\r\n");

    const struct {
        const char* situacao;
        std::string agora; // what another writer left in DIC
    } mudancas[] = {
        {"another feature added", "PM,A,1,\r\nLC,DELE,0,\r\n"},
        {"same size, other bytes", "PM,B,1,\r\n"},
        {"emptied", ""},
    };
    for (const auto& mudanca : mudancas) {
        Arquivo("DIC", mudanca.agora);
        EXPECT_THROW(GravaArqDicionario(armazem_, "DIC"), ErroTabelaDesatualizada) << mudanca.situacao;
        EXPECT_EQ(Conteudo("DIC"), mudanca.agora) << mudanca.situacao;
    }
    fs::remove(pasta_ / "DIC.TXT");
    EXPECT_THROW(GravaArqDicionario(armazem_, "DIC"), ErroTabelaDesatualizada) << "deleted";
    EXPECT_FALSE(fs::exists(pasta_ / "DIC.TXT"));

    // Read again, the table is the file's, and each write it makes keeps it so.
    Arquivo("DIC", "PM,A,1,\r\n");
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "DIC");
    armazem_.BufferFei[1] = {TipoAC, "NOVA", 0};
    GravaArqDicionario(armazem_, "DIC");
    armazem_.BufferFei[2] = {TipoLC, "OUTRA", 0};
    GravaArqDicionario(armazem_, "DIC");
    EXPECT_EQ(Conteudo("DIC"), "PM,A,1,\r\nAC,NOVA,0,\r\nLC,OUTRA,0,\r\n");
}

#ifndef _WIN32
// A dictionary that is a symbolic link is written through it: the file it points to takes the new
// content, and the link stays a link.
TEST_F(Writing, WritesThroughASymbolicLink)
{
    const fs::path fora = raiz_ / "em-outro-lugar";
    fs::create_directory(fora);
    EscreveArquivo(fora / "REAL.TXT", "PM,A,1,\r\n");
    fs::create_symlink("../em-outro-lugar/REAL.TXT", pasta_ / "LIGADO.TXT");
    fs::create_symlink(pasta_ / "LIGADO.TXT", pasta_ / "DUPLO.TXT"); // a link to the link

    for (const char* nome : {"LIGADO", "DUPLO"}) {
        PreparaBufferFei(armazem_);
        LerRegistroLinha(armazem_, nome);
        ASSERT_TRUE(armazem_.TabelaFeiCompleta) << nome;
        armazem_.BufferFei[PrimeiroLivreFei(armazem_)] = {TipoLC, nome, 0};
        GravaArqDicionario(armazem_, nome);
        EXPECT_TRUE(fs::is_symlink(pasta_ / (std::string(nome) + ".TXT"))) << nome;
    }
    EXPECT_EQ(LeArquivo(fora / "REAL.TXT"), "PM,A,1,\r\nLC,LIGADO,0,\r\nLC,DUPLO,0,\r\n");
    EXPECT_EQ(NomesNaPasta(fora), std::set<std::string>{"REAL.TXT"}); // no temporary file left there
    EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{"DUPLO.TXT", "LIGADO.TXT"}));
}
#endif

} // namespace
} // namespace kvr::teste
