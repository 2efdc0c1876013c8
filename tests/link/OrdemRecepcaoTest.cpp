// A download changes a dictionary only when its name, open, content and close came in that order in one
// communication, and its content reads whole; whatever else the line brings, the stored dictionaries stay
// as they were and the user is told what happened, once.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QPointer>
#include <algorithm>
#include <fstream>
#include <vector>

#include "LinkFixture.h"
#include "store/Anteriores.h"
#include "store/ArquivoDic.h"
#include "store/Erros.h"
#include "support/FalhasArquivo.h"

namespace kvr::teste {
namespace {

using namespace protocolo;
using DownloadOrder = LinkFixture;

const std::string Velho = "PM,POSTE,90,\r\nLC,CERCA,0,\r\n";
const std::string Novo = "PM,NOVO1,5,\r\nLC,NOVO2,0,\r\n";

std::string Download(const std::string& nome, const std::string& conteudo)
{
    return Q(Nome) + nome + Q(FimNome) + Q(Conteudo) + conteudo + Q(FimConteudo) + Q(FimTroca);
}

bool Contem(const std::string& texto, const std::string& trecho)
{
    return texto.find(trecho) != std::string::npos;
}

// The status lines that say a dictionary arrived.
int Recebidos(const std::vector<std::string>& situacoes)
{
    return static_cast<int>(std::count_if(situacoes.begin(), situacoes.end(),
                                          [](const std::string& s) { return Contem(s, "recebido do Palm"); }));
}

// One damaged or lost byte in a frame prefix, after the handheld's code 1: nothing is stored, nothing
// of a stored dictionary changes, one message says so and no status line says "recebido".
TEST_F(DownloadOrder, ADamagedFrameStoresNothingAndSaysSo)
{
    const std::string prefixo4 = std::string(4, '\xFF');
    struct Caso {
        const char* descricao;
        std::string linha;
        const char* mensagem; // a part of the one message the user gets
    } casos[] = {
        {"5 damaged into a second 4", Q(Nome) + "CAMPO" + Q(FimNome) + Q(FimNome) + Novo + Q(FimConteudo) + Q(FimTroca),
         "código 4 veio fora de ordem"},
        {"5 with a flipped prefix byte", Q(Nome) + "CAMPO" + Q(FimNome) + "\xFE\xFF\xFF\xFF\x05" + Novo + Q(FimConteudo)
                                             + Q(FimTroca),
         "código 6 veio fora de ordem"},
        {"5 with a byte of its prefix damaged", Q(Nome) + "CAMPO" + Q(FimNome) + "\xFF\xFF\xFF\x7F\x05" + Novo
                                                    + Q(FimConteudo) + Q(FimTroca),
         "código 6 veio fora de ordem"},
        {"4 lost", Q(Nome) + "CAMPO" + Q(Conteudo) + Q(Conteudo) + Novo + Q(FimConteudo) + Q(FimTroca),
         "código 5 veio fora de ordem"},
        {"6 lost", Q(Nome) + "CAMPO" + Q(FimNome) + Q(Conteudo) + Novo + "\xFF\xFF\xFF\x06" + Q(FimTroca),
         "chegou incompleto"},
        {"6 damaged into an unknown code", Q(Nome) + "CAMPO" + Q(FimNome) + Q(Conteudo) + Novo + Q(0x46) + Q(FimTroca),
         "código 70 veio fora de ordem"},
        {"a new code 1 inside the content", Q(Nome) + "CAMPO" + Q(FimNome) + Q(Conteudo) + "PM,N" + Q(Oferece)
                                                + Q(FimConteudo) + Q(FimTroca),
         "código 1 veio fora de ordem"},
        {"an answer inside the content", Q(Nome) + "CAMPO" + Q(FimNome) + Q(Conteudo) + "PM,N" + Q(Abre) + "OVO,1,\r\n"
                                             + Q(FimConteudo) + Q(FimTroca),
         "código 0 veio fora de ordem"},
        {"3 inside the content", Q(Nome) + "CAMPO" + Q(FimNome) + Q(Conteudo) + "PM,N" + Q(Nome) + "X" + Q(FimConteudo)
                                     + Q(FimTroca),
         "código 3 veio fora de ordem"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        NovaLigacao();
        relatos.clear();
        anfitriao.situacoes.clear();
        anfitriao.recebidos.clear();
        GravaArquivo("CAMPO.TXT", Velho);
        Chega(Q(Oferece) + caso.linha);
        EXPECT_EQ(LeArquivo("CAMPO.TXT"), Velho);
        EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"CAMPO.TXT"});
        EXPECT_TRUE(anfitriao.recebidos.empty());
        EXPECT_EQ(Recebidos(anfitriao.situacoes), 0);
        ASSERT_EQ(relatos.size(), 1u);
        EXPECT_TRUE(Contem(Texto(relatos[0]).toStdString(), caso.mensagem)) << Texto(relatos[0]).toStdString();
        EXPECT_TRUE(Contem(Texto(relatos[0]).toStdString(), "nada foi gravado")) << Texto(relatos[0]).toStdString();
        EXPECT_FALSE(estado().ProgressoAtivo());
        EXPECT_TRUE(Anteriores(pasta, "CAMPO").empty());
    }
}

// The name belongs to one communication: a download whose name frame was lost must not land in the
// dictionary that the previous transfer named.
TEST_F(DownloadOrder, ALostNameFrameNeverReusesThePreviousTransfersName)
{
    GravaArquivo("PREV.TXT", Velho);
    Chega(Q(Oferece) + Download("PREV", Novo));
    ASSERT_EQ(LeArquivo("PREV.TXT"), Novo);
    anfitriao.situacoes.clear();
    anfitriao.recebidos.clear();

    Chega(Q(Oferece) + std::string(4, '\xFF') + '\x02' + "CAMPO" + Q(FimNome) + Q(Conteudo) + "AC,LAGO,0,\r\n"
          + Q(FimConteudo) + Q(FimTroca));
    EXPECT_EQ(LeArquivo("PREV.TXT"), Novo);
    EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"PREV.TXT"});
    EXPECT_TRUE(anfitriao.recebidos.empty());
    EXPECT_EQ(Recebidos(anfitriao.situacoes), 0);
    EXPECT_EQ(TextosRelatados(),
              std::vector<QString>{QString::fromUtf8("O Palm enviou um dicionário sem nome; ele não será gravado.")});
    // Nor after a time-out, nor after a download that was refused.
    for (const std::string& fim : {std::string("timeout"), std::string("refused")}) {
        SCOPED_TRACE(fim);
        NovaLigacao();
        relatos.clear();
        if (fim == "timeout") {
            Chega(Q(Oferece) + Q(Nome) + "OUTRO");
            relogio.Avanca(6200);
        } else {
            Chega(Q(Oferece) + Download("*X", Novo));
        }
        Chega(Q(Oferece) + Q(FimNome) + Q(Conteudo) + "AC,LAGO,0,\r\n" + Q(FimConteudo) + Q(FimTroca));
        EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"PREV.TXT"});
        EXPECT_EQ(LeArquivo("PREV.TXT"), Novo);
    }
}

