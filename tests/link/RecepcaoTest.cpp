// The receive event and the dispatcher of the handheld's codes, with the download.
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "LinkFixture.h"
#include "link/ErroLink.h"
#include "store/Erros.h"

namespace kvr::teste {
namespace {

using Recepcao = LinkFixture;

std::string Download(const std::string& nome, const std::string& conteudo)
{
    return Q(3) + nome + Q(4) + Q(5) + conteudo + Q(6) + Q(255);
}

TEST_F(Recepcao, AnAnswerCountsOnlyWhileADialogShows)
{
    Chega(Q(0));
    EXPECT_FALSE(estado().PalmRespondeu);
    ligacao->AbreProgresso();
    EXPECT_FALSE(estado().PalmRespondeu);
    Chega(Q(7)); // any frame answers, through its first 0xFF
    EXPECT_TRUE(estado().PalmRespondeu);
}

TEST_F(Recepcao, Code1OpensTheDialogAndReplies2After20ms)
{
    Chega(Q(1));
    link::TfMSGProgress* dialogo = ligacao->fMSGProgress();
    ASSERT_NE(dialogo, nullptr);
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_TRUE(estado().ProgressoAtivo);
    EXPECT_EQ(dialogo->LbMSG->text(), QString::fromUtf8("Aguarde, a transferência de dados para o Palm"));
    EXPECT_TRUE(dialogo->ProgressBar1->isHidden());
    ASSERT_EQ(porta.escritas.size(), 2u);
    EXPECT_EQ(porta.escritas[0].Bytes, Q(0));
    EXPECT_EQ(porta.escritas[0].QuandoMs, 0);
    EXPECT_EQ(porta.escritas[1].Bytes, Q(2));
    EXPECT_EQ(porta.escritas[1].QuandoMs, 20);

    // Bytes outside a frame repeat the action on the same dialog: no command 0, another 2.
    Chega("x");
    EXPECT_EQ(ligacao->fMSGProgress(), dialogo);
    ASSERT_EQ(porta.escritas.size(), 3u);
    EXPECT_EQ(porta.escritas[2].Bytes, Q(2));
    EXPECT_EQ(porta.escritas[2].QuandoMs, 40);
}

TEST_F(Recepcao, Code2UploadsOnlyASelectedDictionaryTheUserAskedFor)
{
    struct Caso {
        const char* descricao;
        std::optional<std::string> selecionado;
        bool pedido, dialogo, enviando, envia;
    } casos[] = {
        {"requested, selected", std::string("ABC"), true, true, false, true},
        {"nothing selected", std::nullopt, true, true, false, false},
        {"not requested (a download's communication)", std::string("ABC"), false, true, false, false},
        {"no communication open", std::string("ABC"), true, false, false, false},
        {"an upload already began", std::string("ABC"), true, true, true, false},
    };
    GravaArquivo("ABC.TXT", "PM,POSTE,90,\r\n");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        ligacao = std::make_unique<link::LigacaoPalm>(porta, relogio, anfitriao);
        ligacao->DefineProcessaMensagens([] {});
        anfitriao.selecionado = caso.selecionado;
        if (caso.dialogo)
            ligacao->AbreProgresso();
        estado().EnvioSolicitado = caso.pedido;
        estado().Enviando = caso.enviando;
        porta.escritas.clear();
        Chega(Q(2));
        const bool enviou = porta.Saida().find(Q(3)) != std::string::npos;
        EXPECT_EQ(enviou, caso.envia);
        // Only an open communication is marked accepted (an upload that ran has closed its own);
        // outside one, a code 2 leaves no trace for the next.
        EXPECT_EQ(estado().ContagemParada, caso.dialogo && !caso.envia);
    }
}

TEST_F(Recepcao, ReceivedNamesKeep16CharactersAndCannotLeaveTheFolder)
{
    struct Caso {
        std::string bytes, nome;
    } casos[] = {
        {"ABC", "ABC"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {std::string("AB\x03", 3) + "CD", "CD"}, // a byte 3 empties the name gathered so far
        {"../x", "..x"},
        {"C:\\x", "Cx"},
        {"/etc/passwd", "etcpasswd"},
        {"..\\..\\W", "....W"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.bytes);
        Chega(Q(3) + caso.bytes + Q(4));
        EXPECT_EQ(estado().NomeRecebidoTexto(), caso.nome);
        ASSERT_NE(ligacao->fMSGProgress(), nullptr);
        EXPECT_EQ(ligacao->fMSGProgress()->LbMSG->text(), QString::fromStdString("Recebendo " + caso.nome));
        EXPECT_TRUE(ligacao->fMSGProgress()->ProgressBar1->isHidden());
        Chega(Q(5) + "PM,A,0,\r\n" + Q(6) + Q(255));
        EXPECT_EQ(LeArquivo(caso.nome + ".TXT"), "PM,A,0,\r\n");
    }
    // Everything landed in the folder, nothing beside it.
    std::vector<std::string> fora;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta.parent_path()))
        fora.push_back(entrada.path().filename().string());
    EXPECT_EQ(fora, std::vector<std::string>{"Dic"});
    EXPECT_EQ(ArquivosNaPasta().size(), std::size(casos));
}

