// The receive event and the dispatcher of the handheld's codes, with the download.
#include <algorithm>

#include "LinkFixture.h"
#include "link/ErroLink.h"
#include "store/Anteriores.h"
#include "store/Erros.h"
#include "support/FalhasArquivo.h"

namespace kvr::teste {
namespace {

using namespace protocolo;
using Reception = LinkFixture;

std::string Download(const std::string& nome, const std::string& conteudo)
{
    return Q(Nome) + nome + Q(FimNome) + Q(Conteudo) + conteudo + Q(FimConteudo) + Q(FimTroca);
}

TEST_F(Reception, AnAnswerCountsOnlyWhileADialogShows)
{
    Chega(Q(Abre));
    EXPECT_FALSE(estado().PalmRespondeu());
    ligacao->PedeEnvio("AB"); // an answer matters to an upload the user asked for
    EXPECT_FALSE(estado().PalmRespondeu());
    Chega(Q(7)); // any frame answers, through its first 0xFF
    EXPECT_TRUE(estado().PalmRespondeu());
}

TEST_F(Reception, Code1OpensTheDialogAndReplies2After20ms)
{
    Chega(Q(Oferece));
    TfMSGProgress* dialogo = Dialogo();
    ASSERT_NE(dialogo, nullptr);
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_TRUE(estado().ProgressoAtivo());
    EXPECT_EQ(LbMSG(dialogo)->text(), QString::fromUtf8("Aguarde, a transferência de dados para o Palm"));
    EXPECT_TRUE(ProgressBar1(dialogo)->isHidden());
    ASSERT_EQ(porta.escritas.size(), 2u);
    EXPECT_EQ(porta.escritas[0].Bytes, Q(Abre));
    EXPECT_EQ(porta.escritas[0].QuandoMs, 0);
    EXPECT_EQ(porta.escritas[1].Bytes, Q(Aceita));
    EXPECT_EQ(porta.escritas[1].QuandoMs, 20);

    // Bytes outside a frame are line noise: the code acts once, on its frame.
    Chega("x\x01\x00");
    EXPECT_EQ(Dialogo(), dialogo);
    EXPECT_EQ(porta.escritas.size(), 2u);
    EXPECT_EQ(relogio.AgoraMs(), 20);
}

TEST_F(Reception, Code2UploadsOnlyOnItsFrameInTheCommunicationOfAConfirmedUpload)
{
    struct Caso {
        const char* descricao;
        std::function<void()> antes; // what happened before the bytes
        std::string bytes;
        bool envia, aceita;
    } casos[] = {
        {"its frame, for the upload the user confirmed", [&] { ligacao->PedeEnvio("ABC"); }, Q(Aceita), true, false},
        {"in a communication the handheld began", [&] { ligacao->AbreProgresso(); }, Q(Aceita), false, true},
        {"no communication open", [] {}, Q(Aceita), false, false},
        // After a whole exchange ended in code 2, a noise byte (no frame, no acceptance) must not start
        // the next upload the user asks for, nor three of them answer it three times.
        {"a noise byte after an earlier communication's code 2", [&] {
             ligacao->AbreProgresso();
             Chega(Q(Aceita));
             Dialogo()->Button1Click();
             ligacao->PedeEnvio("ABC");
         },
         std::string(1, '\0'), false, false},
        {"stray bytes after the code 2 of a communication with nothing to send", [&] { ligacao->AbreProgresso(); },
         Q(Aceita) + "\x02\x02\x02", false, true},
    };
    GravaArquivo("ABC.TXT", "PM,POSTE,90,\r\n");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        NovaLigacao();
        caso.antes();
        porta.escritas.clear();
        Chega(caso.bytes);
        EXPECT_EQ(porta.Saida().find(Q(Nome)) != std::string::npos, caso.envia);
        EXPECT_EQ(porta.escritas.size(), caso.envia ? 22u : 0u) << porta.Saida();
        // Only an open communication is marked accepted (an upload that ran has closed its own);
        // outside one, a code 2 leaves no trace for the next.
        EXPECT_EQ(estado().ContagemParada(), caso.aceita);
        if (Dialogo())
            Dialogo()->Button1Click();
    }
}

// Three noise bytes after the handheld's code 1 are no new offers: one code 2 answers it.
TEST_F(Reception, StrayBytesAfterCode1AreNotAnswered)
{
    Chega(Q(Oferece) + "\x01\x01\x01");
    EXPECT_EQ(porta.Saida(), Q(Abre) + Q(Aceita));
    EXPECT_EQ(relogio.pausas, std::vector<int>{20});
}

TEST_F(Reception, ReceivedNamesKeep16CharactersAndCannotLeaveTheFolder)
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
        Chega(Q(Nome) + caso.bytes + Q(FimNome));
        EXPECT_EQ(estado().NomeRecebidoTexto(), caso.nome);
        EXPECT_EQ(TextoDe(Dialogo()), QString::fromStdString("Recebendo " + caso.nome));
        EXPECT_TRUE(Dialogo() && ProgressBar1(Dialogo())->isHidden());
        Chega(Q(Conteudo) + "PM,A,0,\r\n" + Q(FimConteudo) + Q(FimTroca));
        EXPECT_EQ(LeArquivo(caso.nome + ".TXT"), "PM,A,0,\r\n");
    }
    // Everything landed in the folder, nothing beside it.
    std::vector<std::string> fora;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta.parent_path()))
        fora.push_back(entrada.path().filename().string());
    EXPECT_EQ(fora, std::vector<std::string>{"Dic"});
    EXPECT_EQ(ArquivosNaPasta().size(), std::size(casos));
    EXPECT_TRUE(relatos.empty());
}