TEST_F(DownloadOrder, AWholeDownloadInOrderIsStoredAndToldOnce)
{
    GravaArquivo("CAMPO.TXT", Velho);
    Chega(Q(Oferece) + Download("CAMPO", Novo));
    EXPECT_EQ(LeArquivo("CAMPO.TXT"), Novo);
    EXPECT_TRUE(relatos.empty());
    EXPECT_EQ(anfitriao.recebidos, std::vector<std::string>{"CAMPO"});
    EXPECT_EQ(anfitriao.atualizacoes, std::vector<std::string>{"CAMPO"});
    ASSERT_FALSE(anfitriao.situacoes.empty());
    EXPECT_TRUE(Contem(anfitriao.situacoes.back(), "Dicionário CAMPO recebido do Palm"));
    // A repeated 4, 5 or 6 after the stored close, before the end, changes nothing.
    Chega(Q(Oferece) + Q(Nome) + "CAMPO" + Q(FimNome) + Q(Conteudo) + Velho + Q(FimConteudo) + Q(FimConteudo)
          + Q(Conteudo) + "xx" + Q(FimNome) + Q(FimTroca));
    EXPECT_EQ(LeArquivo("CAMPO.TXT"), Velho);
    EXPECT_TRUE(relatos.empty());
}

// 100 downloads of 100 features, each with one bit flipped somewhere in the line: a stored dictionary
// is either the one sent, byte for byte, or left as it was; never content the program cannot read.
TEST_F(DownloadOrder, OneFlippedBitNeverStoresWhatTheProgramCannotRead)
{
    std::string cem;
    for (int i = 0; i < 100; ++i)
        cem += (i % 3 == 0 ? "PM,POSTE_" : i % 3 == 1 ? "LC,CERCA_" : "AC,LAGO_") + std::to_string(i) + ","
               + std::to_string(i * 7) + ",\r\n";
    const std::string linha = Q(Oferece) + Download("CAMPO", cem);
    const std::size_t inicioConteudo = linha.find(cem);
    const std::size_t inicioNome = linha.find("CAMPO"); // a damaged name is a name the program cannot know
    std::uint32_t semente = 12345;
    int guardados = 0, recusados = 0;
    for (int rodada = 0; rodada < 100; ++rodada) {
        SCOPED_TRACE(rodada);
        NovaLigacao();
        relatos.clear();
        GravaArquivo("CAMPO.TXT", Velho);
        semente = semente * 1103515245u + 12345u;
        // Most flips fall in the content; every tenth in a frame.
        std::size_t posicao = rodada % 10 == 0 ? (semente >> 8) % linha.size()
                                               : inicioConteudo + (semente >> 8) % cem.size();
        if (posicao >= inicioNome && posicao < inicioNome + 5)
            posicao = inicioNome - 1; // the code byte of its frame instead
        std::string danificada = linha;
        danificada[posicao] = static_cast<char>(danificada[posicao] ^ (1 << ((semente >> 4) % 8)));
        Chega(danificada);
        Chega(Q(FimTroca)); // the end of a handheld that goes on; a stray one changes nothing
        const std::string agora = LeArquivo("CAMPO.TXT");
        if (agora == Velho) {
            ++recusados;
            EXPECT_EQ(relatos.size(), 1u);
        } else {
            ++guardados;
            EXPECT_FALSE(ProblemaDeLeitura(pasta / "CAMPO.TXT")) << agora;
            EXPECT_TRUE(relatos.empty());
        }
        for (const std::string& nome : ArquivosNaPasta())
            EXPECT_TRUE(nome == "CAMPO.TXT") << nome;
        std::filesystem::remove_all(PastaAnteriores(pasta));
    }
    EXPECT_GT(recusados, 0);
    EXPECT_GT(guardados, 0);
}

