// The upload: its bytes, its pauses, its refusals, and the handheld simulator receiving it.

#include "LinkFixture.h"
#include "PalmSimulado.h"
#include "link/ErroLink.h"
#include "store/Erros.h"

namespace kvr::teste {
namespace {

using namespace protocolo;

class Upload : public LinkFixture {
protected:
    // Opens a communication for a confirmed request, as "Salvar no Palm" does, and forgets its command 0.
    void PedeEnvio(const std::string& nome)
    {
        ASSERT_TRUE(ligacao->PedeEnvio(nome));
        porta.escritas.clear();
    }
};

// The writes an upload of `nome` with `linhas` makes, starting at time 0.
std::vector<Escrita> Esperado(const std::string& nome, const std::vector<std::string>& linhas)
{
    std::vector<Escrita> e;
    double t = 0;
    auto texto = [&](const std::string& s) {
        for (char c : s) {
            e.push_back({t, std::string(1, c), true});
            t += 5;
        }
    };
    e.push_back({t, Q(Nome), false});
    t += 30;
    texto(nome);
    e.push_back({t, Q(FimNome), false});
    t += 200;
    e.push_back({t, Q(Conteudo), false});
    t += 200;
    for (const std::string& linha : linhas) {
        texto(linha);
        e.push_back({t, "\r", true});
        e.push_back({t, "\n", true});
    }
    t += 30;
    e.push_back({t, Q(FimConteudo), false});
    t += 30;
    e.push_back({t, Q(FimTroca), false});
    return e;
}

void ComparaEscritas(const std::vector<Escrita>& obtido, const std::vector<Escrita>& esperado)
{
    ASSERT_EQ(obtido.size(), esperado.size());
    for (std::size_t i = 0; i < obtido.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "write " << i);
        EXPECT_EQ(obtido[i].QuandoMs, esperado[i].QuandoMs);
        EXPECT_EQ(obtido[i].Bytes, esperado[i].Bytes);
        EXPECT_EQ(obtido[i].UmByte, esperado[i].UmByte);
    }
}

TEST_F(Upload, BytesAndPausesForEachKindOfFile)
{
    struct Caso {
        const char* descricao;
        std::string arquivo;
        std::vector<std::string> linhas;
    } casos[] = {
        {"empty file", "", {}},
        {"blank lines", "PM,A,0,\r\n\r\n\r\nLC,B,0,\r\n", {"PM,A,0,", "", "", "LC,B,0,"}},
        {"no final CR LF", "PM,POSTE,90,\r\nAC,LAGO,0,", {"PM,POSTE,90,", "AC,LAGO,0,"}},
        {"lines ended by CR alone", "PM,A,0,\rLC,B,0,\r", {"PM,A,0,", "LC,B,0,"}},
        {"lines ended by LF alone, as a Linux editor writes", "PM,A,0,\nLC,B,0,\n", {"PM,A,0,", "LC,B,0,"}},
        {"byte 26 ends the file", "PM,A,0,\r\n\x1A" "LC,B,0,\r\n", {"PM,A,0,"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        GravaArquivo("AB.TXT", caso.arquivo);
        NovaLigacao();
        PedeEnvio("AB");
        relogio.agora = {};
        Chega(Q(Aceita));
        ComparaEscritas(porta.escritas, Esperado("AB", caso.linhas));
        // 520 ms of frame pauses and 5 ms per name or line character.
        std::size_t caracteres = 2;
        for (const std::string& l : caso.linhas)
            caracteres += l.size();
        EXPECT_EQ(relogio.AgoraMs(), 520 + 5.0 * caracteres);
        EXPECT_FALSE(estado().ProgressoAtivo());
        EXPECT_FALSE(estado().Enviando());
    }
}

TEST_F(Upload, EachPauseCountsFromWhenTheBytesLeftNotFromWhenTheWriteReturned)
{
    // Every write takes 0.4 ms to return (a driver waking the other side), though its bytes left as
    // it began: the bytes still go out exactly as far apart as the protocol asks, not 0.4 ms more.
    GravaArquivo("AB.TXT", "PM,A,0,\r\n");
    porta.duracaoEscrita = std::chrono::microseconds(400);
    PedeEnvio("AB");
    relogio.agora = {};
    Chega(Q(Aceita));
    const std::vector<Escrita> ideal = Esperado("AB", {"PM,A,0,"});
    ASSERT_EQ(porta.escritas.size(), ideal.size());
    double esperado = 0;
    for (std::size_t i = 0; i < ideal.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "write " << i);
        if (i > 0) {
            const double pausa = ideal[i].QuandoMs - ideal[i - 1].QuandoMs;
            // A write that follows at once (CR, LF) starts as the one before it returned.
            esperado += pausa > 0 ? pausa : 0.4;
        }
        EXPECT_NEAR(porta.escritas[i].QuandoMs, esperado, 1e-6);
        EXPECT_EQ(porta.escritas[i].Bytes, ideal[i].Bytes);
    }
}

// However many of the view's ticks come while the lines go out (the window has its turns in the
// pauses), none counts towards the time-out nor sends a command: an upload, once begun, sends every line.
TEST_F(Upload, TicksDuringTheUploadNeitherTimeItOutNorSendAnything)
{
    GravaArquivo("AB.TXT", "PM,A,0,\r\nLC,B,0,\r\n");
    PedeEnvio("AB");
    bool esgotado = false;
    porta.aoEscrever = [&](const Escrita& e) {
        if (e.Bytes == Q(Conteudo))
            for (int i = 0; i < 2 * link::TicksTempoEsgotado; ++i)
                esgotado = ligacao->Tique() != link::ResultadoTique::Continua || esgotado;
    };
    relogio.agora = {};
    Chega(Q(Aceita));
    porta.aoEscrever = {};
    EXPECT_FALSE(esgotado);
    ComparaEscritas(porta.escritas, Esperado("AB", {"PM,A,0,", "LC,B,0,"}));
    ASSERT_FALSE(anfitriao.situacoes.empty());
    EXPECT_EQ(anfitriao.situacoes.back().rfind("Dicionário AB enviado ao Palm", 0), 0u) << anfitriao.situacoes.back();
}

TEST_F(Upload, ShowsTheNameAndCountsTheLinesOnTheBar)
{
    // Three lines, of which NumFeicoesArq counts two: the bar's maximum is 2 and it stops there.
    GravaArquivo("AB.TXT", "PM,A,0,\r\nMA,B,0,\r\nLC,C,0,\r\n");
    PedeEnvio("AB");
    TfMSGProgress* dialogo = Dialogo();
    QString texto;
    int maximo = -1, posicao = -1;
    porta.aoEscrever = [&](const Escrita& e) {
        if (e.Bytes == Q(FimConteudo)) {
            texto = LbMSG(dialogo)->text();
            maximo = ProgressBar1(dialogo)->maximum();
            posicao = ProgressBar1(dialogo)->value();
        }
    };
    Chega(Q(Aceita));
    EXPECT_EQ(texto, QString::fromUtf8("Dicionário AB sendo transferido..."));
    EXPECT_EQ(maximo, 2);
    EXPECT_EQ(posicao, 2);
    EXPECT_TRUE(dialogo->isHidden());
}

TEST_F(Upload, TheDictionarySentIsTheOneTheUserConfirmed)
{
    GravaArquivo("AAA.TXT", "PM,A,0,\r\n");
    GravaArquivo("BBB.TXT", "PM,B,0,\r\n");
    PedeEnvio("AAA");
    Chega(Q(Aceita));
    EXPECT_EQ(anfitriao.pedidosEnvio, std::vector<std::string>{"AAA"});
    EXPECT_NE(porta.Saida().find(Q(Nome) + "AAA" + Q(FimNome)), std::string::npos);
    EXPECT_NE(porta.Saida().find("PM,A,0,\r\n"), std::string::npos);
}

// Refused before any frame: nothing goes, the user is told once, and the communication ends with it
// rather than waiting for a time-out that would contradict the message; a repeated code 2 sends nothing.
TEST_F(Upload, AFileThatCannotBeCarriedIsRefusedBeforeAnyFrameAndEndsTheCommunication)
{
    struct Caso {
        const char* descricao;
        std::string nome, arquivoUtf8, conteudo;
        QString texto;
        std::string situacao;
    } casos[] = {
        {"0xFF in the name", "A\xFF", "A\xC3\xBF.TXT", "PM,A,0,\r\n",
         QString::fromUtf8("O dicionário Aÿ não pode ser enviado ao Palm: seu nome contém o caractere ÿ (código 255), "
                           "que o Palm não recebe. Nada foi enviado."),
         "Erro na comunicação com o Palm: O dicionário Aÿ não pode ser enviado ao Palm: seu nome"},
        {"0xFF in the file", "AB", "AB.TXT", "PM,A,0,\r\nPM,B\xFF,0,\r\n",
         QString::fromUtf8("O dicionário AB não pode ser enviado ao Palm: a linha 2 do arquivo contém o caractere ÿ "
                           "(código 255), que o Palm não recebe. Nada foi enviado."),
         "Erro na comunicação com o Palm: O dicionário AB não pode ser enviado ao Palm: a linha 2"},
        {"a missing file", "NADA", "", "", QStringLiteral("File not found."),
         "Erro na comunicação com o Palm: File not found."},
        {"a file far larger than a dictionary", "GRANDE", "GRANDE.TXT", std::string(1024 * 1024 + 1, '\0'),
         QString::fromUtf8("GRANDE.TXT tem mais de 1 MiB, tamanho que nenhum dicionário atinge."),
         "Erro na comunicação com o Palm: GRANDE.TXT tem mais de 1 MiB"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        if (!caso.arquivoUtf8.empty())
            GravaArquivo(caso.arquivoUtf8, caso.conteudo);
        NovaLigacao();
        relatos.clear();
        anfitriao.situacoes.clear();
        anfitriao.envios.clear();
        PedeEnvio(caso.nome);
        Chega(Q(Aceita));
        EXPECT_TRUE(porta.escritas.empty());
        EXPECT_EQ(TextosRelatados(), std::vector<QString>{caso.texto});
        ASSERT_FALSE(anfitriao.situacoes.empty());
        EXPECT_EQ(anfitriao.situacoes.front().rfind(caso.situacao, 0), 0u) << anfitriao.situacoes.front();
        EXPECT_FALSE(estado().ProgressoAtivo());
        EXPECT_TRUE(anfitriao.envios.empty()) << "the window's commands were held for nothing";
        Chega(Q(Aceita));
        EXPECT_TRUE(porta.escritas.empty());
    }
}

// A write that does not complete ends the upload at once: nothing more goes, it is not told as sent,
// one box and the status line say why, and the communication ends.
TEST_F(Upload, AWriteThatDoesNotCompleteEndsTheUploadAtOnce)
{
    const std::string esgotou = "a porta não aceitou os dados em 1 s; verifique o cabo e se o Palm está esperando";
    const std::vector<Escrita> inteiro = Esperado("AB", {"PM,A,0,", "LC,B,0,"});
    struct Caso {
        const char* descricao;
        std::size_t escrita; // the write (from 0) that fails
        int aceitos;         // of its bytes, how many go (-1: the port throws)
        std::string motivo;
    } casos[] = {
        {"every write times out from the first", 0, 0, esgotou},
        {"a byte in the middle of a line times out", 8, 0, esgotou},
        {"a frame goes out short", 3, 3, esgotou},
        {"the last frame goes out short", inteiro.size() - 1, 4, esgotou},
        {"the port refuses a write", 6, -1, "Write error (5), Input/output error"},
    };
    GravaArquivo("AB.TXT", "PM,A,0,\r\nLC,B,0,\r\n");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        NovaLigacao();
        relatos.clear();
        anfitriao.situacoes.clear();
        anfitriao.envios.clear();
        PedeEnvio("AB");
        porta.tentativas = 0;
        porta.aceitos = [&caso](std::size_t indice, int n) -> int {
            if (indice == caso.escrita && caso.aceitos < 0)
                throw link::ErroLink::Escrita(5, "Input/output error");
            return indice == caso.escrita ? caso.aceitos : n;
        };
        relogio.agora = {};
        Chega(Q(Aceita));
        porta.aceitos = {};
        // Nothing after the write that failed was even tried.
        EXPECT_EQ(porta.tentativas, caso.escrita + 1);
        ASSERT_LE(porta.escritas.size(), caso.escrita + 1);
        for (std::size_t i = 0; i < caso.escrita; ++i)
            EXPECT_EQ(porta.escritas[i].Bytes, inteiro[i].Bytes) << "write " << i;
        EXPECT_EQ(TextosRelatados(),
                  std::vector<QString>{QString::fromStdString("O dicionário AB não foi enviado ao Palm: " + caso.motivo + ".")});
        ASSERT_EQ(anfitriao.situacoes.size(), 1u);
        EXPECT_EQ(anfitriao.situacoes[0].rfind("Dicionário AB não enviado ao Palm: " + caso.motivo, 0), 0u)
            << anfitriao.situacoes[0];
        EXPECT_FALSE(estado().ProgressoAtivo());
        EXPECT_EQ(anfitriao.envios, (std::vector<bool>{true, false})); // the window's commands are back
        EXPECT_EQ(Dialogo(), nullptr);
        // No time-out follows to contradict it.
        relogio.Avanca(10000);
        EXPECT_TRUE(ui::Mensagens::Mostradas().empty());
    }
}

TEST_F(Upload, TheSimulatedHandheldTakesTheWholeHandshakeAndStoresTheDictionary)
{
    const std::string conteudo = "PM,POSTE,90,\r\n\r\nLC,CERCA,0,";
    GravaArquivo("REDE.TXT", conteudo);
    sim::PalmSimulado palm(pasta.parent_path() / "palm", [this](std::string_view b) { porta.Chega(std::string(b)); });
    porta.aoEscrever = [&](const Escrita& e) { palm.Recebe(e.Bytes); };

    ASSERT_TRUE(ligacao->PedeEnvio("REDE")); // as "Salvar no Palm" does once the user confirmed
    TfMSGProgress* dialogo = Dialogo();
    ASSERT_NE(dialogo, nullptr);
    ligacao->VaComm1RxChar(); // the handheld's answer to command 0
    EXPECT_TRUE(estado().PalmRespondeu());
    dialogo->Timer1Timer();   // command 1; the handheld accepts with its code 2
    ligacao->VaComm1RxChar(); // the upload begins here
    EXPECT_TRUE(ligacao->EnvioEmCurso());
    relogio.CompletaAgendados(); // and its steps run from the event loop

    ASSERT_EQ(palm.Recebidos().size(), 1u);
    EXPECT_EQ(palm.Recebidos()[0].Nome, "REDE");
    EXPECT_EQ(palm.Recebidos()[0].Conteudo, "PM,POSTE,90,\r\n\r\nLC,CERCA,0,\r\n");
    EXPECT_EQ(palm.FinsRecebidos(), 1);
    EXPECT_FALSE(estado().ProgressoAtivo());
    EXPECT_FALSE(estado().EnvioSolicitado());
}

TEST(PalmSimulado, OffersADownloadThatTheLinkStores)
{
    RelogioFalso relogio;
    PortaFalsa porta(relogio);
    QTemporaryDir temporaria;
    const std::filesystem::path pasta = std::filesystem::path(temporaria.path().toStdString()) / "Dic";
    std::filesystem::create_directories(pasta);
    AnfitriaoFalso anfitriao(pasta);
    link::LigacaoPalm ligacao(porta, relogio, anfitriao);
    ligacao.DefineFabricaProgresso(FabricaVistaFalsa());
    ui::Mensagens::ModoRoteiro(true);

    sim::PalmSimulado palm(pasta.parent_path() / "palm", [&](std::string_view b) { porta.Chega(std::string(b)); });
    porta.aoEscrever = [&](const Escrita& e) { palm.Recebe(e.Bytes); };
    EXPECT_THROW(palm.IniciaDownload("X", "A\xFF"), std::invalid_argument);
    palm.IniciaDownload("POCO", "PM,BOMBA,30,\r\n");
    ligacao.VaComm1RxChar(); // frame 1: dialog, command 0, command 2; the rest follows at once
    ligacao.VaComm1RxChar();
    EXPECT_EQ(palm.DownloadsEnviados(), 1);
    EXPECT_EQ(LeArquivo(pasta / "POCO.TXT"), "PM,BOMBA,30,\r\n");
    EXPECT_EQ(anfitriao.atualizacoes, std::vector<std::string>{"POCO"});
    EXPECT_FALSE(ligacao.Estado().ProgressoAtivo());
}

} // namespace
} // namespace kvr::teste
