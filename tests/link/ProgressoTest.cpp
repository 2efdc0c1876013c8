// The progress dialog: its look, its ticks, its time-out and its closing; and "Salvar no Palm".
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
    link::TfMSGProgress* d = AbreDialogo();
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
    estado().PalmRespondeu = true;
    ligacao->AbreProgresso();
    EXPECT_TRUE(estado().ProgressoAtivo);
    EXPECT_FALSE(estado().PalmRespondeu);
    EXPECT_EQ(porta.Saida(), Q(Abre));
}

TEST_F(ProgressDialog, WithThePortClosedCommand0FailsAndTheDialogTimesOutLater)
{
    porta.aberta = false;
    EXPECT_THROW(ligacao->AbreProgresso(), link::ErroLink);
    link::TfMSGProgress* d = Dialogo();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    for (int i = 0; i < link::TicksTempoEsgotado; ++i)
        d->Timer1Timer();
    EXPECT_FALSE(estado().ProgressoAtivo);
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
        link::TfMSGProgress* d = AbreDialogo();
        estado().EnvioSolicitado = true;
        estado().PalmRespondeu = true;
        porta.perdida = true;
        d->Timer1Timer();
        EXPECT_TRUE(ui::Mensagens::Mostradas().empty());
        porta.PerdeLinha(); // the port tells its loss
        EXPECT_FALSE(estado().ProgressoAtivo);
        relogio.Avanca(10000);
        EXPECT_TRUE(ui::Mensagens::Mostradas().empty()) << "a time-out followed";
        porta.perdida = false;
    }
}

TEST_F(ProgressDialog, TicksEvery200MsOnTheLinksClockAndTimesOutAfter6Seconds)
{
    link::TfMSGProgress* d = AbreDialogo();
    relogio.Avanca(199);
    EXPECT_EQ(ProgressBar1(d)->value(), 30);
    relogio.Avanca(1);
    EXPECT_EQ(ProgressBar1(d)->value(), 29);
    relogio.Avanca(5600);
    EXPECT_TRUE(estado().ProgressoAtivo);
    relogio.Avanca(200);
    EXPECT_FALSE(estado().ProgressoAtivo);
    EXPECT_EQ(ui::Mensagens::Mostradas().size(), 1u);
    EXPECT_EQ(relogio.TiquesAtivos(), 0);
}

TEST_F(ProgressDialog, TheBarCountsDownUntilTheHandheldAccepts)
{
    link::TfMSGProgress* d = AbreDialogo();
    for (int i = 0; i < 3; ++i)
        d->Timer1Timer();
    EXPECT_EQ(ProgressBar1(d)->value(), 27);
    estado().ContagemParada = true;
    d->Timer1Timer();
    EXPECT_EQ(ProgressBar1(d)->value(), 27);
}

TEST_F(ProgressDialog, Command1GoesOutOnceOnlyForARequestedUploadAfterAnAnswer)
{
    struct Caso {
        const char* descricao;
        bool pedido, respondeu, parada;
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
        link::TfMSGProgress* d = AbreDialogo();
        estado().EnvioSolicitado = caso.pedido;
        estado().PalmRespondeu = caso.respondeu;
        estado().ContagemParada = caso.parada;
        porta.escritas.clear();
        for (int i = 0; i < 5; ++i) {
            d->Timer1Timer();
            estado().TicksOcioso = 0; // traffic keeps the communication alive
        }
        EXPECT_EQ(porta.Saida(), caso.comandos1 ? Q(Oferece) : std::string());
        EXPECT_EQ(estado().InicioEnviado, caso.comandos1 == 1);
    }
}

TEST_F(ProgressDialog, ThirtyIdleTicksEndTheCommunication)
{
    link::TfMSGProgress* d = AbreDialogo();
    QPointer<link::TfMSGProgress> vivo = d;
    estado().EnvioSolicitado = true;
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
        EXPECT_TRUE(estado().ProgressoAtivo); // still open while the box shows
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
    EXPECT_FALSE(estado().ProgressoAtivo);
    EXPECT_FALSE(estado().EnvioSolicitado);
    EXPECT_TRUE(porta.escritas.size() == 1); // nothing is sent to the handheld
    ProcessaExclusoes();
    EXPECT_FALSE(vivo);
}