TEST_F(Reception, ReceivedNamesKeepAccentsAndLetterCaseButDropLineNoise)
{
    struct Caso {
        std::string bytes, nome, arquivoUtf8;
    } casos[] = {
        {"Po\xE7o", "Po\xE7o", "Po\xC3\xA7o.TXT"},           // ç, small letters: as sent
        {"A\rB\nC\tD", "ABCD", "ABCD.TXT"},                   // CR, LF and TAB never reach a file name
        {std::string("X\0Y\x1F\x7FZ", 6), "XYZ", "XYZ.TXT"}, // NUL, US, DEL
        {"M\x81N\x9D", "MN", "MN.TXT"},                       // bytes Windows-1252 leaves unassigned
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.arquivoUtf8);
        anfitriao.atualizacoes.clear();
        Chega(Q(Oferece) + Download(caso.bytes, "LC,RIO,0,\r\n"));
        EXPECT_EQ(LeArquivo(caso.arquivoUtf8), "LC,RIO,0,\r\n");
        EXPECT_EQ(anfitriao.atualizacoes, std::vector<std::string>{caso.nome});
    }
    EXPECT_EQ(ArquivosNaPasta().size(), std::size(casos));
    EXPECT_TRUE(relatos.empty());
}

TEST_F(Reception, AnUnusableNameIsRefusedWithAMessageAndNothingOfItsDownloadIsKept)
{
    const QString semNome = QString::fromUtf8("O Palm enviou um dicionário sem nome; ele não será gravado.");
    struct Caso {
        std::string bytes;
        QString texto;
    } casos[] = {
        {"", semNome},
        {"\r\n", semNome}, // nothing but noise
        {"..", QString::fromUtf8("O Palm enviou um dicionário de nome \"..\", que não pode ser usado; ele não será "
                                 "gravado.")},
        {" ", QString::fromUtf8("O Palm enviou um dicionário de nome \" \", que não pode ser usado; ele não será "
                                "gravado.")},
        {". .", QString::fromUtf8("O Palm enviou um dicionário de nome \". .\", que não pode ser usado; ele não "
                                  "será gravado.")},
        {"*X", QString::fromUtf8("O Palm enviou um dicionário de nome \"*X\", que não pode ser usado; ele não será "
                                 "gravado.")},
    };
    GravaArquivo("ABC.TXT", "LC,VELHA,0,\r\n");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.bytes);
        relatos.clear();
        anfitriao.atualizacoes.clear();
        anfitriao.situacoes.clear();
        Chega(Q(Oferece) + Download(caso.bytes, "PM,A,0,\r\n"));
        EXPECT_EQ(relatos.size(), 1u);
        for (const link::Desfecho& relato : relatos) {
            EXPECT_TRUE(Recusa(relato));
            EXPECT_EQ(Texto(relato), caso.texto);
        }
        // Its content, its end and its end of exchange are ignored: no error, no refresh.
        EXPECT_TRUE(anfitriao.atualizacoes.empty());
        EXPECT_TRUE(anfitriao.recebidos.empty());
        EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"ABC.TXT"});
        EXPECT_FALSE(estado().ProgressoAtivo());
        EXPECT_EQ(anfitriao.situacoes.size(), 1u);
        for (const std::string& situacao : anfitriao.situacoes)
            EXPECT_NE(situacao.find("recusado"), std::string::npos) << situacao;
    }
    // The next download is taken as usual.
    Chega(Q(Oferece) + Download("ABC", "PM,NOVA,0,\r\n"));
    EXPECT_EQ(LeArquivo("ABC.TXT"), "PM,NOVA,0,\r\n");
}