// Content the program cannot read whole, or that no writer makes (a line that lost bytes on the way),
// never takes a dictionary's place: the received bytes are kept among the copies and the user is told
// where.
TEST_F(DownloadOrder, UnreadableContentIsKeptAsACopyAndReplacesNothing)
{
    struct Caso {
        const char* descricao;
        bool existe;
        std::string conteudo;
        const char* motivo;
    } casos[] = {
        {"a time that is not a number", true, "PM,POSTE,9x,\r\n", "não é um número"},
        {"an unknown type", true, "PM,POSTE,90,\r\nXX,CERCA,0,\r\n", "tipo desconhecido"},
        {"a new dictionary", false, "PM," + std::string(70, 'N') + ",0,\r\n", "mais de 60 caracteres"},
        {"time and line end lost", true, "PM,POSTE,90,\r\nPM,POSTE,", "a linha 2 não termina com CR LF"},
        {"a comma lost into the name", true, "PM,POSTE90,\r\n", "a linha 1 não tem tipo, nome e tempo"},
        {"NUL in a name", true, std::string("LC,R\0,0,\r\n", 10), "a linha 1 tem um caractere de controle no nome"},
        {"an editor's LF", false, "PM,POSTE,90,\n", "a linha 1 não termina com CR LF"},
        {"101 features, each in form", true,
         [] {
             std::string linhas;
             for (int i = 0; i < 101; ++i)
                 linhas += "PM,P" + std::to_string(i) + ",0,\r\n";
             return linhas;
         }(),
         "mais de 100 feições"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        NovaLigacao();
        relatos.clear();
        anfitriao.situacoes.clear();
        std::filesystem::remove_all(pasta);
        std::filesystem::create_directories(pasta);
        if (caso.existe)
            GravaArquivo("CAMPO.TXT", Velho);
        Chega(Q(Oferece) + Download("CAMPO", caso.conteudo));
        EXPECT_EQ(ArquivosNaPasta(), caso.existe ? std::vector<std::string>{"CAMPO.TXT"} : std::vector<std::string>{});
        if (caso.existe) {
            EXPECT_EQ(LeArquivo("CAMPO.TXT"), Velho);
        }
        // Kept apart from the versions, in Dic/anteriores/recusados.
        EXPECT_TRUE(Anteriores(pasta, "CAMPO").empty());
        const std::vector<CopiaGuardada> copias = CopiasGuardadas(pasta, "CAMPO");
        ASSERT_EQ(copias.size(), 1u);
        EXPECT_TRUE(copias[0].Recusada);
        EXPECT_EQ(teste::LeArquivo(copias[0].Caminho), caso.conteudo);
        ASSERT_EQ(relatos.size(), 1u);
        const std::string texto = Texto(relatos[0]).toStdString();
        EXPECT_TRUE(Contem(texto, caso.motivo)) << texto;
        EXPECT_TRUE(Contem(texto, "Dic/anteriores/recusados/" + copias[0].Caminho.filename().string())) << texto;
        EXPECT_TRUE(anfitriao.recebidos.empty());
        EXPECT_EQ(Recebidos(anfitriao.situacoes), 0);
        EXPECT_TRUE(anfitriao.atualizacoes.empty());
    }
}

TEST_F(DownloadOrder, ContentThatLostBytesIsToldAsDamagedWithWhereItWasKept)
{
    GravaArquivo("CAMPO.TXT", Velho);
    Chega(Q(Oferece) + Download("CAMPO", "PM,POSTE,"));
    // Kept apart from the versions: the old dictionary's history is not pushed out by it.
    EXPECT_TRUE(Anteriores(pasta, "CAMPO").empty());
    const std::vector<CopiaGuardada> copias = CopiasGuardadas(pasta, "CAMPO");
    ASSERT_EQ(copias.size(), 1u);
    EXPECT_TRUE(copias[0].Recusada);
    const std::string onde = "Dic/anteriores/recusados/" + copias[0].Caminho.filename().string();
    EXPECT_EQ(TextosRelatados(),
              std::vector<QString>{QString::fromStdString("O dicionário CAMPO chegou do Palm danificado (a linha 1 não "
                                                          "termina com CR LF); o dicionário guardado não foi "
                                                          "substituído. O que chegou foi guardado em "
                                                          + onde + ".")});
    ASSERT_FALSE(anfitriao.situacoes.empty());
    EXPECT_EQ(anfitriao.situacoes.front(), "Dicionário CAMPO do Palm danificado; guardado em " + onde);
}

// The time-out drops the download at the moment it strikes: what the handheld sends while the
// time-out's box is still open (the rest of the content, its close and its end) stores nothing, and
// the status line keeps telling what happened.
TEST_F(DownloadOrder, TheTimeOutDropsTheDownloadWhateverBoxIsOpen)
{
    for (bool comACaixaAberta : {true, false}) {
        SCOPED_TRACE(comACaixaAberta ? "the rest arrives while the box is open" : "the box dismissed first");
        NovaLigacao();
        anfitriao.situacoes.clear();
        anfitriao.atualizacoes.clear();
        GravaArquivo("AGUA.TXT", Velho);
        const std::string resto = "LC,NOVO2,0,\r\n" + Q(FimConteudo) + Q(FimTroca);
        Chega(Q(Oferece) + Q(Nome) + "AGUA" + Q(FimNome) + Q(Conteudo) + "PM,NOVO1,5,\r\n");
        ui::Mensagens::AoAbrir([&](const ui::CaixaMostrada&) {
            if (comACaixaAberta)
                Chega(resto);
        });
        relogio.Avanca(7000);
        ui::Mensagens::AoAbrir({});
        if (!comACaixaAberta)
            Chega(resto);
        ASSERT_EQ(ui::Mensagens::Mostradas().size(), 1u);
        EXPECT_EQ(ui::Mensagens::Mostradas()[0].Titulo, QStringLiteral("Information"));
        EXPECT_EQ(LeArquivo("AGUA.TXT"), Velho);
        EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"AGUA.TXT"});
        EXPECT_TRUE(anfitriao.recebidos.empty());
        EXPECT_TRUE(anfitriao.atualizacoes.empty());
        EXPECT_EQ(anfitriao.situacoes,
                  std::vector<std::string>{"Comunicação com o Palm encerrada: tempo excedido; o dicionário AGUA não "
                                           "foi gravado"});
        EXPECT_FALSE(estado().ProgressoAtivo());
        ProcessaExclusoes();
        ui::Mensagens::LimpaRoteiro();
    }
}

