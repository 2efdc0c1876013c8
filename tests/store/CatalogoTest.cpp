// The catalogue of dictionaries: its fill from the folder, the drop-down's items and the lookup by name.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <algorithm>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "PastaDic.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Erros.h"
#include "store/GravacaoAtomica.h"
#include "store/HoraLocal.h"

namespace kvr::teste {
namespace {

// Sets a file's last change to `segundos` and `nanos` past the epoch, through the system's own call.
bool MudaHoraDoArquivo(const fs::path& caminho, std::time_t segundos, long nanos)
{
#ifdef _WIN32
    // FILETIME counts 100 ns from 1601.
    const ULONGLONG unidades = (static_cast<ULONGLONG>(segundos) + 11644473600ULL) * 10000000ULL + nanos / 100;
    const FILETIME tempo{static_cast<DWORD>(unidades), static_cast<DWORD>(unidades >> 32)};
    const HANDLE arquivo = ::CreateFileW(caminho.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (arquivo == INVALID_HANDLE_VALUE)
        return false;
    const bool mudou = ::SetFileTime(arquivo, nullptr, &tempo, &tempo);
    ::CloseHandle(arquivo);
    return mudou;
#else
    const timespec tempos[2] = {{segundos, nanos}, {segundos, nanos}};
    return ::utimensat(AT_FDCWD, caminho.c_str(), tempos, 0) == 0;
#endif
}

class Catalogue : public PastaDicTest {
protected:
    void Dicionario(const std::string& nomeNoDisco, int feicoes)
    {
        std::string texto;
        for (int i = 0; i < feicoes; ++i)
            texto += "PM,F" + std::to_string(i) + ",1,\r\n";
        EscreveArquivo(pasta_ / fs::u8path(nomeNoDisco), texto);
    }

    void Preenche()
    {
        PreparaBufferDic(armazem_);
        PreencheRegistroDic(armazem_);
    }

    std::vector<std::string> Nomes() const
    {
        std::vector<std::string> nomes;
        for (int i = 0; i < armazem_.QtdDic; ++i)
            nomes.push_back(armazem_.BufferDic[i].Nome);
        return nomes;
    }

    static void ConfereReposta(const RegistroDic& entrada)
    {
        EXPECT_EQ(entrada.Nome, "*");
        EXPECT_EQ(entrada.Data, "*");
        EXPECT_EQ(entrada.Hora, "*");
        EXPECT_EQ(entrada.Tamanho, "0");
        EXPECT_EQ(entrada.NumFeicoes, "0");
    }
};

TEST_F(Catalogue, AMissingOrEmptyFolderGivesAnEmptyCatalogue)
{
    for (const fs::path& pasta : {raiz_ / "nada", pasta_}) {
        armazem_.Pasta = pasta;
        armazem_.QtdDic = 7;
        Preenche();
        EXPECT_EQ(armazem_.QtdDic, 0);
        for (const RegistroDic& entrada : armazem_.BufferDic)
            ConfereReposta(entrada);
        EXPECT_TRUE(AtualizaListDic(armazem_).empty());
        EXPECT_EQ(armazem_.QtdDic, 0);
    }
    EXPECT_FALSE(fs::exists(raiz_ / "nada")); // the fill does not make the folder
}

TEST_F(Catalogue, ThirtyTwoFilesGive31Entries)
{
    for (int i = 31; i >= 0; --i) {
        char nome[16];
        std::snprintf(nome, sizeof nome, "D%02d.TXT", i);
        Dicionario(nome, 1);
    }
    Preenche();
    ASSERT_EQ(armazem_.QtdDic, MaxDic);
    const std::vector<ItemVista> itens = AtualizaListDic(armazem_);
    ASSERT_EQ(itens.size(), 31u);
    EXPECT_EQ(armazem_.QtdDic, 31);
    for (int i = 0; i < 31; ++i) {
        char nome[16];
        std::snprintf(nome, sizeof nome, "D%02d", i);
        EXPECT_EQ(itens[i].Texto, nome);
        EXPECT_EQ(itens[i].Indice, i);
    }
    // The 32nd file is nowhere.
    EXPECT_EQ(LocalizarNoBufferDic(armazem_, "D31"), NaoEncontrado);
    EXPECT_EQ(LocalizarNoBufferDic(armazem_, "D30"), 30);
}

TEST_F(Catalogue, NamesSortIgnoringLetterCaseThenByBytes)
{
    for (const char* nome : {"b.TXT", "_X.TXT", "A.TXT", "C.TXT", "ab.TXT", "a.TXT", "B.TXT", "0.TXT"})
        Dicionario(nome, 1);
    Preenche();
#ifdef _WIN32
    // Names that differ in letter case alone are one file, which keeps the name it was made with.
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"0", "A", "ab", "b", "C", "_X"}));
#else
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"0", "A", "a", "ab", "B", "b", "C", "_X"}));
#endif
}