TEST_F(Reception, ANameInOtherLettersReplacesThatDictionarysFileNeverATwin)
{
    struct Caso {
        const char* existente;
        std::string recebido, nomeDicionario;
    } casos[] = {
        {"POSTE.TXT", "poste", "POSTE"},
        {"poste.txt", "POSTE", "poste"},
        {"Po\xC3\xA7o.TXT", "PO\xC7O", "Po\xE7o"}, // accented letters match in any case too
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.existente);
        for (const std::string& a : ArquivosNaPasta())
            std::filesystem::remove(pasta / std::filesystem::u8path(a));
        GravaArquivo(caso.existente, "LC,VELHA,0,\r\n");
        anfitriao.atualizacoes.clear();
        anfitriao.recebidos.clear();
        Chega(Q(Oferece) + Download(caso.recebido, "PM,NOVA,0,\r\n"));
        EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{caso.existente});
        EXPECT_EQ(LeArquivo(caso.existente), "PM,NOVA,0,\r\n");
        // The window is told the dictionary's own name, so it selects and reads that one.
        EXPECT_EQ(anfitriao.recebidos, std::vector<std::string>{caso.nomeDicionario});
        EXPECT_EQ(anfitriao.atualizacoes, std::vector<std::string>{caso.nomeDicionario});
    }
    EXPECT_TRUE(relatos.empty());
}

TEST_F(Reception, ADownloadThatWouldMakeA32ndDictionaryIsRefused)
{
    for (int i = 0; i < 31; ++i)
        GravaArquivo("D" + std::to_string(100 + i) + ".TXT", "PM,A,0,\r\n");
    const std::vector<std::string> antes = ArquivosNaPasta();
    const QString limite = QString::fromUtf8("Já existem 31 dicionários cadastrados.");

    Chega(Q(Oferece) + Download("NOVO", "PM,B,0,\r\n"));
    EXPECT_EQ(TextosRelatados(), std::vector<QString>{limite});
    EXPECT_EQ(ArquivosNaPasta(), antes);
    EXPECT_TRUE(anfitriao.atualizacoes.empty());

    // A dictionary already listed may still be replaced, in any letter case.
    relatos.clear();
    Chega(Q(Oferece) + Download("d105", "LC,C,0,\r\n"));
    EXPECT_TRUE(relatos.empty());
    EXPECT_EQ(ArquivosNaPasta(), antes);
    EXPECT_EQ(LeArquivo("D105.TXT"), "LC,C,0,\r\n");

    // The 31st made by the user while a download runs is seen when its content ends.
    std::filesystem::remove(pasta / "D130.TXT");
    Chega(Q(Oferece) + Q(Nome) + "NOVO" + Q(FimNome) + Q(Conteudo) + "PM,B,0,\r\n");
    GravaArquivo("D130.TXT", "");
    Chega(Q(FimConteudo) + Q(FimTroca));
    EXPECT_EQ(TextosRelatados(), std::vector<QString>{limite});
    EXPECT_EQ(ArquivosNaPasta(), antes);
}

TEST_F(Reception, ADownloadPastOneMebibyteStopsWithAMessageAndKeepsNothing)
{
    GravaArquivo("ABC.TXT", "LC,VELHA,0,\r\n");
    const std::string inteiro(link::TamanhoMaximoRecepcao, 'x');
    Chega(Q(Oferece) + Download("ABC", inteiro));
    // 1 MiB itself arrives whole; being no dictionary, it is kept apart among the copies, not in ABC's place.
    const std::vector<CopiaGuardada> recusadas = CopiasGuardadas(pasta, "ABC");
    ASSERT_EQ(recusadas.size(), 1u);
    EXPECT_TRUE(recusadas[0].Recusada);
    EXPECT_TRUE(teste::LeArquivo(recusadas[0].Caminho) == inteiro);
    ASSERT_EQ(relatos.size(), 1u);
    EXPECT_NE(Texto(relatos[0]).indexOf(QString::fromUtf8("não pode ser lido por inteiro")), -1);
    EXPECT_EQ(LeArquivo("ABC.TXT"), "LC,VELHA,0,\r\n");

    relatos.clear();
    anfitriao.atualizacoes.clear();
    Chega(Q(Oferece) + Q(Nome) + "ABC" + Q(FimNome) + Q(Conteudo) + inteiro + "yy");
    ASSERT_EQ(relatos.size(), 1u);
    EXPECT_TRUE(Recusa(relatos[0]));
    EXPECT_EQ(Texto(relatos[0]), QString::fromUtf8("O dicionário ABC enviado pelo Palm passou de 1 MiB, tamanho que "
                                                  "nenhum dicionário atinge; a transferência foi interrompida e "
                                                  "nada foi gravado."));
    // Its temporary file is gone at once, and the rest of the stream is dropped without a word.
    EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"ABC.TXT"});
    Chega(std::string(300000, 'z') + Q(FimConteudo) + Q(FimTroca));
    EXPECT_EQ(relatos.size(), 1u);
    EXPECT_EQ(LeArquivo("ABC.TXT"), "LC,VELHA,0,\r\n");
    EXPECT_TRUE(anfitriao.atualizacoes.empty());
    EXPECT_FALSE(estado().ProgressoAtivo());
}