// A stored dictionary whose end of exchange never comes (an unknown code, then silence): the
// communication closes at the time-out with what truly happened, not with an error that contradicts it.
TEST_F(DownloadOrder, AStoredDownloadThatIsNotEndedClosesAsReceived)
{
    GravaArquivo("AGUA.TXT", Velho);
    Chega(Q(Oferece) + Q(Nome) + "AGUA" + Q(FimNome) + Q(Conteudo) + Novo + Q(FimConteudo) + Q(254));
    EXPECT_EQ(LeArquivo("AGUA.TXT"), Novo);
    relogio.Avanca(7000);
    EXPECT_TRUE(ui::Mensagens::Mostradas().empty()) << ui::Mensagens::Mostradas()[0].Texto.toStdString();
    EXPECT_FALSE(estado().ProgressoAtivo());
    EXPECT_EQ(Dialogo(), nullptr);
    EXPECT_EQ(anfitriao.atualizacoes, std::vector<std::string>{"AGUA"}); // shown, as its end would have
    ASSERT_FALSE(anfitriao.situacoes.empty());
    EXPECT_EQ(anfitriao.situacoes.back(), "Dicionário AGUA recebido do Palm; o Palm não encerrou a comunicação");
    EXPECT_TRUE(relatos.empty());
}