TEST_F(ProgressDialog, ReceivedBytesRestartTheIdleCount)
{
    link::TfMSGProgress* d = AbreDialogo();
    for (int i = 0; i < link::TicksTempoEsgotado - 1; ++i)
        d->Timer1Timer();
    Chega(Q(Abre));
    for (int i = 0; i < link::TicksTempoEsgotado - 1; ++i)
        d->Timer1Timer();
    EXPECT_TRUE(estado().ProgressoAtivo);
    EXPECT_TRUE(ui::Mensagens::Mostradas().empty());
    EXPECT_EQ(ProgressBar1(d)->value(), 0); // the bar is not refilled by traffic
    d->Timer1Timer();
    EXPECT_FALSE(estado().ProgressoAtivo);
    EXPECT_EQ(ui::Mensagens::Mostradas().size(), 1u);
}

TEST_F(ProgressDialog, CancelarClosesAndResetsEveryFlag)
{
    link::TfMSGProgress* d = AbreDialogo();
    QPointer<link::TfMSGProgress> vivo = d;
    link::EstadoLink& e = estado();
    e.EnvioSolicitado = e.InicioEnviado = e.PalmRespondeu = e.ContagemParada = e.Enviando = true;
    e.TicksOcioso = 12;
    e.ComandoAtual = 5;
    Button1(d)->click();
    EXPECT_TRUE(d->isHidden());
    EXPECT_FALSE(d->Timer1->Ativo());
    EXPECT_FALSE(e.ProgressoAtivo || e.EnvioSolicitado || e.InicioEnviado || e.PalmRespondeu || e.ContagemParada
                 || e.Enviando);
    EXPECT_EQ(e.TicksOcioso, 0);
    EXPECT_EQ(e.ComandoAtual, 5); // the receive state is not the communication's
    EXPECT_EQ(ProgressBar1(d)->maximum(), 100);
    EXPECT_EQ(ProgressBar1(d)->value(), 0);
    EXPECT_EQ(ligacao->fMSGProgress(), nullptr);
    ProcessaExclusoes();
    EXPECT_FALSE(vivo);
}

TEST_F(ProgressDialog, ClosingTwiceDoesNoHarmToTheNextCommunication)
{
    link::TfMSGProgress* primeiro = AbreDialogo();
    primeiro->close();
    link::TfMSGProgress* segundo = AbreDialogo();
    estado().EnvioSolicitado = true;
    estado().PalmRespondeu = true;
    primeiro->close();
    primeiro->Button1Click();
    primeiro->Timer1Timer();
    EXPECT_TRUE(estado().ProgressoAtivo);
    EXPECT_TRUE(estado().EnvioSolicitado);
    EXPECT_TRUE(estado().PalmRespondeu);
    EXPECT_EQ(ligacao->fMSGProgress(), segundo);
    EXPECT_EQ(porta.Saida(), Q(Abre) + Q(Abre)); // the old dialog's tick sent nothing
}

TEST_F(ProgressDialog, EscClosesThroughTheSameHandler)
{
    link::TfMSGProgress* d = AbreDialogo();
    estado().EnvioSolicitado = true;
    d->reject();
    EXPECT_FALSE(estado().ProgressoAtivo);
    EXPECT_FALSE(estado().EnvioSolicitado);
}

TEST_F(ProgressDialog, ADialogClosedFromInsideItsTimeOutBoxLivesUntilTheTickReturns)
{
    link::TfMSGProgress* d = AbreDialogo();
    QPointer<link::TfMSGProgress> vivo = d;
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
    EXPECT_TRUE(estado().ProgressoAtivo);
    ASSERT_NE(ligacao->fMSGProgress(), nullptr);
    EXPECT_NE(ligacao->fMSGProgress(), d);
    ProcessaExclusoes();
    EXPECT_FALSE(vivo);
}

// --- "Salvar no Palm" ---