TEST_F(Reception, TheStoredDictionaryIsReplacedOnlyOnCode6)
{
    GravaArquivo("ABC.TXT", "LC,VELHA,0,\r\n");
    Chega(Q(Nome) + "ABC" + Q(FimNome) + Q(Conteudo) + "PM,NOVA,5,\r\n");
    EXPECT_EQ(LeArquivo("ABC.TXT"), "LC,VELHA,0,\r\n");
    Chega(Q(FimConteudo));
    EXPECT_EQ(LeArquivo("ABC.TXT"), "PM,NOVA,5,\r\n");
    EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"ABC.TXT"});
    EXPECT_EQ(anfitriao.recebidos, std::vector<std::string>{"ABC"});
    // The dictionary it replaced is kept, whole, among the copies.
    const std::vector<std::filesystem::path> copias = Anteriores(pasta, "ABC");
    ASSERT_EQ(copias.size(), 1u);
    EXPECT_EQ(teste::LeArquivo(copias[0]), "LC,VELHA,0,\r\n");
}

TEST_F(Reception, ADictionaryWhoseCopyCannotBeKeptIsNotReplaced)
{
    GravaArquivo("ABC.TXT", "LC,VELHA,0,\r\n");
    FalhasArquivo falhas;
    falhas.Falha(OperacaoArquivo::Renomear, "ABC-", ENOSPC); // the copy's last step, into anteriores
    Chega(Q(Nome) + "ABC" + Q(FimNome) + Q(Conteudo) + "PM,NOVA,5,\r\n");
    Chega(Q(FimConteudo));
    EXPECT_EQ(TextosRelatados(), std::vector<QString>{QStringLiteral("Disk full.")});
    EXPECT_EQ(LeArquivo("ABC.TXT"), "LC,VELHA,0,\r\n");
    EXPECT_TRUE(anfitriao.recebidos.empty());
    EXPECT_TRUE(Anteriores(pasta, "ABC").empty());
    for (const std::string& nome : ArquivosNaPasta())
        EXPECT_EQ(nome.rfind(".kvr-tmp", 0), std::string::npos) << nome;
}

// A content byte that did not reach the file (a full disk for a moment) would leave a hole in the
// dictionary: the download is dropped, and its code 6 stores nothing, the old dictionary stays.
TEST_F(Reception, AContentByteThatFailsToReachTheFileDropsTheDownload)
{
    GravaArquivo("ABC.TXT", "LC,VELHA,0,\r\n");
    FalhasArquivo falhas;
    falhas.Falha(OperacaoArquivo::Escrever, "ABC.TXT", ENOSPC, 3, 1); // the third byte only
    Chega(Q(Nome) + "ABC" + Q(FimNome) + Q(Conteudo) + "PM,NOVA,5,\r\n");
    EXPECT_EQ(TextosRelatados(), std::vector<QString>{QStringLiteral("Disk full.")});
    Chega(Q(Conteudo) + "mais" + Q(FimConteudo) + Q(FimTroca));
    EXPECT_EQ(LeArquivo("ABC.TXT"), "LC,VELHA,0,\r\n");
    EXPECT_TRUE(anfitriao.recebidos.empty());
    EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"ABC.TXT"});
}

TEST_F(Reception, ContentBytes5And0xFFAreNeverWritten)
{
    // 0xFF begins a prefix; the byte after it breaks the prefix and is lost with it.
    Chega(Q(Nome) + "ABC" + Q(FimNome) + Q(Conteudo) + "PM,A\x05" "B\xFF" "CD,0,\r\n" + Q(FimConteudo));
    EXPECT_EQ(LeArquivo("ABC.TXT"), "PM,ABD,0,\r\n");
}

// Between communications, with no download under way, a stray content or close changes nothing and is
// not worth a message; a second close after a stored download neither.
TEST_F(Reception, StrayContentOrCloseFramesBetweenCommunicationsChangeNothing)
{
    Chega(Q(Conteudo) + "A" + Q(FimConteudo));
    Chega(Download("ABC", "PM,X,0,\r\n"));
    Chega(Q(FimConteudo) + Q(Conteudo) + "zz" + Q(FimConteudo));
    EXPECT_EQ(LeArquivo("ABC.TXT"), "PM,X,0,\r\n");
    EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"ABC.TXT"});
    EXPECT_TRUE(relatos.empty());
}

