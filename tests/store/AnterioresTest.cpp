// The copies kept of replaced and deleted dictionaries: named by the clock for people and numbered in the
// order they were made, written whole, bounded per name, never listed as dictionaries; refused downloads
// apart; no copy of nothing; a copy that cannot be kept leaves the dictionary as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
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
#include "support/FalhasArquivo.h"
#include "support/RelogioCivil.h"

namespace kvr::teste {
namespace {

using namespace std::chrono_literals;

// 14/12/2026 10:20:30 in the machine's own zone, whatever it is.
std::chrono::system_clock::time_point Instante(int segundosDepois = 0)
{
    return teste::Instante(2026, 12, 14, 10, 20, 30) + std::chrono::seconds(segundosDepois);
}

std::string Versao(int i)
{
    return "PM,V" + std::to_string(i) + ",0,\r\n";
}

class Copies : public PastaDicTest {
protected:
    fs::path Anteriores() const { return pasta_ / "anteriores"; }
    // A copy an older program kept, named by its time only: NOME-AAAAMMDD-HHMMSS[-N].TXT.
    void CopiaAntiga(const std::string& arquivo, const std::string& conteudo)
    {
        fs::create_directories(Anteriores());
        EscreveArquivo(Anteriores() / arquivo, conteudo);
    }
    // The contents of the versions of `nome`, oldest first.
    std::vector<std::string> Versoes(const std::string& nome)
    {
        std::vector<std::string> conteudos;
        for (const fs::path& copia : kvr::Anteriores(pasta_, nome))
            conteudos.push_back(LeArquivo(copia));
        return conteudos;
    }
    std::vector<std::string> Recusadas(const std::string& nome)
    {
        std::vector<std::string> conteudos;
        for (const CopiaGuardada& copia : CopiasGuardadas(pasta_, nome))
            if (copia.Recusada)
                conteudos.insert(conteudos.begin(), LeArquivo(copia.Caminho));
        return conteudos;
    }
    // A download of `nome` with these bytes, as the link installs one.
    void Recebe(const std::string& nome, const std::string& bytes, std::chrono::system_clock::time_point agora)
    {
        const DestinoDicionario destino = DestinoParaGravar(pasta_, nome);
        GravacaoAtomica gravacao(destino.Caminho);
        gravacao.Grava(bytes);
        gravacao.Fixa();
        InstalaDicionario(pasta_, destino, gravacao, MotivoCopia::Palm, agora);
    }
    void Refusa(const std::string& nome, const std::string& bytes, std::chrono::system_clock::time_point agora)
    {
        const fs::path temporario = raiz_ / "chegou.tmp";
        EscreveArquivo(temporario, bytes);
        GuardaRecusado(pasta_, nome, temporario, agora);
    }
};

TEST_F(Copies, ACopysNameTellsWhenWhichAndWhyAndTheCatalogueNeverListsIt)
{
    Arquivo("AGUA", "PM,POSTE,90,\r\n");
    const std::optional<fs::path> copia =
        GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", MotivoCopia::Excluido, Instante());
    ASSERT_TRUE(copia);
    EXPECT_EQ(*copia, Anteriores() / "AGUA-20261214-102030-1-excluido.TXT");
    EXPECT_EQ(LeArquivo(*copia), "PM,POSTE,90,\r\n");
    // In the same second, another reason, a name with an accent: the number goes on across names.
    Arquivo("AGUA", "PM,POSTE,91,\r\n");
    EXPECT_EQ(GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", MotivoCopia::Palm, Instante())->filename(),
              "AGUA-20261214-102030-2-palm.TXT");
    EscreveArquivo(pasta_ / fs::u8path("PO\xC3\x87O.TXT"), "LC,BALDE,0,\r\n");
    EXPECT_EQ(GuardaAnterior(pasta_, "PO\xC7O", pasta_ / fs::u8path("PO\xC3\x87O.TXT"), MotivoCopia::Restauracao,
                             Instante())
                  ->filename()
                  .u8string(),
              "PO\xC3\x87O-20261214-102030-3-restaurado.TXT");
    Arquivo("AGUA", "PM,POSTE,92,\r\n");
    EXPECT_EQ(GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", MotivoCopia::OutroPrograma, Instante())->filename(),
              "AGUA-20261214-102030-4-outro_programa.TXT");

    PreencheRegistroDic(armazem_);
    EXPECT_EQ(armazem_.QtdDic, 2); // AGUA and POÇO, nothing from the copies
    EXPECT_EQ(NomesNaPasta(Anteriores()).size(), 4u);
}

// The order of copies is the order they were made, whatever the clock says: the copy just made is the
// newest and never the one pruned. Each case runs 25 copies of AGUA under its own clock.
TEST_F(Copies, TheOrderIsTheOrderOfCreationWhateverTheClock)
{
    const struct {
        const char* caso;
        std::function<std::chrono::system_clock::time_point(int)> hora;
    } casos[] = {
        {"the clock goes forward", [](int i) { return Instante(i * 60); }},
        {"the clock stands still", [](int) { return Instante(); }},
        {"the clock goes backwards", [](int i) { return Instante(-i * 3600); }},
        {"set back to 2000 half way", [](int i) { return i < 12 ? Instante(i) : teste::Instante(2000, 1, 1) + std::chrono::seconds(i); }},
        {"jumping about", [](int i) { return Instante(((i * 7919) % 23 - 11) * 86400); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        fs::remove_all(Anteriores());
        for (int i = 0; i < 25; ++i) {
            Arquivo("AGUA", Versao(i));
            const std::optional<fs::path> copia =
                GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", MotivoCopia::Palm, caso.hora(i));
            ASSERT_TRUE(copia);
            PodaAnteriores(pasta_, "AGUA", *copia); // as the operation that kept it does once it succeeded
            ASSERT_TRUE(fs::exists(*copia)) << "the copy just made was pruned";
        }
        std::vector<std::string> esperadas;
        for (int i = 5; i < 25; ++i)
            esperadas.push_back(Versao(i));
        EXPECT_EQ(Versoes("AGUA"), esperadas);
        const std::vector<CopiaGuardada> listadas = CopiasGuardadas(pasta_, "AGUA");
        ASSERT_EQ(listadas.size(), 20u);
        EXPECT_EQ(LeArquivo(listadas.front().Caminho), Versao(24)); // newest first
    }
}

// The reported case: AGUA holds ATUAL, 20 copies dated January 2025 are kept, and the clock says
// 01/01/2000. A download, Excluir and Restaurar each keep ATUAL, dated 2000, and prune the oldest of
// January instead.
TEST_F(Copies, AClockSetBackLosesNothing)
{
    const std::string atual = "PM,ATUAL,0,\r\n";
    const struct {
        const char* operacao;
        std::function<void()> faz;
    } casos[] = {
        {"download", [this] { Recebe("AGUA", "PM,NOVA,0,\r\n", teste::Instante(2000, 1, 1)); }},
        {"Excluir", [this] { ExcluiDicionario(pasta_, "AGUA", teste::Instante(2000, 1, 1)); }},
        {"Restaurar",
         [this] {
             RestauraCopia(pasta_, "AGUA", Anteriores() / "AGUA-20250110-120000.TXT", teste::Instante(2000, 1, 1));
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.operacao);
        fs::remove_all(Anteriores());
        for (int dia = 1; dia <= 20; ++dia) {
            char nome[40];
            std::snprintf(nome, sizeof nome, "AGUA-202501%02d-120000.TXT", dia);
            CopiaAntiga(nome, Versao(dia));
        }
        Arquivo("AGUA", atual);
        caso.faz();
        const std::vector<std::string> versoes = Versoes("AGUA");
        ASSERT_EQ(versoes.size(), 20u);
        EXPECT_EQ(versoes.back(), atual);
        EXPECT_EQ(versoes.front(), Versao(2)); // the oldest of January went
        EXPECT_EQ(CopiasGuardadas(pasta_, "AGUA").front().Data, "01/01/2000");
    }
}

// Copies an older program kept keep working: read, listed by their time and "-N", older than any new one.
TEST_F(Copies, CopiesFromBeforeTheOrderWasKeptComeFirstByTheirNames)
{
    CopiaAntiga("AGUA-20261210-081500.TXT", Versao(1));
    CopiaAntiga("AGUA-20261210-081500-2.TXT", Versao(2));
    CopiaAntiga("AGUA-20261210-081500-10.TXT", Versao(3));
    CopiaAntiga("AGUA-20261213-170322.TXT", Versao(4));
    CopiaAntiga("AGUA_X-20261213-170322.TXT", "outro"); // another dictionary's
    CopiaAntiga("AGUA-2026121-170322.TXT", "nenhuma");  // no copy's name
    Arquivo("AGUA", Versao(5));
    GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", MotivoCopia::Excluido, teste::Instante(2000, 1, 1));
    EXPECT_EQ(Versoes("AGUA"), (std::vector<std::string>{Versao(1), Versao(2), Versao(3), Versao(4), Versao(5)}));
    const std::vector<CopiaGuardada> copias = CopiasGuardadas(pasta_, "AGUA");
    ASSERT_EQ(copias.size(), 5u);
    EXPECT_EQ(copias[0].Motivo, MotivoCopia::Excluido);
    EXPECT_EQ(copias[1].Motivo, MotivoCopia::Desconhecido);
    EXPECT_EQ(copias[1].Data, "13/12/2026");
    EXPECT_EQ(copias[1].Hora, "17:03:22");
}

TEST_F(Copies, EachNameKeepsItsLastTwentyVersions)
{
    Arquivo("RIOS", "LC,RIO,0,\r\n");
    GuardaAnterior(pasta_, "RIOS", pasta_ / "RIOS.TXT", MotivoCopia::Excluido, Instante());
    for (int i = 0; i < 25; ++i) {
        Arquivo("AGUA", Versao(i));
        const std::optional<fs::path> copia = GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", MotivoCopia::Palm, Instante());
        PodaAnteriores(pasta_, "AGUA", *copia);
    }
    EXPECT_EQ(Versoes("AGUA").size(), 20u);
    EXPECT_EQ(Versoes("AGUA").front(), Versao(5));
    EXPECT_EQ(Versoes("RIOS").size(), 1u); // another name's copies are its own
}

// The reported case: five good versions, then 20 downloads that arrive whole but damaged, then one good
// download. The refused ones are kept apart, 10 at most, and the good history is all there.
TEST_F(Copies, RefusedDownloadsAreKeptApartAndNeverPushAVersionOut)
{
    for (int i = 0; i < 5; ++i)
        Recebe("AGUA", Versao(i), Instante(i));
    for (int i = 0; i < 20; ++i)
        Refusa("AGUA", "PM,DANIFICADA" + std::to_string(i) + "\r\n", Instante(100 + i));
    Recebe("AGUA", "PM,BOA,0,\r\n", Instante(200));

    EXPECT_EQ(Versoes("AGUA"), (std::vector<std::string>{Versao(0), Versao(1), Versao(2), Versao(3), Versao(4)}));
    const std::vector<std::string> recusadas = Recusadas("AGUA");
    ASSERT_EQ(recusadas.size(), 10u);
    EXPECT_EQ(recusadas.front(), "PM,DANIFICADA10\r\n");
    EXPECT_EQ(recusadas.back(), "PM,DANIFICADA19\r\n");
    EXPECT_EQ(NomesNaPasta(PastaRecusados(pasta_)).size(), 10u);
    // The same damaged content twice is one copy.
    Refusa("AGUA", "PM,DANIFICADA19\r\n", Instante(300));
    EXPECT_EQ(Recusadas("AGUA").size(), 10u);
    // Listed among the copies, newest first, as refused.
    const std::vector<CopiaGuardada> copias = CopiasGuardadas(pasta_, "AGUA");
    ASSERT_EQ(copias.size(), 15u);
    EXPECT_FALSE(copias[0].Recusada); // Versao(4), replaced by the good download
    EXPECT_TRUE(copias[1].Recusada);
    EXPECT_EQ(copias[1].Motivo, MotivoCopia::Recusado);
}

// Nothing is kept of nothing: an empty file, a file identical to the newest version, a file replaced by
// the same bytes. None counts against the limit, so none pushes a real version out.
TEST_F(Copies, NoCopyOfNothing)
{
    const struct {
        const char* caso;
        std::string atual;                       // AGUA.TXT before; "-" for none
        std::function<void()> faz;
    } casos[] = {
        {"Excluir of an empty file", "", [this] { ExcluiDicionario(pasta_, "AGUA", Instante(50)); }},
        {"a download over an empty file", "", [this] { Recebe("AGUA", "PM,NOVA,0,\r\n", Instante(50)); }},
        {"a restore over an empty file (Novo, then Restaurar)", "",
         [this] { RestauraCopia(pasta_, "AGUA", kvr::Anteriores(pasta_, "AGUA").front(), Instante(50)); }},
        {"Excluir of a file identical to the newest copy", Versao(19),
         [this] { ExcluiDicionario(pasta_, "AGUA", Instante(50)); }},
        {"a download of the bytes already there", "PM,ATUAL,0,\r\n",
         [this] { Recebe("AGUA", "PM,ATUAL,0,\r\n", Instante(50)); }},
        {"a restore of a copy the file already holds", Versao(7),
         [this] { RestauraCopia(pasta_, "AGUA", kvr::Anteriores(pasta_, "AGUA")[7], Instante(50)); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        fs::remove_all(Anteriores());
        std::vector<std::string> historia;
        for (int i = 0; i < 20; ++i) {
            Arquivo("AGUA", Versao(i));
            GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", MotivoCopia::Palm, Instante(i));
            historia.push_back(Versao(i));
        }
        Arquivo("AGUA", caso.atual);
        caso.faz();
        EXPECT_EQ(Versoes("AGUA"), historia);
    }
    // A file identical to an older version but not the newest is a version of its own.
    Arquivo("AGUA", Versao(3));
    ExcluiDicionario(pasta_, "AGUA", Instante(60));
    EXPECT_EQ(Versoes("AGUA").back(), Versao(3));
    EXPECT_EQ(Versoes("AGUA").front(), Versao(1));
}

TEST_F(Copies, ADeleteKeepsTheCopyFirstOrDeletesNothing)
{
    Arquivo("AGUA", "PM,POSTE,90,\r\n");
    {
        // The copy cannot be written: the dictionary stays, no half copy, no temporary file.
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Renomear, "AGUA-", ENOSPC);
        EXPECT_THROW(ExcluiDicionario(pasta_, "AGUA", Instante()), ErroES);
    }
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
    EXPECT_TRUE(NomesNaPasta(Anteriores()).empty());

    ExcluiDicionario(pasta_, "AGUA", Instante());
    EXPECT_FALSE(fs::exists(pasta_ / "AGUA.TXT"));
    EXPECT_EQ(Versoes("AGUA"), std::vector<std::string>{"PM,POSTE,90,\r\n"});
}

// Failed operations keep no second copy of the same file and push no older version out: 21 failed
// deletes of AGUA leave its 20 older versions and one copy of the current file.
TEST_F(Copies, FailedOperationsKeepTheHistory)
{
    for (int i = 0; i < 20; ++i) {
        Arquivo("AGUA", Versao(i));
        GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", MotivoCopia::Palm, Instante(i));
    }
    Arquivo("AGUA", "PM,ATUAL,0,\r\n");
    {
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Remover, "AGUA.TXT", EPERM);
        for (int i = 0; i < 21; ++i)
            EXPECT_THROW(ExcluiDicionario(pasta_, "AGUA", Instante(100 + i)), ErroES);
    }
    std::vector<std::string> versoes = Versoes("AGUA");
    ASSERT_EQ(versoes.size(), 21u);
    EXPECT_EQ(versoes.front(), Versao(0));
    EXPECT_EQ(versoes.back(), "PM,ATUAL,0,\r\n");
    EXPECT_EQ(Conteudo("AGUA"), "PM,ATUAL,0,\r\n");

    // The delete that succeeds keeps no new copy (the newest is this file), and prunes nothing either.
    ExcluiDicionario(pasta_, "AGUA", Instante(200));
    versoes = Versoes("AGUA");
    ASSERT_EQ(versoes.size(), 21u);
    EXPECT_EQ(versoes.back(), "PM,ATUAL,0,\r\n");
    // The next copy of that name prunes to 20.
    Arquivo("AGUA", "PM,NOVA,0,\r\n");
    ExcluiDicionario(pasta_, "AGUA", Instante(300));
    versoes = Versoes("AGUA");
    ASSERT_EQ(versoes.size(), 20u);
    EXPECT_EQ(versoes.front(), Versao(2));
}

// A copy is made of a file that could be a dictionary only; a folder of copies that cannot be made says
// what is wrong and where.
TEST_F(Copies, WhatCannotBeADictionaryIsNeverCopied)
{
    Arquivo("AGUA", "PM,POSTE,90,\r\n");
    {
        std::ofstream grande(pasta_ / "GRANDE.TXT", std::ios::binary);
        grande.seekp(1024 * 1024);
        grande.put('x');
    }
    try {
        GuardaAnterior(pasta_, "GRANDE", pasta_ / "GRANDE.TXT", MotivoCopia::Excluido, Instante());
        FAIL() << "copied";
    } catch (const ErroES& erro) {
        EXPECT_EQ(erro.codigo(), ErroES::CodigoGrandeDemais);
    }
    const std::string dic = CaminhoParaUsuario(pasta_);
    const std::string anteriores = CaminhoParaUsuario(Anteriores());
    for (const auto& [errno_, texto] :
         {std::pair<int, std::string>{EROFS, dic + " est\xE1 num disco ou pasta somente leitura"}, {ENOSPC, "Disk full"}}) {
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::CriarPasta, "", errno_);
        try {
            ExcluiDicionario(pasta_, "AGUA", Instante());
            FAIL() << "deleted";
        } catch (const ErroES& erro) {
            EXPECT_EQ(erro.what(), texto);
        }
        EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
    }
    EXPECT_FALSE(fs::exists(Anteriores()));
    // A file where the folder of copies should be.
    EscreveArquivo(Anteriores(), "x");
    try {
        ExcluiDicionario(pasta_, "AGUA", Instante());
        FAIL() << "deleted";
    } catch (const ErroES& erro) {
        EXPECT_EQ(std::string(erro.what()), anteriores + " n\xE3o \xE9 uma pasta (\xE9 um arquivo com o nome que a pasta teria)");
    }
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
}

#ifndef _WIN32
TEST_F(Copies, AFifoOrADeviceIsNeverOpenedForACopy)
{
    ASSERT_EQ(::mkfifo((pasta_ / "FIFO.TXT").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", pasta_ / "ZERO.TXT");
    for (const char* nome : {"FIFO", "ZERO"}) {
        SCOPED_TRACE(nome);
        try {
            GuardaAnterior(pasta_, nome, pasta_ / (std::string(nome) + ".TXT"), MotivoCopia::Excluido, Instante());
            FAIL() << "copied";
        } catch (const ErroES& erro) {
            EXPECT_EQ(erro.codigo(), ErroES::CodigoNaoComum);
        }
    }
    EXPECT_FALSE(fs::exists(Anteriores()));
}

TEST_F(Copies, DeletingASymbolicLinkKeepsItsContentAndRemovesOnlyTheLink)
{
    const fs::path fora = raiz_ / "fora";
    fs::create_directory(fora);
    EscreveArquivo(fora / "REAL.TXT", "PM,A,1,\r\n");
    fs::create_symlink(fora / "REAL.TXT", pasta_ / "LIGADO.TXT");
    ExcluiDicionario(pasta_, "LIGADO", Instante());
    EXPECT_FALSE(fs::exists(fs::symlink_status(pasta_ / "LIGADO.TXT")));
    EXPECT_EQ(LeArquivo(fora / "REAL.TXT"), "PM,A,1,\r\n");
    ASSERT_EQ(kvr::Anteriores(pasta_, "LIGADO").size(), 1u);
    EXPECT_FALSE(fs::is_symlink(kvr::Anteriores(pasta_, "LIGADO")[0]));
    EXPECT_EQ(Versoes("LIGADO"), std::vector<std::string>{"PM,A,1,\r\n"});
}
#endif

// The copies a user picks from: newest first, with the date and time of their names and the reason.
TEST_F(Copies, CopiesAreListedNewestFirstWithTheirDateTimeAndReason)
{
    Arquivo("AGUA", "PM,V1,0,\r\n");
    GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", MotivoCopia::Palm, Instante());
    Arquivo("AGUA", "PM,V2,0,\r\n");
    GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", MotivoCopia::Excluido, Instante(3600 + 61));
    Arquivo("AGUAS", "PM,OUTRO,0,\r\n"); // a name that begins the same is another dictionary
    GuardaAnterior(pasta_, "AGUAS", pasta_ / "AGUAS.TXT", MotivoCopia::Palm, Instante(7200));

    const std::vector<CopiaGuardada> copias = CopiasGuardadas(pasta_, "AGUA");
    ASSERT_EQ(copias.size(), 2u);
    EXPECT_EQ(LeArquivo(copias[0].Caminho), "PM,V2,0,\r\n");
    EXPECT_EQ(copias[0].Data, "14/12/2026");
    EXPECT_EQ(copias[0].Hora, "11:21:31");
    EXPECT_EQ(copias[0].Motivo, MotivoCopia::Excluido);
    EXPECT_EQ(copias[1].Hora, "10:20:30");
    EXPECT_EQ(copias[1].Motivo, MotivoCopia::Palm);
    EXPECT_TRUE(CopiasGuardadas(pasta_, "RIOS").empty());
}

// Every name with copies, a deleted one too, each once; a file whose name has no Windows-1252 form is
// no dictionary's copy and is never taken for another name's.
TEST_F(Copies, TheNamesThatHaveCopies)
{
    CopiaAntiga("RIOS-20261210-081500.TXT", Versao(1));
    CopiaAntiga("VIA-1-20261210-081500-2.TXT", Versao(2)); // a name with "-" in it
    CopiaAntiga("\xC5\x81\xC4\x84KA-20261210-081500.TXT", Versao(3)); // ŁĄKA
#ifndef _WIN32
    CopiaAntiga("??KA-20261210-081500.TXT", Versao(4)); // (Windows allows no "?" in a file name)
#endif
    CopiaAntiga("LEIA-ME.TXT", "nada");
    Arquivo("AGUA", Versao(5));
    ExcluiDicionario(pasta_, "AGUA", Instante());
    Refusa("LAGO", "XX\r\n", Instante());
    std::vector<std::string> nomes;
    std::vector<std::int64_t> ordens;
    for (const NomeComCopias& nome : NomesComCopias(pasta_)) {
        nomes.push_back(nome.Nome);
        ordens.push_back(nome.UltimaOrdem);
    }
    // ŁĄKA has no Windows-1252 form: its copy is never listed, least of all as "??KA".
#ifndef _WIN32
    EXPECT_EQ(nomes, (std::vector<std::string>{"??KA", "AGUA", "LAGO", "RIOS", "VIA-1"}));
    EXPECT_EQ(ordens, (std::vector<std::int64_t>{0, 1, 2, 0, 0}));
    ASSERT_EQ(CopiasGuardadas(pasta_, "??KA").size(), 1u);
    EXPECT_EQ(LeArquivo(CopiasGuardadas(pasta_, "??KA")[0].Caminho), Versao(4));
#else
    EXPECT_EQ(nomes, (std::vector<std::string>{"AGUA", "LAGO", "RIOS", "VIA-1"}));
    EXPECT_EQ(ordens, (std::vector<std::int64_t>{1, 2, 0, 0}));
    EXPECT_TRUE(CopiasGuardadas(pasta_, "??KA").empty());
#endif
}

// A restore puts the copy back whole and keeps the file it replaces as a copy, so it loses nothing; a
// dictionary deleted since is made again.
TEST_F(Copies, ARestoreKeepsTheCurrentFileAsACopyFirst)
{
    Arquivo("AGUA", "PM,ANTIGO,0,\r\n");
    const fs::path antiga = *GuardaAnterior(pasta_, "AGUA", pasta_ / "AGUA.TXT", MotivoCopia::Palm, Instante());
    Arquivo("AGUA", "PM,ATUAL,0,\r\n");

    RestauraCopia(pasta_, "AGUA", antiga, Instante(60));
    EXPECT_EQ(Conteudo("AGUA"), "PM,ANTIGO,0,\r\n");
    const std::vector<CopiaGuardada> copias = CopiasGuardadas(pasta_, "AGUA");
    ASSERT_EQ(copias.size(), 2u);
    EXPECT_EQ(LeArquivo(copias[0].Caminho), "PM,ATUAL,0,\r\n");
    EXPECT_EQ(copias[0].Motivo, MotivoCopia::Restauracao);
    EXPECT_EQ(LeArquivo(copias[1].Caminho), "PM,ANTIGO,0,\r\n");

    ExcluiDicionario(pasta_, "AGUA", Instante(120));
    RestauraCopia(pasta_, "AGUA", copias[0].Caminho, Instante(180));
    EXPECT_EQ(Conteudo("AGUA"), "PM,ATUAL,0,\r\n");
    EXPECT_EQ(NomesNaPasta(pasta_).count("AGUA.TXT"), 1u);
}

// What does not go back: a copy that is no whole dictionary (a damaged download kept to be looked at),
// and any restore whose file cannot take the dictionary's place. The dictionary stays as it was.
TEST_F(Copies, ARestoreThatCannotBeDoneLeavesTheDictionaryAsItWas)
{
    Arquivo("AGUA", "PM,ATUAL,0,\r\n");
    CopiaAntiga("AGUA-20261214-090000.TXT", "PM," + std::string(61, 'X') + ",0,\r\n");
    CopiaAntiga("AGUA-20261214-080000.TXT", "PM,BOA,0,\r\n");
    try {
        RestauraCopia(pasta_, "AGUA", Anteriores() / "AGUA-20261214-090000.TXT", Instante());
        ADD_FAILURE() << "a copy that is no whole dictionary was restored";
    } catch (const ErroStore& erro) {
        EXPECT_EQ(std::string(erro.what()),
                  "A c\xF3pia AGUA-20261214-090000.TXT n\xE3o \xE9 um dicion\xE1rio inteiro (linha 1: nome com mais "
                  "de 60 caracteres) e n\xE3o foi restaurada.");
    }
    {
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Renomear, "AGUA.TXT", ENOSPC);
        EXPECT_THROW(RestauraCopia(pasta_, "AGUA", Anteriores() / "AGUA-20261214-080000.TXT", Instante()), ErroES);
    }
    EXPECT_EQ(Conteudo("AGUA"), "PM,ATUAL,0,\r\n");
    for (const std::string& nome : NomesNaPasta(pasta_))
        EXPECT_EQ(nome.find(".kvr-tmp-"), std::string::npos) << nome;
}

} // namespace
} // namespace kvr::teste