TEST_F(Catalogue, OnlyRegularFilesEndingInTxtInAnyLetterCase)
{
    Dicionario("REAL.TXT", 2);
    Dicionario("minusc.txt", 1);
    Dicionario("Misto.Txt", 1);
    Dicionario("LEIAME.DOC", 1);
    Dicionario("TXT", 1);
    Dicionario(".kvr-tmp-REAL.TXT.a1B2c3", 1);
    fs::create_directory(pasta_ / "PASTA.TXT");
    fs::create_directory(pasta_ / "AAA.TXT"); // a folder listed first by name
#ifndef _WIN32 // libstdc++ makes no symbolic links on Windows
    fs::create_directory_symlink(pasta_ / "PASTA.TXT", pasta_ / "ELO.TXT");
    fs::create_symlink(pasta_ / "sumiu", pasta_ / "QUEBRADO.TXT");
#endif
    Preenche();
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"minusc", "Misto", "REAL"}));
    EXPECT_EQ(armazem_.BufferDic[2].NumFeicoes, "2");
    ConfereReposta(armazem_.BufferDic[3]);
}

TEST_F(Catalogue, AUtf8FileNameComesBackAsWindows1252)
{
    Dicionario(u8"PO\u00C7O.TXT", 1);
    Preenche();
    ASSERT_EQ(armazem_.QtdDic, 1);
    EXPECT_EQ(armazem_.BufferDic[0].Nome, "PO\xC7O");
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, armazem_.BufferDic[0].Nome);
    EXPECT_EQ(armazem_.BufferFei[0].Nome, "F0");
}

// ŁĄKA and ŁĘKA have no Windows-1252 form: both would read "??KA". Each is listed as a file that cannot be
// used, with the characters that tell it apart, and nothing reaches either through the name "??KA".
TEST_F(Catalogue, ANameWithNoWindows1252FormIsListedUnusableAndNeverAliased)
{
    Dicionario(u8"\u0141\u0104KA.TXT", 1);
    Dicionario(u8"\u0141\u0118KA.TXT", 2);
    Dicionario("AGUA.TXT", 3);
    Preenche();
    ASSERT_EQ(armazem_.QtdDic, 3);
    EXPECT_TRUE(armazem_.BufferDic[0].Legivel());
    std::vector<std::string> problemas;
    for (int i = 1; i < 3; ++i) {
        EXPECT_FALSE(armazem_.BufferDic[i].Legivel());
        problemas.push_back(armazem_.BufferDic[i].Problema);
    }
    std::sort(problemas.begin(), problemas.end());
    const std::string fim = ", fora do Windows-1252); renomeie o arquivo para us\xE1-lo";
    EXPECT_EQ(problemas, (std::vector<std::string>{
                             "o nome do arquivo tem letras que o programa n\xE3o representa (U+0141 U+0104" + fim,
                             "o nome do arquivo tem letras que o programa n\xE3o representa (U+0141 U+0118" + fim}));

    EXPECT_EQ(CaminhoArqDicionario(pasta_, "??KA"), pasta_ / "??KA.TXT");
    EXPECT_FALSE(ExisteArqDicionario(pasta_, "??KA"));
    EXPECT_FALSE(LocalizaArqDicionarioSemCaixa(pasta_, "??KA"));
    EXPECT_THROW(LerRegistroLinha(armazem_, "??KA"), ErroES);
    // Nothing writes a name with "?": not a new dictionary, not a rewrite, not a copy.
    for (const std::function<void()>& grava : std::vector<std::function<void()>>{
             [&] { CriaArqDicionario(pasta_, "??KA"); },
             [&] { GravacaoAtomica gravacao(pasta_ / "??KA.TXT"); },
         }) {
        try {
            grava();
            ADD_FAILURE() << "written";
        } catch (const ErroES& erro) {
            EXPECT_EQ(erro.codigo(), ErroES::CodigoNomeInvalido);
        }
    }
    EXPECT_EQ(NomesNaPasta(pasta_).size(), 3u);
}

TEST_F(Catalogue, FieldsAreCutToTheirWidths)
{
    Dicionario("ABCDEFGHIJKLMNOPQRST.TXT", 3); // 20 characters of name
    Dicionario("N00.TXT", 0);
    Dicionario("N09.TXT", 9);
    Dicionario("N10.TXT", 10);
    Dicionario("N12.TXT", 12);
    Dicionario("N29.TXT", 29);
    Dicionario("N100.TXT", 100);
    // 123456789 bytes, nine digits, as a sparse file whose byte 26 keeps the count quick.
    EscreveArquivo(pasta_ / "GRANDE.TXT", "\x1A");
    fs::resize_file(pasta_ / "GRANDE.TXT", 123456789);
    Preenche();
    ASSERT_EQ(Nomes(), (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "GRANDE", "N00", "N09", "N10", "N100", "N12", "N29"}));
    const auto& dic = armazem_.BufferDic;
    EXPECT_EQ(dic[0].NumFeicoes, "3");
    EXPECT_EQ(dic[0].Tamanho, "30");
    EXPECT_EQ(dic[1].Tamanho, "12345678");
    EXPECT_EQ(dic[1].NumFeicoes, "0");
    // A count of 10 or more keeps its first digit.
    EXPECT_EQ(dic[2].NumFeicoes, "0");
    EXPECT_EQ(dic[3].NumFeicoes, "9");
    EXPECT_EQ(dic[4].NumFeicoes, "1");
    EXPECT_EQ(dic[5].NumFeicoes, "1");
    EXPECT_EQ(dic[6].NumFeicoes, "1");
    EXPECT_EQ(dic[7].NumFeicoes, "2");
    ConfereReposta(dic[8]);
    // The cut name names no file.
    try {
        LerRegistroLinha(armazem_, dic[0].Nome);
        FAIL() << "no error";
    } catch (const ErroES& erro) {
        EXPECT_STREQ(erro.what(), "File not found");
    }
}