TEST_F(Reception, Codes6And255ActOncePerFrameNotForEveryStrayByte)
{
    Chega(Q(Oferece));
    QPointer<TfMSGProgress> dialogo = Dialogo();
    ASSERT_TRUE(dialogo);
    Chega(Q(Nome) + "ABC" + Q(FimNome) + Q(Conteudo) + "PM,A,0,\r\n" + Q(FimConteudo) + "stray");
    EXPECT_EQ(anfitriao.recebidos, std::vector<std::string>{"ABC"}); // no second close, no "I/O error 103"
    Chega(Q(FimTroca));
    EXPECT_FALSE(estado().ProgressoAtivo());
    EXPECT_EQ(ligacao->fMSGProgress(), nullptr);
    EXPECT_TRUE(dialogo->isHidden());
    EXPECT_EQ(anfitriao.atualizacoes, std::vector<std::string>{"ABC"});
    Chega(std::string(3000, 'z'));
    EXPECT_EQ(anfitriao.atualizacoes.size(), 1u); // the refresh does not run again for stray bytes
    Chega(Q(FimTroca) + "zz");
    EXPECT_EQ(anfitriao.atualizacoes.size(), 2u); // a new frame does
    EXPECT_EQ(anfitriao.situacoes.size(), 2u);
    EXPECT_TRUE(relatos.empty());
    ProcessaExclusoes();
    EXPECT_FALSE(dialogo); // freed once the event was handled
}

TEST_F(Reception, UnknownCodesAndTheirDataDoNothing)
{
    Chega(Q(7) + "data" + Q(254) + "x" + Q(100));
    EXPECT_TRUE(porta.escritas.empty());
    EXPECT_FALSE(estado().ProgressoAtivo());
    EXPECT_TRUE(anfitriao.atualizacoes.empty());
    EXPECT_TRUE(ArquivosNaPasta().empty());
    EXPECT_EQ(estado().ComandoAtual, 100);
}

TEST_F(Reception, AFrameSplitAnywhereBetweenEventsGivesTheSameDownload)
{
    const std::string conteudo = "PM,POSTE,90,\r\nLC,CERCA,0,\r\n";
    const std::string linha = Q(Oferece) + Download("ABC", conteudo);
    for (std::size_t corte = 1; corte < linha.size(); ++corte) {
        SCOPED_TRACE(corte);
        NovaLigacao();
        std::filesystem::remove(pasta / "ABC.TXT");
        porta.escritas.clear();
        anfitriao.atualizacoes.clear();
        Chega(linha.substr(0, corte));
        Chega(linha.substr(corte));
        EXPECT_EQ(LeArquivo("ABC.TXT"), conteudo);
        EXPECT_EQ(porta.Saida(), Q(Abre) + Q(Aceita));
        EXPECT_EQ(anfitriao.atualizacoes, std::vector<std::string>{"ABC"});
    }
}

TEST_F(Reception, AFrameSplitBetweenPortionsIsRecognised)
{
    const std::string inicio = Q(Nome) + "ABC" + Q(FimNome) + Q(Conteudo);
    // Content long enough that frame 6 straddles the end of the first 1024-byte portion.
    for (int antes : {1, 2, 3, 4}) {
        SCOPED_TRACE(antes);
        porta.leituras.clear();
        const std::string conteudo = ConteudoValido(1024 - inicio.size() - antes);
        Chega(inicio + conteudo + Q(FimConteudo) + "\xFF\xFF\xFF\xFF\xFF");
        EXPECT_EQ(porta.leituras, (std::vector<int>{1024, static_cast<int>(10 - antes)}));
        EXPECT_EQ(LeArquivo("ABC.TXT"), conteudo);
        EXPECT_EQ(anfitriao.atualizacoes.size(), static_cast<std::size_t>(antes));
    }
}

TEST_F(Reception, A2500ByteArrivalIsReadAs1024_1024_452InOrderOnePortionPerEvent)
{
    Chega(Q(Nome) + "BIG" + Q(FimNome) + Q(Conteudo));
    const std::string conteudo = ConteudoValido(2500);
    porta.leituras.clear();
    porta.Chega(conteudo);
    for (const std::vector<int>& esperado : {std::vector<int>{1024}, {1024, 1024}, {1024, 1024, 452}}) {
        ligacao->VaComm1RxChar();
        EXPECT_EQ(porta.leituras, esperado);
    }
    EXPECT_FALSE(ligacao->BytesPorTratar());
    Chega(Q(FimConteudo));
    EXPECT_EQ(LeArquivo("BIG.TXT"), conteudo);
    // Every cell is cleared once its byte has been taken.
    EXPECT_TRUE(std::all_of(estado().BufferRx.begin(), estado().BufferRx.end(), [](auto b) { return b == 0; }));
}