TEST_F(Recepcao, TheStoredDictionaryIsReplacedOnlyOnCode6)
{
    GravaArquivo("ABC.TXT", "LC,VELHA,0,\r\n");
    Chega(Q(3) + "ABC" + Q(4) + Q(5) + "PM,NOVA,5,\r\n");
    EXPECT_EQ(LeArquivo("ABC.TXT"), "LC,VELHA,0,\r\n");
    Chega(Q(6));
    EXPECT_EQ(LeArquivo("ABC.TXT"), "PM,NOVA,5,\r\n");
    EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"ABC.TXT"});
}

TEST_F(Recepcao, ContentBytes5And0xFFAreNeverWritten)
{
    // 0xFF begins a prefix; the byte after it breaks the prefix and is lost with it.
    Chega(Q(3) + "ABC" + Q(4) + Q(5) + "A\x05" "B\xFF" "CD" + Q(6));
    EXPECT_EQ(LeArquivo("ABC.TXT"), "ABD");
}

TEST_F(Recepcao, ContentOrCode6WithoutAnOpenFileIsAnIOError)
{
    try {
        Chega(Q(5) + "A");
        FAIL() << "no error";
    } catch (const ErroES& erro) {
        EXPECT_STREQ(erro.what(), "I/O error 105");
    }
    // A stray byte after frame 6 closes the received file a second time.
    Chega(Q(3) + "ABC" + Q(4) + Q(5) + "X" + Q(6));
    try {
        Chega("s");
        FAIL() << "no error";
    } catch (const ErroES& erro) {
        EXPECT_STREQ(erro.what(), "I/O error 103");
    }
    EXPECT_EQ(LeArquivo("ABC.TXT"), "X");
}

TEST_F(Recepcao, Code255ClosesTheDialogAndEveryFurtherByteRefreshesAgain)
{
    Chega(Q(1));
    QPointer<link::TfMSGProgress> dialogo = ligacao->fMSGProgress();
    ASSERT_TRUE(dialogo);
    Chega(Download("ABC", "PM,A,0,\r\n"));
    EXPECT_FALSE(estado().ProgressoAtivo);
    EXPECT_EQ(ligacao->fMSGProgress(), nullptr);
    EXPECT_TRUE(dialogo->isHidden());
    EXPECT_EQ(anfitriao.atualizacoes, std::vector<std::string>{"ABC"});
    Chega("zz");
    EXPECT_EQ(anfitriao.atualizacoes.size(), 3u);
    ProcessaExclusoes();
    EXPECT_FALSE(dialogo); // freed once the event was handled
}