TEST_F(Catalogue, DateAndTimeOfTheLastChange)
{
    const struct {
        std::time_t segundos;
        long nanos;
    } instantes[] = {{1700000000, 0}, {1700000000, 999999999}, {946684799, 0}, {1234567890, 500000000}};
    for (const auto& instante : instantes) {
        SCOPED_TRACE(std::to_string(instante.segundos) + "." + std::to_string(instante.nanos));
        Dicionario("DIC.TXT", 1);
        const bool mudou = MudaHoraDoArquivo(pasta_ / "DIC.TXT", instante.segundos, instante.nanos);
        EXPECT_TRUE(mudou) << "the file's time could not be set";
        if (!mudou)
            continue;
        Preenche();
        const std::tm local = HoraLocal(instante.segundos);
        char data[16], hora[16];
        std::strftime(data, sizeof data, "%d/%m/%Y", &local);
        std::strftime(hora, sizeof hora, "%H:%M:%S", &local);
        EXPECT_EQ(armazem_.BufferDic[0].Data, data);
        EXPECT_EQ(armazem_.BufferDic[0].Hora, hora);
    }

    // A file changed at local midnight on the dot belongs to that day.
    std::tm meiaNoite{};
    meiaNoite.tm_mday = 1;
    meiaNoite.tm_mon = 2;
    meiaNoite.tm_year = 124;
    meiaNoite.tm_isdst = -1;
    ASSERT_TRUE(MudaHoraDoArquivo(pasta_ / "DIC.TXT", std::mktime(&meiaNoite), 0));
    Preenche();
    EXPECT_EQ(armazem_.BufferDic[0].Data, "01/03/2024");
    EXPECT_EQ(armazem_.BufferDic[0].Hora, "00:00:00");
}

TEST_F(Catalogue, AFillWithoutPreparingLeavesTheLaterEntries)
{
    Dicionario("A.TXT", 1);
    Dicionario("B.TXT", 1);
    Dicionario("C.TXT", 1);
    Preenche();
    const RegistroDic antiga = armazem_.BufferDic[2];
    fs::remove(pasta_ / "B.TXT");
    PreencheRegistroDic(armazem_);
    EXPECT_EQ(armazem_.QtdDic, 2);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(armazem_.BufferDic[2].Nome, antiga.Nome);
    EXPECT_EQ(armazem_.BufferDic[2].Data, antiga.Data);
}

TEST(AtualizaListDic, ItemsKeepTheIndexOfTheirEntry)
{
    ArmazemDic armazem;
    const auto entrada = [&](int i, const char* nome) {
        armazem.BufferDic[i].Nome = nome;
        armazem.BufferDic[i].Data = "01/02/2024";
    };
    entrada(0, "A");
    entrada(1, "*"); // a fill that failed at this entry
    entrada(2, "C");
    entrada(3, "*");
    entrada(4, "E");
    entrada(6, "G"); // after the end of the catalogue
    const std::vector<ItemVista> itens = AtualizaListDic(armazem);
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[0].Texto, "A");
    EXPECT_EQ(itens[0].Indice, 0);
    EXPECT_EQ(itens[1].Texto, "C");
    EXPECT_EQ(itens[1].Indice, 2);
    EXPECT_EQ(itens[2].Texto, "E");
    EXPECT_EQ(itens[2].Indice, 4);
    EXPECT_EQ(armazem.QtdDic, 3);
}

TEST(LocalizarNoBufferDic, TheIndexOr200AndNothingElseChanges)
{
    ArmazemDic armazem;
    armazem.BufferDic[0].Nome = "POSTE";
    armazem.BufferDic[0].Data = "01/02/2024";
    armazem.BufferDic[1].Nome = "CERCA";
    armazem.BufferDic[1].Data = "01/02/2024";

    armazem.QtdDic = 77;
    EXPECT_EQ(LocalizarNoBufferDic(armazem, "CERCA"), 1);
    EXPECT_EQ(LocalizarNoBufferDic(armazem, "POSTE"), 0);
    for (const char* ausente : {"RIO", "poste", "POST", "POSTES", ""})
        EXPECT_EQ(LocalizarNoBufferDic(armazem, ausente), NaoEncontrado) << ausente;
    EXPECT_EQ(armazem.QtdDic, 77); // a lookup writes no count
}

} // namespace
} // namespace kvr::teste