TEST(DownloadState, TheTableKeepsEachRule)
{
    using F = link::FaseRecepcao;
    using E = link::EventoRecepcao;
    struct Caso {
        F de;
        E evento;
        F para;
    } casos[] = {
        {F::Nenhuma, E::Nome, F::Nome},
        {F::Nenhuma, E::Abre, F::Nenhuma},        // no file without a name of this exchange
        {F::Nome, E::Abre, F::Aberta},
        {F::Nome, E::Conteudo, F::Nome},          // content only into an open file
        {F::Aberta, E::Conteudo, F::Conteudo},
        {F::Aberta, E::Grava, F::Aberta},         // stored only after its content came
        {F::Conteudo, E::Grava, F::Gravada},
        {F::Descartada, E::Abre, F::Descartada},  // the rest of a dropped download stays ignored
        {F::Descartada, E::Grava, F::Descartada},
        {F::Gravada, E::Abre, F::Gravada},        // a repeated frame changes nothing stored
        {F::Conteudo, E::Descarta, F::Descartada},
        {F::Conteudo, E::Encerra, F::Descartada}, // cut off with its communication
        {F::Aberta, E::Encerra, F::Descartada},
        {F::Nome, E::Encerra, F::Nenhuma},        // the name goes with its communication
        {F::Gravada, E::Encerra, F::Nenhuma},
        {F::Descartada, E::Encerra, F::Descartada},
        {F::Descartada, E::Nome, F::Nome},        // a new name begins anew
        {F::Descartada, E::NovaTroca, F::Nenhuma}, // and so does a new exchange
        {F::Gravada, E::NovaTroca, F::Nenhuma},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(link::Transicao(caso.de, caso.evento), caso.para)
            << static_cast<int>(caso.de) << " + " << static_cast<int>(caso.evento);
}

// Only a dictionary is ever replaced: a download named like a FIFO, a device or a file far too large is
// refused at once, without blocking on it or copying it.
TEST_F(DownloadOrder, ANameThatIsNotARegularFileIsRefusedAtOnce)
{
    struct Caso {
        const char* nome;
        const char* motivo;
    };
    std::vector<Caso> casos = {
        {"SPARSE", "SPARSE.TXT é um arquivo de 2147483649 bytes"},
        {"PASTA", "PASTA.TXT é uma pasta"},
    };
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((pasta / "FIFO.TXT").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", pasta / "ZERO.TXT");
    casos.push_back({"FIFO", "FIFO.TXT é um FIFO, um dispositivo ou um soquete"});
    casos.push_back({"ZERO", "ZERO.TXT é um FIFO, um dispositivo ou um soquete"});
#endif
    {
        std::ofstream grande(pasta / "SPARSE.TXT", std::ios::binary);
        grande.seekp(2LL * 1024 * 1024 * 1024);
        grande.put('x');
    }
    std::filesystem::create_directory(pasta / "PASTA.TXT");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        NovaLigacao();
        relatos.clear();
        Chega(Q(Oferece) + Download(caso.nome, Novo));
        ASSERT_EQ(relatos.size(), 1u);
        const std::string texto = Texto(relatos[0]).toStdString();
        EXPECT_TRUE(Contem(texto, caso.motivo)) << texto;
        EXPECT_TRUE(Contem(texto, "nada foi gravado")) << texto;
    }
#ifndef _WIN32
    EXPECT_TRUE(std::filesystem::is_fifo(pasta / "FIFO.TXT"));
    EXPECT_TRUE(std::filesystem::is_symlink(pasta / "ZERO.TXT"));
#endif
    EXPECT_EQ(std::filesystem::file_size(pasta / "SPARSE.TXT"), 2LL * 1024 * 1024 * 1024 + 1);
    EXPECT_FALSE(std::filesystem::exists(PastaAnteriores(pasta)));
    EXPECT_TRUE(anfitriao.recebidos.empty());
}

#ifndef _WIN32
// A FIFO put in a dictionary's place while its download runs is seen at the close, not copied.
TEST_F(DownloadOrder, ANameTakenByAFifoDuringTheDownloadIsRefusedAtItsClose)
{
    Chega(Q(Oferece) + Q(Nome) + "FIFO" + Q(FimNome) + Q(Conteudo) + Novo);
    ASSERT_EQ(::mkfifo((pasta / "FIFO.TXT").c_str(), 0600), 0);
    Chega(Q(FimConteudo) + Q(FimTroca));
    EXPECT_TRUE(std::filesystem::is_fifo(pasta / "FIFO.TXT"));
    ASSERT_EQ(relatos.size(), 1u);
    EXPECT_TRUE(Contem(Texto(relatos[0]).toStdString(), "FIFO.TXT é um FIFO")) << Texto(relatos[0]).toStdString();
    EXPECT_FALSE(std::filesystem::exists(PastaAnteriores(pasta)));
}

#endif

// The status line always tells how the last communication ended.
TEST_F(DownloadOrder, TheStatusLineTellsEveryEnding)
{
    struct Caso {
        const char* descricao;
        std::function<void()> passos;
        const char* situacao;
    } casos[] = {
        {"a download", [&] { Chega(Q(Oferece) + Download("CAMPO", Novo)); }, "Dicionário CAMPO recebido do Palm"},
        {"Cancelar while waiting", [&] {
             ligacao->AbreProgresso();
             Dialogo()->Button1Click();
         },
         "Comunicação com o Palm cancelada"},
        {"Cancelar during a download", [&] {
             Chega(Q(Oferece) + Q(Nome) + "CAMPO" + Q(FimNome) + Q(Conteudo) + "PM,");
             Dialogo()->Button1Click();
         },
         "Recepção do dicionário CAMPO cancelada; nada foi gravado"},
        {"a time-out during a download", [&] {
             Chega(Q(Oferece) + Q(Nome) + "CAMPO" + Q(FimNome) + Q(Conteudo) + "PM,");
             relogio.Avanca(6200);
         },
         "tempo excedido; o dicionário CAMPO não foi gravado"},
        {"an end with nothing", [&] { Chega(Q(Oferece) + Q(FimTroca)); },
         "Comunicação com o Palm encerrada; nenhum dicionário recebido"},
        {"a damaged download", [&] { Chega(Q(Oferece) + Q(Nome) + "CAMPO" + Q(Conteudo) + Q(FimTroca)); },
         "Dicionário CAMPO do Palm danificado; nada foi gravado"},
        {"a failed store", [&] {
             FalhasArquivo falhas;
             falhas.Falha(OperacaoArquivo::Renomear, "CAMPO", ENOSPC);
             porta.Chega(Q(Oferece) + Download("CAMPO", Novo));
             for (int i = 0; i < 100 && ligacao->BytesPorTratar(); ++i)
                 ligacao->VaComm1RxChar();
         },
         "Erro na comunicação com o Palm: Disk full"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        NovaLigacao();
        std::filesystem::remove(pasta / "CAMPO.TXT");
        anfitriao.situacoes = {"Comunicação com o Palm encerrada: tempo excedido (10:00:00)"}; // an old line
        caso.passos();
        relogio.Avanca(7000);
        ASSERT_GE(anfitriao.situacoes.size(), 2u);
        EXPECT_TRUE(Contem(anfitriao.situacoes.back(), caso.situacao)) << anfitriao.situacoes.back();
    }
}

// Cancelar and the time-out end what waits in the port: a download's backlog is not handled after its
// communication ended, and the handheld's next offer is taken as ever.
TEST_F(DownloadOrder, CancelarAndTheTimeOutDropWhatWaitsInThePort)
{
    for (bool cancelar : {true, false}) {
        SCOPED_TRACE(cancelar ? "Cancelar" : "time-out");
        NovaLigacao();
        std::filesystem::remove(pasta / "CAMPO.TXT");
        porta.Chega(Q(Oferece) + Q(Nome) + "CAMPO" + Q(FimNome) + Q(Conteudo) + ConteudoValido(4000) + Q(FimConteudo)
                    + Q(FimTroca));
        ligacao->VaComm1RxChar(); // one portion; the rest waits in the port
        ASSERT_TRUE(ligacao->BytesPorTratar());
        ASSERT_NE(Dialogo(), nullptr);
        porta.escritas.clear();
        if (cancelar) {
            Dialogo()->Button1Click();
        } else {
            for (int i = 0; i < link::TicksTempoEsgotado; ++i)
                Dialogo()->Timer1Timer();
        }
        EXPECT_FALSE(ligacao->BytesPorTratar());
        EXPECT_GT(porta.descartados, 0u);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(porta.escritas.empty()) << "answered from the backlog";
        EXPECT_FALSE(estado().ProgressoAtivo());
        EXPECT_TRUE(ArquivosNaPasta().empty());
        // A handheld that offers again starts a new communication, as ever.
        Chega(Q(Oferece));
        EXPECT_TRUE(estado().ProgressoAtivo());
        Dialogo()->Button1Click();
    }
}

} // namespace
} // namespace kvr::teste