TEST_F(Reception, BytesLeftInThePortComeBackThroughTheEventLoopNotInOneLongHandler)
{
    Chega(Q(Nome) + "BIG" + Q(FimNome) + Q(Conteudo));
    const std::string conteudo(10 * 1024 + 7, 'x');
    porta.leituras.clear();
    porta.Chega(conteudo);
    ligacao->AoReceberBytes(); // as the port announces them
    EXPECT_TRUE(porta.leituras.empty()); // from the event loop's next turn, after the window's waiting events
    int voltas = 0;
    while (ligacao->BytesPorTratar() && voltas < 100) {
        QCoreApplication::processEvents();
        ++voltas;
    }
    EXPECT_EQ(voltas, 11); // one portion a turn
    EXPECT_EQ(porta.leituras.size(), 11u);
    Chega(Q(FimConteudo));
    // No dictionary, so kept apart among the copies, whole and in order.
    const std::vector<CopiaGuardada> copias = CopiasGuardadas(pasta, "BIG");
    ASSERT_EQ(copias.size(), 1u);
    EXPECT_TRUE(copias[0].Recusada);
    EXPECT_TRUE(teste::LeArquivo(copias[0].Caminho) == conteudo);
}

TEST_F(Reception, ARunOfCode1FramesIsAnsweredInShortReceiveEvents)
{
    // A handheld that sends code 1 again and again: each frame is answered with a code 2 20 ms later,
    // as the handheld sees it, but one receive event does at most about 50 ms of it, so the window's
    // events (a tick, Cancelar) run in between.
    const int quadros = 41;
    std::string linha, respostas;
    for (int i = 0; i < quadros; ++i) {
        linha += Q(Oferece);
        respostas += Q(Aceita);
    }
    porta.Chega(linha);
    int eventos = 0;
    double maisLongo = 0;
    do {
        const double antes = relogio.AgoraMs();
        ligacao->VaComm1RxChar();
        maisLongo = std::max(maisLongo, relogio.AgoraMs() - antes);
        ++eventos;
    } while (ligacao->BytesPorTratar() && eventos < 1000);
    EXPECT_LE(maisLongo, 60.0);
    EXPECT_GE(eventos, quadros * 20 / 60);
    EXPECT_EQ(porta.Saida(), Q(Abre) + respostas);
    EXPECT_EQ(porta.leituras, std::vector<int>{quadros * 5});
}

// What the window has waiting when bytes arrive runs first, as before a receive event: a Cancelar
// pressed during a download ends it before the rest of its bytes, which then store nothing.
TEST_F(Reception, TheWindowsWaitingEventsRunBeforeTheBytesThatCameWithThem)
{
    GravaArquivo("ABC.TXT", "LC,VELHA,0,\r\n");
    Chega(Q(Oferece) + Q(Nome) + "ABC" + Q(FimNome) + Q(Conteudo) + "PM,NO");
    TfMSGProgress* dialogo = Dialogo();
    ASSERT_NE(dialogo, nullptr);
    QMetaObject::invokeMethod(dialogo, [dialogo] { Button1(dialogo)->click(); }, Qt::QueuedConnection);
    porta.Chega("VA,5,\r\n" + Q(FimConteudo) + Q(FimTroca));
    ligacao->AoReceberBytes();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(LeArquivo("ABC.TXT"), "LC,VELHA,0,\r\n");
    EXPECT_TRUE(anfitriao.recebidos.empty());
    EXPECT_FALSE(ligacao->BytesPorTratar());
    ASSERT_FALSE(anfitriao.situacoes.empty());
    EXPECT_EQ(anfitriao.situacoes.front(), "Recepção do dicionário ABC cancelada; nada foi gravado");
}

TEST_F(Reception, ACallMadeWhileBytesAreHandledLeavesThemToTheRunningOneInOrder)
{
    std::size_t leiturasNoAninhado = 99;
    anfitriao.aoAtualizar = [&](const std::string&) {
        // The refresh after code 255 runs an event loop (a box) that delivers a receive event.
        porta.Chega(Q(Nome) + "XY" + Q(FimNome));
        const std::size_t antes = porta.leituras.size();
        ligacao->AoReceberBytes();
        ligacao->VaComm1RxChar();
        leiturasNoAninhado = porta.leituras.size() - antes;
    };
    Chega(Download("ABC", "PM,A,0,\r\n"));
    EXPECT_EQ(leiturasNoAninhado, 0u);
    EXPECT_EQ(estado().NomeRecebidoTexto(), "XY");
    EXPECT_EQ(porta.entrada.size(), 0u);
}

