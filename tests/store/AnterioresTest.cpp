// The copies kept of replaced and deleted dictionaries: named by the time, written whole, bounded per
// name, never listed as dictionaries; a copy that cannot be kept leaves the dictionary as it was.
#include <gtest/gtest.h>

#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "PastaDic.h"
#include "store/AcessoArquivo.h"
#include "store/Anteriores.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Dicionarios.h"
#include "store/Erros.h"

namespace kvr::teste {
namespace {

using namespace std::chrono_literals;
using KeptCopies = PastaDicTest;

// 14/12/2026 10:20:30 in the machine's own zone, whatever it is.
std::chrono::system_clock::time_point Instante(int segundosDepois = 0)
{
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 14;
    tm.tm_hour = 10;
    tm.tm_min = 20;
    tm.tm_sec = 30;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::seconds(segundosDepois);
}

TEST_F(KeptCopies, AWholeCopyNamedByTheTimeInAFolderTheCatalogueDoesNotList)
{
    Arquivo("AGUA", "PM,POSTE,90,\r\n");
    const fs::path copia = GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", Instante());
    EXPECT_EQ(copia, pasta_ / "anteriores" / "AGUA-20261214-102030.TXT");
    EXPECT_EQ(LeArquivo(copia), "PM,POSTE,90,\r\n");
    // Two in the same second, and a name with an accent.
    Arquivo("AGUA", "PM,POSTE,91,\r\n");
    EXPECT_EQ(GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", Instante()).filename(), "AGUA-20261214-102030-2.TXT");
    EscreveArquivo(pasta_ / fs::u8path("PO\xC3\x87O.TXT"), "LC,BALDE,0,\r\n");
    EXPECT_EQ(GuardaAnterior(pasta_, "PO\xC7O", pasta_ / fs::u8path("PO\xC3\x87O.TXT"), Instante()).filename().u8string(),
              "PO\xC3\x87O-20261214-102030.TXT");

    PreencheRegistroDic(armazem_);
    EXPECT_EQ(armazem_.QtdDic, 2); // AGUA and POÇO, nothing from the copies
    EXPECT_EQ(NomesNaPasta(pasta_ / "anteriores").size(), 3u);
}

TEST_F(KeptCopies, TheLastTwentyOfEachNameAreKept)
{
    Arquivo("AGUA", "");
    Arquivo("RIOS", "LC,RIO,0,\r\n");
    GuardaAnterior(pasta_, "RIOS", pasta_ / "RIOS.TXT", Instante());
    for (int i = 0; i < 25; ++i) {
        Arquivo("AGUA", "PM,V" + std::to_string(i) + ",0,\r\n");
        GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", Instante(i % 3 == 0 ? i : i - 1));
        PodaAnteriores(pasta_, "AGUA"); // as the operation that kept it does once it succeeded
    }
    const std::vector<fs::path> copias = Anteriores(pasta_, "AGUA");
    ASSERT_EQ(copias.size(), 20u);
    // The five oldest went, the order of time and of copies within one second kept.
    EXPECT_EQ(LeArquivo(copias.front()), "PM,V5,0,\r\n");
    EXPECT_EQ(LeArquivo(copias.back()), "PM,V24,0,\r\n");
    EXPECT_EQ(Anteriores(pasta_, "RIOS").size(), 1u); // another name's copies are its own
}

TEST_F(KeptCopies, ADeleteKeepsTheCopyFirstOrDeletesNothing)
{
    Arquivo("AGUA", "PM,POSTE,90,\r\n");
    {
        // The copy cannot be written: the dictionary stays, no half copy, no temporary file.
        struct Falha {
            Falha()
            {
                DefineInjetorFalhas([](OperacaoArquivo op, const fs::path& caminho) {
                    return op == OperacaoArquivo::Renomear && caminho.parent_path().filename() == "anteriores" ? ENOSPC : 0;
                });
            }
            ~Falha() { DefineInjetorFalhas({}); }
        } falha;
        EXPECT_THROW(ExcluiDicionario(pasta_, "AGUA", Instante()), ErroES);
    }
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
    EXPECT_TRUE(NomesNaPasta(pasta_ / "anteriores").empty());

    ExcluiDicionario(pasta_, "AGUA", Instante());
    EXPECT_FALSE(fs::exists(pasta_ / "AGUA.TXT"));
    ASSERT_EQ(Anteriores(pasta_, "AGUA").size(), 1u);
    EXPECT_EQ(LeArquivo(Anteriores(pasta_, "AGUA")[0]), "PM,POSTE,90,\r\n");
}

// Failed operations keep no second copy of the same file and push no older version out: 21 failed
// deletes of AGUA leave its 20 older versions and one copy of the current file.
TEST_F(KeptCopies, FailedOperationsKeepTheHistory)
{
    for (int i = 0; i < 20; ++i) {
        Arquivo("AGUA", "PM,V" + std::to_string(i) + ",0,\r\n");
        GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", Instante(i));
        PodaAnteriores(pasta_, "AGUA");
    }
    Arquivo("AGUA", "PM,ATUAL,0,\r\n");
    {
        struct Falha {
            Falha()
            {
                DefineInjetorFalhas([](OperacaoArquivo op, const fs::path& caminho) {
                    return op == OperacaoArquivo::Remover && caminho.filename() == "AGUA.TXT" ? EPERM : 0;
                });
            }
            ~Falha() { DefineInjetorFalhas({}); }
        } falha;
        for (int i = 0; i < 21; ++i)
            EXPECT_THROW(ExcluiDicionario(pasta_, "AGUA", Instante(100 + i)), ErroES);
    }
    const std::vector<fs::path> copias = Anteriores(pasta_, "AGUA");
    ASSERT_EQ(copias.size(), 21u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(LeArquivo(copias[static_cast<std::size_t>(i)]), "PM,V" + std::to_string(i) + ",0,\r\n");
    EXPECT_EQ(LeArquivo(copias.back()), "PM,ATUAL,0,\r\n");
    EXPECT_EQ(Conteudo("AGUA"), "PM,ATUAL,0,\r\n");

    // The delete that succeeds keeps no new copy (the newest is this file) and prunes to 20.
    ExcluiDicionario(pasta_, "AGUA", Instante(200));
    const std::vector<fs::path> depois = Anteriores(pasta_, "AGUA");
    ASSERT_EQ(depois.size(), 20u);
    EXPECT_EQ(LeArquivo(depois.front()), "PM,V1,0,\r\n");
    EXPECT_EQ(LeArquivo(depois.back()), "PM,ATUAL,0,\r\n");
}

// A copy is made of a file that could be a dictionary only: a folder that cannot be made says why.
TEST_F(KeptCopies, WhatCannotBeADictionaryIsNeverCopied)
{
    Arquivo("AGUA", "PM,POSTE,90,\r\n");
    {
        std::ofstream grande(pasta_ / "GRANDE.TXT", std::ios::binary);
        grande.seekp(1024 * 1024);
        grande.put('x');
    }
    try {
        GuardaAnterior(pasta_, "GRANDE", pasta_ / "GRANDE.TXT", Instante());
        FAIL() << "copied";
    } catch (const ErroES& erro) {
        EXPECT_EQ(erro.codigo(), ErroES::CodigoGrandeDemais);
    }
    // A read-only folder, or one without inodes left: the error is the folder's, not a missing file.
    for (const auto& [errno_, texto] : {std::pair<int, const char*>{EROFS, "File access denied"}, {ENOSPC, "Disk full"}}) {
        struct Falha {
            explicit Falha(int e)
            {
                DefineInjetorFalhas([e](OperacaoArquivo op, const fs::path&) {
                    return op == OperacaoArquivo::CriarPasta ? e : 0;
                });
            }
            ~Falha() { DefineInjetorFalhas({}); }
        } falha(errno_);
        try {
            ExcluiDicionario(pasta_, "AGUA", Instante());
            FAIL() << "deleted";
        } catch (const ErroES& erro) {
            EXPECT_STREQ(erro.what(), texto);
        }
        EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
    }
    EXPECT_FALSE(fs::exists(pasta_ / "anteriores"));
}

#ifndef _WIN32
TEST_F(KeptCopies, AFifoOrADeviceIsNeverOpenedForACopy)
{
    ASSERT_EQ(::mkfifo((pasta_ / "FIFO.TXT").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", pasta_ / "ZERO.TXT");
    for (const char* nome : {"FIFO", "ZERO"}) {
        SCOPED_TRACE(nome);
        try {
            GuardaAnterior(pasta_, nome, pasta_ / (std::string(nome) + ".TXT"), Instante());
            FAIL() << "copied";
        } catch (const ErroES& erro) {
            EXPECT_EQ(erro.codigo(), ErroES::CodigoNaoComum);
            EXPECT_NE(std::string(erro.what()).find("n\xE3o \xE9 um arquivo comum"), std::string::npos) << erro.what();
        }
    }
    EXPECT_FALSE(fs::exists(pasta_ / "anteriores"));
}

TEST_F(KeptCopies, DeletingASymbolicLinkKeepsItsContentAndRemovesOnlyTheLink)
{
    const fs::path fora = raiz_ / "fora";
    fs::create_directory(fora);
    EscreveArquivo(fora / "REAL.TXT", "PM,A,1,\r\n");
    fs::create_symlink(fora / "REAL.TXT", pasta_ / "LIGADO.TXT");
    ExcluiDicionario(pasta_, "LIGADO", Instante());
    EXPECT_FALSE(fs::exists(fs::symlink_status(pasta_ / "LIGADO.TXT")));
    EXPECT_EQ(LeArquivo(fora / "REAL.TXT"), "PM,A,1,\r\n");
    ASSERT_EQ(Anteriores(pasta_, "LIGADO").size(), 1u);
    EXPECT_FALSE(fs::is_symlink(Anteriores(pasta_, "LIGADO")[0]));
    EXPECT_EQ(LeArquivo(Anteriores(pasta_, "LIGADO")[0]), "PM,A,1,\r\n");
}
#endif

// The copies a user picks from: newest first, with the date and time of their names.
TEST_F(KeptCopies, CopiesAreListedNewestFirstWithTheirDateAndTime)
{
    Arquivo("AGUA", "PM,V1,0,\r\n");
    GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", Instante());
    Arquivo("AGUA", "PM,V2,0,\r\n");
    GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", Instante());
    Arquivo("AGUA", "PM,V3,0,\r\n");
    GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", Instante(3600 + 61));
    Arquivo("AGUAS", "PM,OUTRO,0,\r\n"); // a name that begins the same is another dictionary
    GuardaAnterior(pasta_, "AGUAS", pasta_ / "AGUAS.TXT", Instante(7200));

    const std::vector<CopiaGuardada> copias = CopiasGuardadas(pasta_, "AGUA");
    ASSERT_EQ(copias.size(), 3u);
    EXPECT_EQ(LeArquivo(copias[0].Caminho), "PM,V3,0,\r\n");
    EXPECT_EQ(copias[0].Data, "14/12/2026");
    EXPECT_EQ(copias[0].Hora, "11:21:31");
    EXPECT_EQ(LeArquivo(copias[1].Caminho), "PM,V2,0,\r\n"); // the second of the same second
    EXPECT_EQ(copias[2].Hora, "10:20:30");
    EXPECT_TRUE(CopiasGuardadas(pasta_, "RIOS").empty());
}

// A restore puts the copy back whole and keeps the file it replaces as a copy, so it loses nothing; a
// dictionary deleted since is made again.
TEST_F(KeptCopies, ARestoreKeepsTheCurrentFileAsACopyFirst)
{
    Arquivo("AGUA", "PM,ANTIGO,0,\r\n");
    const fs::path antiga = GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", Instante());
    Arquivo("AGUA", "PM,ATUAL,0,\r\n");

    RestauraCopia(pasta_, "AGUA", antiga, Instante(60));
    EXPECT_EQ(Conteudo("AGUA"), "PM,ANTIGO,0,\r\n");
    const std::vector<CopiaGuardada> copias = CopiasGuardadas(pasta_, "AGUA");
    ASSERT_EQ(copias.size(), 2u);
    EXPECT_EQ(LeArquivo(copias[0].Caminho), "PM,ATUAL,0,\r\n");
    EXPECT_EQ(LeArquivo(copias[1].Caminho), "PM,ANTIGO,0,\r\n");

    ExcluiDicionario(pasta_, "AGUA", Instante(120));
    RestauraCopia(pasta_, "AGUA", copias[0].Caminho, Instante(180));
    EXPECT_EQ(Conteudo("AGUA"), "PM,ATUAL,0,\r\n");
    EXPECT_EQ(NomesNaPasta(pasta_).count("AGUA.TXT"), 1u);
}

// What does not go back: a copy that is no whole dictionary (a damaged download kept to be looked at),
// and any restore whose file cannot take the dictionary's place. The dictionary stays as it was.
TEST_F(KeptCopies, ARestoreThatCannotBeDoneLeavesTheDictionaryAsItWas)
{
    Arquivo("AGUA", "PM,ATUAL,0,\r\n");
    fs::create_directories(pasta_ / "anteriores");
    const fs::path danificada = pasta_ / "anteriores" / "AGUA-20261214-090000.TXT";
    EscreveArquivo(danificada, "PM," + std::string(61, 'X') + ",0,\r\n");
    const fs::path boa = pasta_ / "anteriores" / "AGUA-20261214-080000.TXT";
    EscreveArquivo(boa, "PM,BOA,0,\r\n");

    try {
        RestauraCopia(pasta_, "AGUA", danificada, Instante());
        ADD_FAILURE() << "a copy that is no whole dictionary was restored";
    } catch (const ErroStore& erro) {
        EXPECT_EQ(std::string(erro.what()),
                  "A c\xF3pia AGUA-20261214-090000.TXT n\xE3o \xE9 um dicion\xE1rio inteiro (linha 1: nome com mais "
                  "de 60 caracteres) e n\xE3o foi restaurada.");
    }
    {
        struct Falha {
            Falha()
            {
                DefineInjetorFalhas([](OperacaoArquivo op, const fs::path& caminho) {
                    return op == OperacaoArquivo::Renomear && caminho.filename() == "AGUA.TXT" ? ENOSPC : 0;
                });
            }
            ~Falha() { DefineInjetorFalhas({}); }
        } falha;
        EXPECT_THROW(RestauraCopia(pasta_, "AGUA", boa, Instante()), ErroES);
    }
    EXPECT_EQ(Conteudo("AGUA"), "PM,ATUAL,0,\r\n");
    for (const std::string& nome : NomesNaPasta(pasta_))
        EXPECT_EQ(nome.find(".kvr-tmp-"), std::string::npos) << nome;
}

} // namespace
} // namespace kvr::teste
