// The link's fault matrix: each row is a fault on the line or a user's interruption, end to end with
// the real window on a pty; every row then passes the same closing checks (MatrizLink::RodaLinha).
#include <QLabel>
#include <cstring>

#include "MatrizLink.h"

namespace kvr::teste {
namespace {

std::string Q(std::uint8_t codigo)
{
    return JanelaComPty::Quadro(codigo);
}

const std::string& Inicial(const std::string& nome)
{
    return DicionariosIniciais().at(nome);
}

// A handheld that takes uploads as the simulator does, and does something more on the side.
std::shared_ptr<PalmProprio> PalmComDesvio(MatrizLink& t, std::function<void(std::string_view, LadoPalm&)> desvio)
{
    LadoPalm& lado = t.Palm();
    auto palm = std::make_shared<PalmProprio>(t.PastaRecebidos(), [&lado, desvio](std::string_view bytes) {
        lado.Escreve(bytes);
        desvio(bytes, lado);
    });
    lado.DefinePar([palm](std::string_view bytes, LadoPalm&) {
        palm->Com([&](sim::PalmSimulado& p) { p.Recebe(bytes); });
    });
    return palm;
}

// Frame 1, the desktop's code 2, then the start of a download of `nome` up to part of its content.
void ComecaRecepcao(MatrizLink& t, const std::string& nome, const std::string& parte)
{
    t.Palm().DefinePar({});
    t.Palm().Escreve(Q(protocolo::Oferece));
    ASSERT_TRUE(t.EsperaDesktopEscrever(Q(protocolo::Aceita))) << Visivel(t.Palm().Bytes());
    t.Palm().Escreve(Q(protocolo::Nome) + nome + Q(protocolo::FimNome) + Q(protocolo::Conteudo) + parte);
    const QString recebendo = QString::fromStdString("Recebendo " + nome);
    ASSERT_TRUE(EsperaAte([&] { return t.Progresso() && LbMSG(t.Progresso())->text() == recebendo; }));
    ASSERT_TRUE(t.EsperaTratado());
}

bool EsperaUploadCompleto(MatrizLink& t, PalmProprio& palm)
{
    return EsperaAte([&] {
        return palm.Com([](sim::PalmSimulado& p) { return p.FinsRecebidos(); }) == 1 && !t.Estado().ProgressoAtivo();
    });
}

const std::string ConteudoRecebido = "LC,RIO_NOVO,0,\r\nPM,PONTE,30,\r\n";
const char* const ForaDeOrdemLixo = "O dicionário LIXO enviado pelo Palm chegou danificado (o código 6 veio fora de ordem; "
                                    "verifique o cabo); nada foi gravado.";
const char* const ForaDeOrdemRios = "O dicionário RIOS enviado pelo Palm chegou danificado (o código 9 veio fora de ordem; "
                                    "verifique o cabo); nada foi gravado.";
const char* const Ilegivel26 = "O dicionário RIOS chegou do Palm danificado e não pode ser lido por inteiro*";

const std::vector<LinhaMatriz> Matriz = {
    {"SilentHandheld",
     [](MatrizLink& t) {
         t.Palm().DefinePar({}); // reads, never answers
         t.SalvaNoPalm(QStringLiteral("RUAS"));
         ASSERT_TRUE(t.EsperaDesktopEscrever(Q(protocolo::Abre)));
         t.Relogio().Adianta(6000); // six silent seconds, at once
         EXPECT_TRUE(t.EsperaCaixa(caixa::TempoEsgotado, 1s));
         EXPECT_TRUE(t.EsperaFimDaComunicacao(1s));
         EXPECT_EQ(Visivel(t.Palm().Bytes()), Visivel(Q(protocolo::Abre)));
         ASSERT_FALSE(t.rotulosNasCaixas.empty());
         EXPECT_EQ(t.rotulosNasCaixas.back(), QString::fromUtf8("Tempo de comunicação excedido!"));
     },
     {},
     {caixa::TempoEsgotado}},

    {"HandheldAnswersButNeverAccepts",
     [](MatrizLink& t) {
         auto leitor = std::make_shared<LeitorQuadros>();
         t.Palm().DefinePar([leitor](std::string_view bytes, LadoPalm& lado) {
             leitor->Le(bytes, [&](std::uint8_t) { lado.Escreve(Q(protocolo::Abre)); }, [](std::uint8_t) {});
         });
         t.SalvaNoPalm(QStringLiteral("RUAS"));
         ASSERT_TRUE(t.EsperaDesktopEscrever(Q(protocolo::Abre) + Q(protocolo::Oferece)));
         ASSERT_TRUE(t.EsperaTratado()); // its answer to command 1 is the last traffic
         t.Relogio().Adianta(6000);
         EXPECT_TRUE(t.EsperaCaixa(caixa::TempoEsgotado, 1s));
         EXPECT_TRUE(t.EsperaFimDaComunicacao(1s));
         EXPECT_EQ(Visivel(t.Palm().Bytes()), Visivel(Q(protocolo::Abre) + Q(protocolo::Oferece))) << "command 1 goes out once";
     },
     {},
     {caixa::TempoEsgotado}},

    {"CancelarBeforeTheAcceptance",
     [](MatrizLink& t) {
         // The handheld answers, but its acceptance comes only after the user gave up.
         auto leitor = std::make_shared<LeitorQuadros>();
         t.Palm().DefinePar([leitor](std::string_view bytes, LadoPalm& lado) {
             leitor->Le(
                 bytes, [&](std::uint8_t codigo) { if (codigo == 0) lado.Escreve(Q(protocolo::Abre)); }, [](std::uint8_t) {});
         });
         t.SalvaNoPalm(QStringLiteral("RUAS"));
         ASSERT_TRUE(t.EsperaDesktopEscrever(Q(protocolo::Abre) + Q(protocolo::Oferece)));
         t.Cancela();
         EXPECT_FALSE(t.Estado().ProgressoAtivo());
         t.Palm().Escreve(Q(protocolo::Aceita) + "z");
         ASSERT_TRUE(t.EsperaTratado());
         EXPECT_EQ(Visivel(t.Palm().Bytes()), Visivel(Q(protocolo::Abre) + Q(protocolo::Oferece))) << "a late acceptance started an upload";
     },
     {},
     {}},

    {"HandheldHangsUpDuringAnUpload",
     [](MatrizLink& t) {
         auto desligador = std::make_shared<Desligador>(t.Palm());
         auto leitor = std::make_shared<LeitorQuadros>();
         auto conteudo = std::make_shared<int>(-1); // content bytes seen after frame 5
         auto palm = PalmComDesvio(t, [](std::string_view, LadoPalm&) {});
         t.Palm().DefinePar([=](std::string_view bytes, LadoPalm&) {
             palm->Com([&](sim::PalmSimulado& p) { p.Recebe(bytes); });
             leitor->Le(
                 bytes, [&](std::uint8_t codigo) { *conteudo = codigo == 5 ? 0 : -1; },
                 [&](std::uint8_t) {
                     if (*conteudo >= 0 && ++*conteudo == 4)
                         desligador->Pede(); // in the middle of the first line
                 });
         });
         t.SalvaNoPalm(QStringLiteral("RUAS"));
         EXPECT_TRUE(t.EsperaCaixa(caixa::PortaPerdida));
         desligador->Espera();
         EXPECT_TRUE(desligador->Feito());
         EXPECT_EQ(palm->Com([](sim::PalmSimulado& p) { return p.Recebidos().size(); }), 0u);
         const std::string escrito = t.Palm().Bytes(); // up to the hang-up
         EXPECT_NE(escrito.find(Q(protocolo::Conteudo)), std::string::npos);
         EXPECT_EQ(escrito.find(Q(protocolo::FimConteudo)), std::string::npos) << "the hang-up came after the content";
         // The communication ended with the line: no dialog waits, no time-out follows.
         EXPECT_TRUE(t.EsperaFimDaComunicacao(1s));
         t.Relogio().Adianta(6000);
     },
     {},
     {caixa::PortaPerdida},
     false,
     true}, // the hang-up must come while the upload is still on the line

    {"HandheldHangsUpDuringADownload",
     [](MatrizLink& t) {
         ComecaRecepcao(t, "RIOS", "LC,RIO_NOVO,0,\r\nPM,PO");
         t.Palm().Desliga();
         EXPECT_TRUE(t.EsperaCaixa(caixa::PortaPerdida));
         EXPECT_TRUE(t.EsperaFimDaComunicacao(1s));
         EXPECT_TRUE(t.Temporarios().empty()) << "the cut-off download's file outlived its communication";
         EXPECT_EQ(Visivel(t.Conteudo("RIOS")), Visivel(Inicial("RIOS")));
         t.Relogio().Adianta(6000);
     },
     {},
     {caixa::PortaPerdida},
     false},

    {"GarbageBetweenTransfers",
     [](MatrizLink& t) {
         t.Palm().DefinePar({});
         // An error drops the rest of its portion, so a piece that fails is waited for by its box.
         const std::vector<std::pair<std::string, const char*>> lixo = {
             {"ruido\x01\x02\x7F", nullptr}, // data of the last code (none yet)
             {"\xFF\xFFxy", nullptr},         // broken prefixes
             {"\xFF\xFF\xFFz", nullptr},
             {Q(7) + "lixo", nullptr},        // codes the desktop does not know, with their data
             {Q(200) + "abc\x03\x05", nullptr},
             {Q(protocolo::Abre) + "q", nullptr},           // an answer nobody asked for
             {Q(protocolo::Aceita) + "zz", nullptr},          // an acceptance with no upload asked for
             {Q(protocolo::Nome) + "LIXO", nullptr},        // a name, never completed
             // an end of content where the name was: out of order, told once
             {Q(protocolo::FimConteudo), ForaDeOrdemLixo},
             {Q(protocolo::Conteudo) + "x", nullptr},           // the rest of it is ignored, not told again
             {Q(protocolo::FimConteudo), nullptr},
             {Q(protocolo::Abre), nullptr},
         };
         for (const auto& [pedaco, caixa] : lixo) {
             SCOPED_TRACE(Visivel(pedaco));
             const std::size_t caixasAntes = t.Caixas().size();
             t.Palm().Escreve(pedaco);
             if (caixa) {
                 EXPECT_TRUE(t.EsperaCaixa(caixa));
             }
             ASSERT_TRUE(t.EsperaTratado());
             if (!caixa) {
                 EXPECT_EQ(t.Caixas().size(), caixasAntes);
             }
             EXPECT_FALSE(t.Estado().ProgressoAtivo()) << "garbage opened a communication";
         }
         EXPECT_EQ(Visivel(t.Palm().Bytes()), "") << "garbage made the desktop answer";
     },
     {},
     {ForaDeOrdemLixo}},

    {"GarbageInsideADownload",
     [](MatrizLink& t) {
         t.Palm().DefinePar({});
         t.Palm().Escreve("ruido" + Q(protocolo::Oferece));
         ASSERT_TRUE(t.EsperaDesktopEscrever(Q(protocolo::Aceita)));
         t.Palm().Escreve(Q(protocolo::Abre) + "zz" + Q(protocolo::Nome) + "RUAS" + Q(protocolo::FimNome) + Q(protocolo::Abre)
                          + Q(protocolo::Conteudo) + "LC,RUA_NOVA,0,\r\n"
                          + "\xFF\xFFX"                   // a broken prefix takes the byte after it
                          + "AC,LAGO,0,\r\nPM,POCO,45,\r\n" + Q(protocolo::FimConteudo) + Q(protocolo::Abre) + Q(protocolo::FimTroca));
         EXPECT_TRUE(EsperaAte([&] { return t.Combo()->currentText() == "RUAS" && !t.Estado().ProgressoAtivo(); }));
         EXPECT_EQ(t.Linhas(), (QStringList{"lc RUA_NOVA  ", "ac LAGO  ", "pm POCO 00:00:45 "}));
     },
     {{"RUAS", "LC,RUA_NOVA,0,\r\nAC,LAGO,0,\r\nPM,POCO,45,\r\n"}},
     {}},

    {"AnUnknownFrameInsideADownload",
     [](MatrizLink& t) {
         // What followed an unknown code was lost from the content: the content is not taken.
         t.Palm().DefinePar({});
         t.Palm().Escreve(Q(protocolo::Oferece));
         ASSERT_TRUE(t.EsperaDesktopEscrever(Q(protocolo::Aceita)));
         t.Palm().Escreve(Q(protocolo::Nome) + "RIOS" + Q(protocolo::FimNome) + Q(protocolo::Conteudo) + "LC,RIO_NOVO,0,\r\n"
                          + Q(9) + "DESCARTADO" + Q(protocolo::Conteudo) + "PM,POCO,45,\r\n" + Q(protocolo::FimConteudo)
                          + Q(protocolo::FimTroca));
         EXPECT_TRUE(t.EsperaCaixa(ForaDeOrdemRios));
         EXPECT_TRUE(EsperaAte([&] { return !t.Estado().ProgressoAtivo(); }));
     },
     {},
     {ForaDeOrdemRios}},

    {"GarbageDuringAnUpload",
     [](MatrizLink& t) {
         // Around its answer and after its acceptance the handheld sends more than it should; what
         // comes during the upload is read after it.
         auto palm = PalmComDesvio(t, [](std::string_view bytes, LadoPalm& lado) {
             if (bytes == Q(protocolo::Abre))
                 lado.Escreve("\xFF\xFF!ruido");
             if (bytes == Q(protocolo::Aceita))
                 lado.Escreve(Q(protocolo::Aceita) + "zz" + Q(protocolo::Abre) + "\xFF\xFF\xFFq" + Q(protocolo::Aceita));
         });
         t.SalvaNoPalm(QStringLiteral("RUAS"));
         ASSERT_TRUE(EsperaUploadCompleto(t, *palm));
         ASSERT_TRUE(t.EsperaTratado());
         palm->Com([](sim::PalmSimulado& p) {
             ASSERT_EQ(p.Recebidos().size(), 1u);
             EXPECT_EQ(p.Recebidos()[0].Nome, "RUAS");
             EXPECT_EQ(Visivel(p.Recebidos()[0].Conteudo), Visivel(Inicial("RUAS")));
         });
         const std::string escrito = t.Palm().Bytes();
         EXPECT_EQ(escrito.find(Q(protocolo::Nome)), escrito.rfind(Q(protocolo::Nome))) << "a second upload began";
     },
     {},
     {}},

    {"Name16Received",
     [](MatrizLink& t) {
         EXPECT_TRUE(t.RecebeDoSimulado("ESTRADAS_NOVAS16", ConteudoRecebido));
         EXPECT_EQ(t.Linhas(), (QStringList{"lc RIO_NOVO  ", "pm PONTE 00:00:30 "}));
     },
     {{"ESTRADAS_NOVAS16", ConteudoRecebido}},
     {}},

    {"Name40Received",
     [](MatrizLink& t) {
         EXPECT_TRUE(t.RecebeDoSimulado("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ", ConteudoRecebido));
         EXPECT_EQ(t.Linhas(), (QStringList{"lc RIO_NOVO  ", "pm PONTE 00:00:30 "}));
     },
     {{"ABCDEFGHIJKLMNOP", ConteudoRecebido}},
     {}},

    {"Name16Sent",
     [](MatrizLink& t) {
         auto palm = PalmComDesvio(t, [](std::string_view, LadoPalm&) {});
         t.SalvaNoPalm(QStringLiteral("ESTRADAS_RURAIS1"));
         ASSERT_TRUE(EsperaUploadCompleto(t, *palm));
         palm->Com([](sim::PalmSimulado& p) {
             ASSERT_EQ(p.Recebidos().size(), 1u);
             EXPECT_EQ(p.Recebidos()[0].Nome, "ESTRADAS_RURAIS1");
             EXPECT_EQ(Visivel(p.Recebidos()[0].Conteudo), Visivel(Inicial("ESTRADAS_RURAIS1")));
         });
     },
     {},
     {}},

    {"Bytes5And26Received",
     [](MatrizLink& t) {
         EXPECT_TRUE(t.RecebeDoSimulado("MARCOS", "PM,A\x05" "B,0,\r\nLC,C,0,\r\n\x1A"));
         EXPECT_EQ(t.Linhas(), (QStringList{"pm AB  ", "lc C  "})); // a byte 26 ends a text file
     },
     {{"MARCOS", "PM,AB,0,\r\nLC,C,0,\r\n\x1A"}}, // a content byte 5 is never written
     {}},

    {"LinesAfterAByte26AreNotTakenForADictionary",
     [](MatrizLink& t) {
         // The program would never read the line after the byte 26, nor write it back: such content
         // stands in for no dictionary; it is kept among the copies, and the user told.
         t.Palm().ComPalm([](sim::PalmSimulado& p) { p.IniciaDownload("RIOS", "LC,C,0,\r\n\x1APM,D,0,\r\n"); });
         EXPECT_TRUE(t.EsperaCaixa(std::string(Ilegivel26, std::strlen(Ilegivel26) - 1)));
         EXPECT_TRUE(EsperaAte([&] { return !t.Estado().ProgressoAtivo(); }));
     },
     {},
     {Ilegivel26}},

    {"Bytes5And26Sent",
     [](MatrizLink& t) {
         auto palm = PalmComDesvio(t, [](std::string_view, LadoPalm&) {});
         t.SalvaNoPalm(QStringLiteral("CONTROLE"));
         ASSERT_TRUE(EsperaUploadCompleto(t, *palm));
         palm->Com([](sim::PalmSimulado& p) {
             ASSERT_EQ(p.Recebidos().size(), 1u);
             // The byte 5 travels as data; the byte 26 ends the file, so the line after it stays home.
             EXPECT_EQ(Visivel(p.Recebidos()[0].Conteudo), Visivel("PM,A\x05" "B,0,\r\nLC,C,0,\r\n"));
         });
     },
     {},
     {}},

    {"Code255WithoutAName",
     [](MatrizLink& t) {
         t.Palm().DefinePar({});
         const QStringList itens = t.Itens();
         const int selecionado = t.Janela().Sessao().EntradaCarregada();
         t.Palm().Escreve(Q(protocolo::FimTroca));
         ASSERT_TRUE(t.EsperaTratado());
         // No dictionary was named, so none changed: the user's choice and list stay.
         EXPECT_EQ(t.Itens(), itens);
         EXPECT_EQ(t.Janela().Sessao().EntradaCarregada(), selecionado);
     },
     {},
     {}},

    {"TwoDownloadsInARow",
     [](MatrizLink& t) {
         EXPECT_TRUE(t.RecebeDoSimulado("NOVO_A", "PM,A1,1,\r\n"));
         EXPECT_TRUE(t.RecebeDoSimulado("RIOS", ConteudoRecebido));
         EXPECT_EQ(t.Linhas(), (QStringList{"lc RIO_NOVO  ", "pm PONTE 00:00:30 "}));
     },
     {{"NOVO_A", "PM,A1,1,\r\n"}, {"RIOS", ConteudoRecebido}},
     {}},

    {"TwoDownloadsBackToBack",
     [](MatrizLink& t) {
         // The second offer follows the first end of exchange at once, in the same burst.
         t.Palm().DefinePar({});
         t.Palm().Escreve(Q(protocolo::Oferece) + Q(protocolo::Nome) + "NOVO_C" + Q(protocolo::FimNome) + Q(protocolo::Conteudo) + "PM,C1,1,\r\n" + Q(protocolo::FimConteudo) + Q(protocolo::FimTroca) + Q(protocolo::Oferece) + Q(protocolo::Nome)
                          + "NOVO_D" + Q(protocolo::FimNome) + Q(protocolo::Conteudo) + "LC,D1,0,\r\n" + Q(protocolo::FimConteudo) + Q(protocolo::FimTroca));
         EXPECT_TRUE(EsperaAte([&] { return t.Combo()->currentText() == "NOVO_D" && !t.Estado().ProgressoAtivo(); }));
         ASSERT_TRUE(t.EsperaTratado());
         EXPECT_EQ(Visivel(t.Palm().Bytes()), Visivel(Q(protocolo::Abre) + Q(protocolo::Aceita) + Q(protocolo::Abre) + Q(protocolo::Aceita)));
         EXPECT_EQ(t.Linhas(), QStringList{"lc D1  "});
     },
     {{"NOVO_C", "PM,C1,1,\r\n"}, {"NOVO_D", "LC,D1,0,\r\n"}},
     {}},

    {"CancelarDuringADownload",
     [](MatrizLink& t) {
         ComecaRecepcao(t, "RIOS", "LC,RIO_NOVO,0,\r\n");
         const QString selecionado = t.Combo()->currentText();
         t.Cancela();
         EXPECT_FALSE(t.Estado().ProgressoAtivo());
         EXPECT_TRUE(t.Temporarios().empty()) << "the cut-off download's file outlived Cancelar";
         EXPECT_EQ(Visivel(t.Conteudo("RIOS")), Visivel(Inicial("RIOS")));
         // The user gave the download up: what the handheld sends of it afterwards is not stored.
         t.Palm().Escreve("PM,PONTE,30,\r\n" + Q(protocolo::FimConteudo) + Q(protocolo::FimTroca));
         ASSERT_TRUE(t.EsperaTratado());
         EXPECT_FALSE(t.Estado().ProgressoAtivo());
         EXPECT_TRUE(t.Temporarios().empty());
         EXPECT_EQ(t.Combo()->currentText(), selecionado);
     },
     {},
     {}},

    {"CancelarDuringADownloadThatNeverEnds",
     [](MatrizLink& t) {
         ComecaRecepcao(t, "RIOS", "LC,RIO_NOVO,0,\r\n");
         t.Cancela();
         // The handheld never finishes: the stored dictionary stays as it was.
     },
     {},
     {}},
};

using LinkFaultMatrix = MatrizLink;

TEST_P(LinkFaultMatrix, EndsWithAUsableWindowAndTheDictionariesIntact)
{
    RodaLinha(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Faults, LinkFaultMatrix, ::testing::ValuesIn(Matriz),
                         [](const ::testing::TestParamInfo<LinhaMatriz>& caso) {
                             return std::string(caso.param.Nome);
                         });

} // namespace
} // namespace kvr::teste