// A store error is told, and ends only the download it hit: the rest of its portion is still handled, so
// the end of exchange that followed closes the communication at once instead of its time-out.
TEST_F(Reception, AnErrorIsToldAndTheRestOfItsPortionIsStillHandled)
{
    FalhasArquivo falhas;
    falhas.Falha(OperacaoArquivo::Escrever, "AGUA", ENOSPC, 1, 1);
    Chega(Q(Oferece) + Download("AGUA", "PM,POSTE,90,\r\n") + Q(Oferece) + Download("RIOS", "LC,RIO,0,\r\n"));
    EXPECT_EQ(porta.leituras.size(), 1u);
    EXPECT_EQ(TextosRelatados(), std::vector<QString>{QStringLiteral("Disk full.")});
    EXPECT_FALSE(Recusa(relatos[0]));
    EXPECT_FALSE(std::filesystem::exists(pasta / "AGUA.TXT"));
    EXPECT_EQ(LeArquivo("RIOS.TXT"), "LC,RIO,0,\r\n");
    EXPECT_FALSE(estado().ProgressoAtivo());
    EXPECT_EQ(anfitriao.atualizacoes, std::vector<std::string>{"RIOS"});
    ASSERT_EQ(anfitriao.situacoes.size(), 3u);
    EXPECT_EQ(anfitriao.situacoes[0], "Erro na comunicação com o Palm: Disk full.");
    EXPECT_EQ(anfitriao.situacoes[1], "Dicionário RIOS recebido do Palm");
    relogio.Avanca(10000);
    EXPECT_TRUE(ui::Mensagens::Mostradas().empty()) << "a time-out followed";
}

TEST_F(Reception, OnlyTheFirstMessageOfACommunicationReachesTheUser)
{
    const QString foraDeOrdem5 = QString::fromUtf8("Um dicionário enviado pelo Palm chegou danificado (o código 5 veio "
                                                   "fora de ordem; verifique o cabo); nada foi gravado.");
    std::string atraso; // a backlog in which every portion holds a frame 6 out of order
    for (int i = 0; i < 50; ++i)
        atraso += Q(FimConteudo) + std::string(1019, 'q');
    struct Caso {
        const char* descricao;
        std::vector<std::string> chegadas; // each handled to its end before the next arrives
        std::vector<QString> textos;
    } casos[] = {
        {"two faults in one communication", {Q(Oferece), Q(Conteudo) + "a", Q(FimConteudo)}, {foraDeOrdem5}},
        {"a refusal, then a fault", {Q(Oferece) + Q(Nome) + Q(FimNome), Q(Oferece), Q(Conteudo) + "a"},
         {QString::fromUtf8("O Palm enviou um dicionário sem nome; ele não será gravado.")}},
        {"a backlog of faults", {Q(Oferece) + Download("A", "PM,X,0,\r\n") + Q(Oferece) + atraso},
         {QString::fromUtf8("Um dicionário enviado pelo Palm chegou danificado (o código 6 veio fora de ordem; "
                            "verifique o cabo); nada foi gravado.")}},
        {"each communication has its own", {Q(Oferece), Q(Conteudo) + "a", Q(FimTroca), Q(Oferece), Q(Conteudo) + "b"},
         {foraDeOrdem5, foraDeOrdem5}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        NovaLigacao();
        relatos.clear();
        for (const std::string& chegada : caso.chegadas) {
            porta.Chega(chegada);
            for (int i = 0; i < 1000 && ligacao->BytesPorTratar(); ++i)
                ligacao->VaComm1RxChar();
            EXPECT_FALSE(ligacao->BytesPorTratar()) << "reading stopped";
        }
        EXPECT_EQ(TextosRelatados(), caso.textos);
    }
}

class DownloadCutOff : public LinkFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(DownloadCutOff, LeavesTheStoredDictionaryAsItWasAndNoTemporaryFile)
{
    const std::string velho = "LC,VELHA,0,\r\n";
    const std::string corte = GetParam();
    GravaArquivo("ABC.TXT", velho);
    Chega(Q(Nome) + "ABC" + Q(FimNome) + Q(Conteudo) + "PM,PAR");
    TfMSGProgress* dialogo = Dialogo();
    ASSERT_NE(dialogo, nullptr);
    ASSERT_EQ(ArquivosNaPasta().size(), 2u) << "no temporary file being written";
    if (corte == "Cancelar") {
        dialogo->Button1Click();
    } else if (corte == "LineLost") {
        porta.PerdeLinha();
    } else if (corte == "Code255Without6") {
        Chega(Q(FimTroca));
    } else {
        if (corte == "PortClosed")
            porta.aberta = false;
        for (int i = 0; i < link::TicksTempoEsgotado; ++i)
            dialogo->Timer1Timer();
    }
    EXPECT_FALSE(estado().ProgressoAtivo());
    // The temporary file goes with the communication, not when the program ends.
    EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"ABC.TXT"});
    EXPECT_EQ(LeArquivo("ABC.TXT"), velho);
    EXPECT_TRUE(anfitriao.atualizacoes.empty());
    EXPECT_FALSE(anfitriao.situacoes.empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, DownloadCutOff,
                         ::testing::Values("Cancelar", "TimeOut", "PortClosed", "LineLost", "Code255Without6"),
                         [](const ::testing::TestParamInfo<const char*>& caso) { return std::string(caso.param); });