TEST_F(Recepcao, UnknownCodesAndTheirDataDoNothing)
{
    Chega(Q(7) + "data" + Q(254) + "x" + Q(100));
    EXPECT_TRUE(porta.escritas.empty());
    EXPECT_FALSE(estado().ProgressoAtivo);
    EXPECT_TRUE(anfitriao.atualizacoes.empty());
    EXPECT_TRUE(ArquivosNaPasta().empty());
    EXPECT_EQ(estado().ComandoAtual, 100);
}

TEST_F(Recepcao, AFrameSplitAnywhereBetweenEventsGivesTheSameDownload)
{
    const std::string conteudo = "PM,POSTE,90,\r\nLC,CERCA,0,\r\n";
    const std::string linha = Q(1) + Download("ABC", conteudo);
    for (std::size_t corte = 1; corte < linha.size(); ++corte) {
        SCOPED_TRACE(corte);
        ligacao = std::make_unique<link::LigacaoPalm>(porta, relogio, anfitriao);
        ligacao->DefineProcessaMensagens([] {});
        std::filesystem::remove(pasta / "ABC.TXT");
        porta.escritas.clear();
        anfitriao.atualizacoes.clear();
        Chega(linha.substr(0, corte));
        Chega(linha.substr(corte));
        EXPECT_EQ(LeArquivo("ABC.TXT"), conteudo);
        EXPECT_EQ(porta.Saida(), Q(0) + Q(2));
        EXPECT_EQ(anfitriao.atualizacoes, std::vector<std::string>{"ABC"});
    }
}

TEST_F(Recepcao, AFrameSplitBetweenPortionsIsRecognised)
{
    const std::string inicio = Q(3) + "ABC" + Q(4) + Q(5);
    // Content long enough that frame 6 straddles the end of the first 1024-byte portion.
    for (int antes : {1, 2, 3, 4}) {
        SCOPED_TRACE(antes);
        porta.leituras.clear();
        const std::string conteudo(1024 - inicio.size() - antes, 'x');
        Chega(inicio + conteudo + Q(6) + "\xFF\xFF\xFF\xFF\xFF");
        EXPECT_EQ(porta.leituras, (std::vector<int>{1024, static_cast<int>(10 - antes)}));
        EXPECT_EQ(LeArquivo("ABC.TXT"), conteudo);
        EXPECT_EQ(anfitriao.atualizacoes.size(), static_cast<std::size_t>(antes));
    }
}

TEST_F(Recepcao, A2500ByteEventIsReadAs1024_1024_452InOrder)
{
    Chega(Q(3) + "BIG" + Q(4) + Q(5));
    std::string conteudo;
    for (int i = 0; i < 2500; ++i)
        conteudo += static_cast<char>('0' + i % 10);
    porta.leituras.clear();
    Chega(conteudo);
    EXPECT_EQ(porta.leituras, (std::vector<int>{1024, 1024, 452}));
    Chega(Q(6));
    EXPECT_EQ(LeArquivo("BIG.TXT"), conteudo);
    // Every cell is cleared once its byte has been taken.
    EXPECT_TRUE(std::all_of(estado().BufferRx.begin(), estado().BufferRx.end(), [](auto b) { return b == 0; }));
}

TEST_F(Recepcao, AReentrantCallLeavesItsBytesToTheRunningOneInOrder)
{
    std::size_t leiturasNoAninhado = 99;
    int chamadas = 0;
    aoProcessarMensagens = [&] {
        if (chamadas++ > 0)
            return;
        // A nested event loop delivers another receive event with more bytes.
        porta.Chega("C" + Q(4));
        const std::size_t antes = porta.leituras.size();
        ligacao->VaComm1RxChar();
        ligacao->AoReceberBytes();
        leiturasNoAninhado = porta.leituras.size() - antes;
    };
    Chega(Q(3) + "AB");
    EXPECT_EQ(leiturasNoAninhado, 0u);
    EXPECT_EQ(estado().NomeRecebidoTexto(), "ABC");
    EXPECT_EQ(porta.entrada.size(), 0u);
    ASSERT_NE(ligacao->fMSGProgress(), nullptr);
    EXPECT_EQ(ligacao->fMSGProgress()->LbMSG->text(), QStringLiteral("Recebendo ABC"));
}