TEST_F(ProgressDialog, SalvarNoPalmWithoutASelectedDictionaryAsksNothingAndSendsNothing)
{
    ligacao->SalvarNoPalm();
    EXPECT_EQ(anfitriao.recusas, 1);
    EXPECT_TRUE(ui::Mensagens::Mostradas().empty());
    EXPECT_TRUE(porta.escritas.empty());
    EXPECT_FALSE(estado().EnvioSolicitado);
}

TEST_F(ProgressDialog, SalvarNoPalmAsksAndOnNoDoesNothing)
{
    anfitriao.selecionado = "ABC";
    ui::Mensagens::ProximaResposta(ui::Resposta::Nao);
    ligacao->SalvarNoPalm();
    ASSERT_EQ(ui::Mensagens::Mostradas().size(), 1u);
    const ui::CaixaMostrada& caixa = ui::Mensagens::Mostradas()[0];
    EXPECT_EQ(caixa.Tipo, ui::TipoCaixa::Pergunta);
    EXPECT_EQ(caixa.Titulo, QString::fromUtf8("Confirmação"));
    EXPECT_EQ(caixa.Texto, QString::fromUtf8("Atenção,\r\nos dados existentes no Palm deste dicionário serão "
                                             "substituídos,\r\ndeseja continuar?"));
    EXPECT_TRUE(porta.escritas.empty());
    EXPECT_FALSE(estado().EnvioSolicitado);
    EXPECT_FALSE(estado().ProgressoAtivo);
}

TEST_F(ProgressDialog, SalvarNoPalmOnYesOpensTheCommunication)
{
    anfitriao.selecionado = "ABC";
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    ligacao->SalvarNoPalm();
    EXPECT_TRUE(estado().EnvioSolicitado);
    EXPECT_TRUE(estado().ProgressoAtivo);
    EXPECT_NE(ligacao->fMSGProgress(), nullptr);
    EXPECT_EQ(porta.Saida(), Q(Abre));
}

TEST_F(ProgressDialog, OnlyOneProgressDialogAtATime)
{
    anfitriao.selecionado = "ABC";
    const QString emAndamento = QString::fromUtf8("Aguarde o fim da comunicação com o Palm em andamento.");
    {
        SCOPED_TRACE("a communication already open");
        Chega(Q(Oferece));
        link::TfMSGProgress* aberto = Dialogo();
        porta.escritas.clear();
        ligacao->SalvarNoPalm();
        ASSERT_EQ(ui::Mensagens::Mostradas().size(), 1u);
        EXPECT_EQ(ui::Mensagens::Mostradas()[0].Texto, emAndamento);
        EXPECT_EQ(ligacao->fMSGProgress(), aberto);
        EXPECT_TRUE(porta.escritas.empty());
        EXPECT_FALSE(estado().EnvioSolicitado);
        aberto->close();
    }
    ui::Mensagens::LimpaRoteiro();
    {
        SCOPED_TRACE("a download begins while the confirmation is open");
        ui::Mensagens::AoAbrir([&](const ui::CaixaMostrada& caixa) {
            if (caixa.Tipo == ui::TipoCaixa::Pergunta)
                Chega(Q(Oferece));
        });
        ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
        QList<link::TfMSGProgress*> antes = anfitriao.janela.findChildren<link::TfMSGProgress*>();
        ligacao->SalvarNoPalm();
        ASSERT_EQ(ui::Mensagens::Mostradas().size(), 2u);
        EXPECT_EQ(ui::Mensagens::Mostradas()[1].Texto, emAndamento);
        EXPECT_FALSE(estado().EnvioSolicitado);
        EXPECT_EQ(anfitriao.janela.findChildren<link::TfMSGProgress*>().size(), antes.size() + 1);
    }
}

TEST_F(ProgressDialog, SalvarNoPalmLooksAtTheSelectionAgainAfterTheConfirmation)
{
    anfitriao.selecionado = "ABC";
    ui::Mensagens::AoAbrir([&](const ui::CaixaMostrada&) { anfitriao.selecionado.reset(); });
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    ligacao->SalvarNoPalm();
    EXPECT_EQ(anfitriao.recusas, 1);
    EXPECT_FALSE(estado().ProgressoAtivo);
    EXPECT_TRUE(porta.escritas.empty());
}

} // namespace
} // namespace kvr::teste