TEST_F(Reception, ADownloadsRestAfterCancelarOrTheTimeOutIsIgnored)
{
    for (bool cancelar : {true, false}) {
        SCOPED_TRACE(cancelar ? "Cancelar" : "time-out");
        NovaLigacao();
        relatos.clear();
        anfitriao.atualizacoes.clear();
        Chega(Q(Nome) + "ABC" + Q(FimNome) + Q(Conteudo) + "PM,");
        if (cancelar)
            Dialogo()->Button1Click();
        else
            for (int i = 0; i < link::TicksTempoEsgotado; ++i)
                Dialogo()->Timer1Timer();
        EXPECT_FALSE(estado().ProgressoAtivo());
        Chega("A,0,\r\n" + Q(FimConteudo) + Q(FimTroca));
        EXPECT_TRUE(ArquivosNaPasta().empty());
        EXPECT_TRUE(relatos.empty());
        EXPECT_TRUE(anfitriao.atualizacoes.empty());
        // The handheld's next offer is taken whole.
        Chega(Q(Oferece) + Download("ABC", "PM,A,0,\r\n"));
        EXPECT_EQ(LeArquivo("ABC.TXT"), "PM,A,0,\r\n");
        std::filesystem::remove(pasta / "ABC.TXT");
    }
}

TEST_F(Reception, ANewNameInsideAContentDropsItAndTheNewDownloadIsTakenWhole)
{
    GravaArquivo("ABC.TXT", "LC,VELHA,0,\r\n");
    Chega(Q(Nome) + "ABC" + Q(FimNome) + Q(Conteudo) + "PM,PAR");
    Chega(Download("XYZ", "AC,LAGO,0,\r\n"));
    EXPECT_EQ(ArquivosNaPasta(), (std::vector<std::string>{"ABC.TXT", "XYZ.TXT"}));
    EXPECT_EQ(LeArquivo("ABC.TXT"), "LC,VELHA,0,\r\n");
    EXPECT_EQ(LeArquivo("XYZ.TXT"), "AC,LAGO,0,\r\n");
    ASSERT_EQ(relatos.size(), 1u); // what came of ABC is told
    EXPECT_NE(Texto(relatos[0]).indexOf(QStringLiteral("O dicionário ABC")), -1);
}

TEST_F(Reception, APulledLineEndsTheCommunicationAtOnceWithNoMessageOfItsOwn)
{
    GravaArquivo("ABC.TXT", "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    ligacao->PedeEnvio("ABC");
    int escritas = 0;
    porta.aoEscrever = [&](const Escrita&) {
        if (++escritas == 8) // in the middle of the first line
            porta.perdida = true;
    };
    porta.Chega(Q(Aceita));
    ligacao->VaComm1RxChar();
    relogio.CompletaAgendados();
    EXPECT_FALSE(ligacao->EnvioEmCurso()); // nothing more goes on a line that is gone
    EXPECT_EQ(porta.escritas.size(), 9u); // command 0, then the upload's first eight writes
    EXPECT_TRUE(relatos.empty()) << Texto(relatos[0]).toStdString();
    EXPECT_TRUE(estado().Enviando());
    porta.PerdeLinha(); // the port tells its loss from the event loop
    EXPECT_FALSE(estado().ProgressoAtivo());
    EXPECT_EQ(ligacao->fMSGProgress(), nullptr);
    ASSERT_FALSE(anfitriao.situacoes.empty());
    EXPECT_NE(anfitriao.situacoes.back().find("conexão perdida"), std::string::npos);
    // No time-out comes later.
    relogio.Avanca(10000);
    EXPECT_TRUE(ui::Mensagens::Mostradas().empty());
    EXPECT_TRUE(relatos.empty());
}

} // namespace
} // namespace kvr::teste
