// The progress dialog: its look, its ticks, its time-out and its closing; and the communication's state.
#include <QTimer>

#include "LinkFixture.h"
#include "link/ErroLink.h"

namespace kvr::teste {
namespace {

using namespace protocolo;

using ProgressDialog = LinkFixture;

const QString TextoTempo = QString::fromUtf8("Tempo de comunicação excedido!\r\n"
                                             "Verifique a conexão com o Palm e se o KVR-3 está ativo.");

TEST_F(ProgressDialog, LooksAsDesigned)
{
    janela.move(221, 208); // the main window at its place: the dialog at its own, over it
    TfMSGProgress* d = AbreDialogo();
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Comunicação"));
    EXPECT_EQ(d->size(), QSize(274, 130));
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
    EXPECT_EQ(d->pos(), QPoint(325, 243));
    EXPECT_FALSE(d->isModal());
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(d->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(d->font().pointSize(), 8);

    EXPECT_EQ(LbMSG(d)->objectName(), QStringLiteral("LbMSG"));
    EXPECT_EQ(LbMSG(d)->geometry(), QRect(8, 22, 257, 35));
    EXPECT_TRUE(LbMSG(d)->wordWrap());
    EXPECT_EQ(LbMSG(d)->text(), QString::fromUtf8("Aguarde a comunicação com o Palm..."));
    EXPECT_EQ(ProgressBar1(d)->objectName(), QStringLiteral("ProgressBar1"));
    EXPECT_EQ(ProgressBar1(d)->geometry(), QRect(7, 56, 259, 17));
    EXPECT_EQ(ProgressBar1(d)->minimum(), 0);
    EXPECT_EQ(ProgressBar1(d)->maximum(), 30);
    EXPECT_EQ(ProgressBar1(d)->value(), 30);
    EXPECT_EQ(Button1(d)->objectName(), QStringLiteral("Button1"));
    EXPECT_EQ(Button1(d)->geometry(), QRect(100, 91, 75, 25));
    EXPECT_EQ(Button1(d)->text(), QStringLiteral("Cancelar"));
    EXPECT_TRUE(d->Timer1->Ativo());
}

TEST_F(ProgressDialog, ShowingOpensTheCommunicationWithCommand0)
{
    ligacao->AbreProgresso();
    EXPECT_TRUE(estado().ProgressoAtivo());
    EXPECT_FALSE(estado().PalmRespondeu());
    EXPECT_EQ(porta.Saida(), Q(Abre));
}

TEST_F(ProgressDialog, WithThePortClosedCommand0FailsAndTheDialogTimesOutLater)
{
    porta.aberta = false;
    EXPECT_THROW(ligacao->AbreProgresso(), link::ErroLink);
    TfMSGProgress* d = Dialogo();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    for (int i = 0; i < link::TicksTempoEsgotado; ++i)
        d->Timer1Timer();
    EXPECT_FALSE(estado().ProgressoAtivo());
}

TEST_F(ProgressDialog, ALineLostAsTheCommunicationSendsShowsNoErrorOfItsOwnAndEndsIt)
{
    struct Caso {
        const char* descricao;
        bool naAbertura; // command 0 at the showing; otherwise command 1 on a tick
    } casos[] = {{"command 0", true}, {"command 1", false}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        NovaLigacao();
        porta.aberta = true;
        porta.perdida = caso.naAbertura;
        ligacao->PedeEnvio("AB");
        TfMSGProgress* d = Dialogo();
        Chega(Q(Abre)); // the handheld's answer: command 1 goes out on the next tick
        porta.perdida = true;
        d->Timer1Timer();
        EXPECT_TRUE(ui::Mensagens::Mostradas().empty());
        porta.PerdeLinha(); // the port tells its loss
        EXPECT_FALSE(estado().ProgressoAtivo());
        relogio.Avanca(10000);
        EXPECT_TRUE(ui::Mensagens::Mostradas().empty()) << "a time-out followed";
        porta.perdida = false;
    }
}

TEST_F(ProgressDialog, TicksEvery200MsOnTheLinksClockAndTimesOutAfter6Seconds)
{
    TfMSGProgress* d = AbreDialogo();
    relogio.Avanca(199);
    EXPECT_EQ(ProgressBar1(d)->value(), 30);
    relogio.Avanca(1);
    EXPECT_EQ(ProgressBar1(d)->value(), 29);
    relogio.Avanca(5600);
    EXPECT_TRUE(estado().ProgressoAtivo());
    relogio.Avanca(200);
    EXPECT_FALSE(estado().ProgressoAtivo());
    EXPECT_EQ(ui::Mensagens::Mostradas().size(), 1u);
    EXPECT_EQ(relogio.TiquesAtivos(), 0);
}

TEST_F(ProgressDialog, TheBarCountsDownUntilTheHandheldAccepts)
{
    TfMSGProgress* d = AbreDialogo();
    for (int i = 0; i < 3; ++i)
        d->Timer1Timer();
    EXPECT_EQ(ProgressBar1(d)->value(), 27);
    Chega(Q(Aceita)); // nothing to upload: the countdown stops all the same
    ASSERT_TRUE(estado().ContagemParada());
    d->Timer1Timer();
    EXPECT_EQ(ProgressBar1(d)->value(), 27);
}

TEST_F(ProgressDialog, Command1GoesOutOnceOnlyForARequestedUploadAfterAnAnswer)
{
    struct Caso {
        const char* descricao;
        bool pedido, respondeu, aceito;
        int comandos1;
    } casos[] = {
        {"requested and answered", true, true, false, 1},
        {"a download: not requested", false, true, false, 0},
        {"no answer yet", true, false, false, 0},
        {"already accepted", true, true, true, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        NovaLigacao();
        TfMSGProgress* d = caso.pedido ? (ligacao->PedeEnvio("AB"), Dialogo()) : AbreDialogo();
        if (caso.respondeu)
            Chega(Q(Abre)); // the handheld's answer (and only an answer)
        if (caso.aceito)
            Chega(Q(Aceita) + Q(Abre)); // nothing selected: an acceptance with no upload
        porta.escritas.clear();
        for (int i = 0; i < 5; ++i)
            d->Timer1Timer();
        EXPECT_EQ(porta.Saida(), caso.comandos1 ? Q(Oferece) : std::string());
        EXPECT_EQ(estado().InicioEnviado(), caso.comandos1 == 1);
    }
}

TEST_F(ProgressDialog, ThirtyIdleTicksEndTheCommunication)
{
    ligacao->PedeEnvio("AB");
    TfMSGProgress* d = Dialogo();
    QPointer<TfMSGProgress> vivo = d;
    for (int i = 0; i < link::TicksTempoEsgotado - 1; ++i)
        d->Timer1Timer();
    EXPECT_EQ(estado().TicksOcioso, 29);
    EXPECT_TRUE(ui::Mensagens::Mostradas().empty());
    EXPECT_EQ(porta.consultasStatus, 0);

    QString rotuloDuranteACaixa;
    ui::Mensagens::AoAbrir([&](const ui::CaixaMostrada&) {
        rotuloDuranteACaixa = LbMSG(d)->text();
        EXPECT_FALSE(d->Timer1->Ativo());
        EXPECT_EQ(estado().TicksOcioso, 0);
        EXPECT_FALSE(estado().ProgressoAtivo()); // the time-out ended it before the box showed
    });
    d->Timer1Timer();
    EXPECT_EQ(porta.consultasStatus, 1);
    EXPECT_EQ(rotuloDuranteACaixa, QString::fromUtf8("Tempo de comunicação excedido!"));
    ASSERT_EQ(ui::Mensagens::Mostradas().size(), 1u);
    const ui::CaixaMostrada& caixa = ui::Mensagens::Mostradas()[0];
    EXPECT_EQ(caixa.Tipo, ui::TipoCaixa::Tipada);
    EXPECT_EQ(caixa.Icone, QMessageBox::Information);
    EXPECT_EQ(caixa.Titulo, QStringLiteral("Information"));
    EXPECT_EQ(caixa.Texto, TextoTempo);
    EXPECT_TRUE(d->isHidden());
    EXPECT_FALSE(estado().ProgressoAtivo());
    EXPECT_FALSE(estado().EnvioSolicitado());
    EXPECT_TRUE(porta.escritas.size() == 1); // nothing is sent to the handheld
    ProcessaExclusoes();
    EXPECT_FALSE(vivo);
}

TEST_F(ProgressDialog, ReceivedBytesRestartTheIdleCount)
{
    TfMSGProgress* d = AbreDialogo();
    for (int i = 0; i < link::TicksTempoEsgotado - 1; ++i)
        d->Timer1Timer();
    Chega(Q(Abre));
    for (int i = 0; i < link::TicksTempoEsgotado - 1; ++i)
        d->Timer1Timer();
    EXPECT_TRUE(estado().ProgressoAtivo());
    EXPECT_TRUE(ui::Mensagens::Mostradas().empty());
    EXPECT_EQ(ProgressBar1(d)->value(), 0); // the bar is not refilled by traffic
    d->Timer1Timer();
    EXPECT_FALSE(estado().ProgressoAtivo());
    EXPECT_EQ(ui::Mensagens::Mostradas().size(), 1u);
}

TEST_F(ProgressDialog, CancelarClosesAndResetsEveryFlag)
{
    ligacao->PedeEnvio("AB");
    TfMSGProgress* d = Dialogo();
    QPointer<TfMSGProgress> vivo = d;
    Chega(Q(Abre) + Q(9)); // an answer, then an unknown code
    d->Timer1Timer();      // command 1
    for (int i = 0; i < 11; ++i)
        d->Timer1Timer();
    const link::EstadoLink& e = estado();
    ASSERT_TRUE(e.InicioEnviado());
    ASSERT_EQ(e.TicksOcioso, 12);
    Button1(d)->click();
    EXPECT_TRUE(d->isHidden());
    EXPECT_FALSE(d->Timer1->Ativo());
    EXPECT_FALSE(e.ProgressoAtivo() || e.EnvioSolicitado() || e.InicioEnviado() || e.PalmRespondeu() || e.ContagemParada()
                 || e.Enviando());
    EXPECT_EQ(e.TicksOcioso, 0);
    EXPECT_EQ(e.ComandoAtual, 9); // the receive state is not the communication's
    EXPECT_EQ(ProgressBar1(d)->maximum(), 100);
    EXPECT_EQ(ProgressBar1(d)->value(), 0);
    EXPECT_EQ(ligacao->fMSGProgress(), nullptr);
    ProcessaExclusoes();
    EXPECT_FALSE(vivo);
}

TEST_F(ProgressDialog, ClosingTwiceDoesNoHarmToTheNextCommunication)
{
    TfMSGProgress* primeiro = AbreDialogo();
    primeiro->close();
    ligacao->PedeEnvio("AB");
    TfMSGProgress* segundo = Dialogo();
    Chega(Q(Abre));
    primeiro->close();
    primeiro->Button1Click();
    primeiro->Timer1Timer();
    EXPECT_TRUE(estado().ProgressoAtivo());
    EXPECT_TRUE(estado().EnvioSolicitado());
    EXPECT_TRUE(estado().PalmRespondeu());
    EXPECT_EQ(ligacao->fMSGProgress(), segundo);
    EXPECT_EQ(porta.Saida(), Q(Abre) + Q(Abre)); // the old dialog's tick sent nothing
}

TEST_F(ProgressDialog, EscClosesThroughTheSameHandler)
{
    ligacao->PedeEnvio("AB");
    TfMSGProgress* d = Dialogo();
    d->reject();
    EXPECT_FALSE(estado().ProgressoAtivo());
    EXPECT_FALSE(estado().EnvioSolicitado());
}

TEST_F(ProgressDialog, ADialogClosedFromInsideItsTimeOutBoxLivesUntilTheTickReturns)
{
    TfMSGProgress* d = AbreDialogo();
    QPointer<TfMSGProgress> vivo = d;
    bool vivoDentroDaCaixa = false;
    ui::Mensagens::AoAbrir([&](const ui::CaixaMostrada&) {
        // While the box is open the handheld ends a download with its code 255, and the box's event
        // loop runs the deletions that are due.
        Chega(Q(FimTroca));
        ProcessaExclusoes();
        vivoDentroDaCaixa = !vivo.isNull();
        // A new communication opens before the box is answered.
        Chega(Q(Oferece));
    });
    for (int i = 0; i < link::TicksTempoEsgotado; ++i)
        d->Timer1Timer();
    EXPECT_TRUE(vivoDentroDaCaixa);
    EXPECT_EQ(anfitriao.atualizacoes.size(), 1u);
    // The old dialog's own close after its box was a no-op: the new communication is untouched.
    EXPECT_TRUE(estado().ProgressoAtivo());
    ASSERT_NE(ligacao->fMSGProgress(), nullptr);
    EXPECT_NE(ligacao->fMSGProgress(), d);
    ProcessaExclusoes();
    EXPECT_FALSE(vivo);
}

TEST(CommunicationState, TheTableKeepsEachRule)
{
    using C = link::Comunicacao;
    using E = link::EventoComunicacao;
    struct Caso {
        C de;
        E evento;
        C para;
    } casos[] = {
        {C::Fechada, E::Abre, C::Aberta},
        {C::Fechada, E::PedeEnvio, C::PedidoEnvio},
        {C::Fechada, E::Resposta, C::Fechada},             // an answer with no communication counts for nothing
        {C::Fechada, E::AceiteComEnvio, C::Fechada},       // nor an acceptance
        {C::Aberta, E::PedeEnvio, C::Aberta},              // one communication at a time
        {C::Aberta, E::Tique, C::Aberta},                  // command 1 only for an upload the user asked for
        {C::Aberta, E::AceiteComEnvio, C::Aceita},         // nothing asked: no upload
        {C::PedidoEnvio, E::Tique, C::PedidoEnvio},        // command 1 only after an answer
        {C::PedidoEnvio, E::Resposta, C::Respondida},
        {C::Respondida, E::Tique, C::Oferecida},
        {C::Oferecida, E::Tique, C::Oferecida},            // command 1 at most once
        {C::Oferecida, E::AceiteComEnvio, C::Enviando},
        {C::PedidoEnvio, E::AceiteComEnvio, C::Enviando},  // an acceptance before the command still counts
        {C::Oferecida, E::AceiteSemEnvio, C::Aceita},      // nothing selected: the countdown stops
        {C::Enviando, E::AceiteComEnvio, C::Enviando},     // no second upload
        {C::Aceita, E::AceiteComEnvio, C::Aceita},
        {C::Enviando, E::Fecha, C::Fechada},
        {C::Respondida, E::Fecha, C::Fechada},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(link::Transicao(caso.de, caso.evento), caso.para)
            << static_cast<int>(caso.de) << " + " << static_cast<int>(caso.evento);
}

TEST_F(ProgressDialog, OnlyOneCommunicationAtATime)
{
    Chega(Q(Oferece));
    TfMSGProgress* aberto = Dialogo();
    porta.escritas.clear();
    EXPECT_FALSE(ligacao->PedeEnvio("AB"));
    EXPECT_EQ(ligacao->fMSGProgress(), aberto);
    EXPECT_TRUE(porta.escritas.empty());
    EXPECT_FALSE(estado().EnvioSolicitado());
}


// A slow download shows what has arrived so far below its label, where its hidden bar would
// be; the label itself stays "Recebendo" and the name.
TEST_F(ProgressDialog, ADownloadShowsWhatArrivedSoFar)
{
    Chega(Q(Oferece) + Q(Nome) + "CAMPO" + Q(FimNome) + Q(Conteudo));
    TfMSGProgress* d = Dialogo();
    ASSERT_NE(d, nullptr);
    QLabel* recebidos = d->findChild<QLabel*>(QStringLiteral("LbRecebidos"));
    ASSERT_NE(recebidos, nullptr);
    EXPECT_TRUE(recebidos->isHidden()); // nothing of the content yet
    Chega("PM,POSTE,90,\r\n");
    EXPECT_EQ(recebidos->text(), QStringLiteral("1 linha recebida (14 bytes)"));
    EXPECT_FALSE(recebidos->isHidden());
    Chega("LC,CERCA,0,\r\nAC,LAG");
    EXPECT_EQ(recebidos->text(), QStringLiteral("2 linhas recebidas (33 bytes)"));
    EXPECT_EQ(LbMSG(d)->text(), QStringLiteral("Recebendo CAMPO"));
    EXPECT_TRUE(ProgressBar1(d)->isHidden());
    EXPECT_EQ(recebidos->geometry(), ProgressBar1(d)->geometry());
}

} // namespace
} // namespace kvr::teste