TEST_F(Recepcao, AnErrorDropsTheRestOfItsPortionAndTheWaitingBytesAreTakenUpAfterTheReport)
{
    // First portion: content without an open file fails at its first byte; the second portion waits.
    const std::string primeira = Q(5) + std::string(1024 - 5, 'A');
    porta.Chega(primeira + Q(3) + "XYZ");
    ligacao->AoReceberBytes();
    ASSERT_EQ(ui::Mensagens::Mostradas().size(), 1u);
    EXPECT_EQ(ui::Mensagens::Mostradas()[0].Texto, QStringLiteral("I/O error 105."));
    EXPECT_EQ(porta.leituras, std::vector<int>{1024});
    EXPECT_EQ(porta.entrada.size(), 8u);

    QCoreApplication::processEvents();
    EXPECT_EQ(porta.entrada.size(), 0u);
    EXPECT_EQ(estado().NomeRecebidoTexto(), "XYZ");
    EXPECT_EQ(ui::Mensagens::Mostradas().size(), 1u);
}

TEST_F(Recepcao, ADownloadCutOffLeavesTheStoredDictionaryAsItWas)
{
    const std::string velho = "LC,VELHA,0,\r\n";
    for (const char* fim : {"Cancelar", "time-out", "port closed"}) {
        SCOPED_TRACE(fim);
        GravaArquivo("ABC.TXT", velho);
        Chega(Q(3) + "ABC" + Q(4) + Q(5) + "PM,PAR");
        link::TfMSGProgress* dialogo = ligacao->fMSGProgress();
        ASSERT_NE(dialogo, nullptr);
        if (std::string(fim) == "Cancelar") {
            dialogo->Button1Click();
        } else {
            if (std::string(fim) == "port closed")
                porta.aberta = false;
            for (int i = 0; i < link::TicksTempoEsgotado; ++i)
                dialogo->Timer1Timer();
        }
        EXPECT_FALSE(estado().ProgressoAtivo);
        EXPECT_EQ(LeArquivo("ABC.TXT"), velho);
        porta.aberta = true;
        // The program closes: the unfinished download is dropped without a trace.
        ligacao = std::make_unique<link::LigacaoPalm>(porta, relogio, anfitriao);
        ligacao->DefineProcessaMensagens([] {});
        EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"ABC.TXT"});
        EXPECT_EQ(LeArquivo("ABC.TXT"), velho);
    }
}

TEST_F(Recepcao, ANewCode4DropsAnUnfinishedDownloadAndReceivesTheNewOne)
{
    GravaArquivo("ABC.TXT", "LC,VELHA,0,\r\n");
    Chega(Q(3) + "ABC" + Q(4) + Q(5) + "PM,PAR");
    Chega(Download("XYZ", "AC,LAGO,0,\r\n"));
    EXPECT_EQ(ArquivosNaPasta(), (std::vector<std::string>{"ABC.TXT", "XYZ.TXT"}));
    EXPECT_EQ(LeArquivo("ABC.TXT"), "LC,VELHA,0,\r\n");
    EXPECT_EQ(LeArquivo("XYZ.TXT"), "AC,LAGO,0,\r\n");
}

TEST_F(Recepcao, ContentAfterATimeOutStillReachesTheFile)
{
    Chega(Q(3) + "ABC" + Q(4) + Q(5) + "PM,");
    for (int i = 0; i < link::TicksTempoEsgotado; ++i)
        ligacao->fMSGProgress()->Timer1Timer();
    ASSERT_FALSE(estado().ProgressoAtivo);
    Chega("A,0,\r\n" + Q(6) + Q(255));
    EXPECT_EQ(LeArquivo("ABC.TXT"), "PM,A,0,\r\n");
}

TEST_F(Recepcao, AnEmptyNameIsRefusedAndMakesNoFile)
{
    EXPECT_THROW(Chega(Q(3) + Q(4)), link::ErroLink);
    EXPECT_TRUE(ArquivosNaPasta().empty());
}

} // namespace
} // namespace kvr::teste
