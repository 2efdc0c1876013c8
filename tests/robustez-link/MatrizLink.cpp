#include "MatrizLink.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <set>

#include "support/Progresso.h"
#include "ui/Texto.h"

namespace kvr::teste {

namespace {

// Rows run and rows that ended without a failure, told once the whole run is over.
struct Contagem {
    int executadas = 0;
    int aprovadas = 0;
};
Contagem& contagem()
{
    static Contagem c;
    return c;
}

class ImprimeContagem : public ::testing::Environment {
public:
    void TearDown() override
    {
        const int executadas = contagem().executadas;
        LinhaDeProgresso("link fault matrix", std::to_string(executadas) + (executadas == 1 ? " row run, " : " rows run, ")
                                                  + std::to_string(contagem().aprovadas) + " passed");
    }
};
[[maybe_unused]] ::testing::Environment* const registroContagem =
    ::testing::AddGlobalTestEnvironment(new ImprimeContagem);

bool CasaCaixa(const std::string& esperada, const std::string& texto)
{
    if (!esperada.empty() && esperada.back() == '*')
        return texto.compare(0, esperada.size() - 1, esperada, 0, esperada.size() - 1) == 0;
    return texto == esperada;
}

const char* const NovaFeicao = "MARCO_FINAL";
const char* const DicionarioProva = "PROVA";
const std::string ConteudoProva = "PM,PROVA_1,15,\r\nAC,PROVA_2,0,\r\n";

} // namespace

void MatrizLink::SetUp()
{
    JanelaComPty::SetUp();
    if (HasFatalFailure())
        return;
    ++contagem().executadas;
    if (!GetParam().PausasReais)
        Relogio().PausasSemDemora();
    for (const auto& [nome, conteudo] : DicionariosIniciais())
        Dicionario(nome, conteudo);
    UsaPalmSimulado();
    AbreComPorta();
    ui::Mensagens::AoAbrir([this](const ui::CaixaMostrada&) {
        // The dialog on screen: the time-out's box shows over a dialog whose communication has ended.
        QString rotulo;
        for (const TfMSGProgress* dialogo : Janela().findChildren<TfMSGProgress*>())
            if (dialogo->isVisible())
                rotulo = LbMSG(dialogo)->text();
        rotulosNasCaixas.push_back(rotulo);
    });
}

void MatrizLink::TearDown()
{
    JanelaComPty::TearDown(); // also fails on a temporary file that outlived the window
    if (!::testing::Test::HasFailure())
        ++contagem().aprovadas;
}

MatrizLink::FotoDic MatrizLink::Fotografa() const
{
    FotoDic foto;
    for (const auto& entrada : fs::directory_iterator(Pasta())) {
        const std::string nome = entrada.path().filename().u8string();
        if (entrada.is_regular_file() && nome.rfind(PrefixoTemporario, 0) != 0)
            foto[nome] = LeArquivo(entrada.path());
    }
    return foto;
}

void MatrizLink::Seleciona(const QString& nome)
{
    QComboBox* combo = Combo();
    combo->setFocus();
    // Away and back, so the dictionary is read anew even when it already shows.
    QTest::keyClick(combo, Qt::Key_End);
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != nome; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), nome);
}

void MatrizLink::SalvaNoPalm(const QString& nome)
{
    Seleciona(nome);
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    Janela().findChild<QAction*>("Alterar1")->trigger();
    EXPECT_NE(Progresso(), nullptr) << "no communication opened";
}

void MatrizLink::Cancela()
{
    TfMSGProgress* dialogo = Progresso();
    ASSERT_NE(dialogo, nullptr) << "no progress dialog to cancel";
    QTest::mouseClick(Button1(dialogo), Qt::LeftButton);
}

bool MatrizLink::EsperaFimDaComunicacao(std::chrono::milliseconds prazo)
{
    return EsperaAte([&] { return !Estado().ProgressoAtivo(); }, prazo);
}

bool MatrizLink::EsperaCaixa(const std::string& inicio, std::chrono::milliseconds prazo)
{
    return EsperaAte(
        [&] {
            for (const ui::CaixaMostrada& c : Caixas())
                if (c.Texto.toStdString().rfind(inicio, 0) == 0)
                    return true;
            return false;
        },
        prazo);
}

bool MatrizLink::EsperaTratado()
{
    // Bytes written to the master may still sit in the kernel when the port shows none waiting: look
    // again a little later.
    if (!EsperaEntregue())
        return false;
    Espera(30ms);
    return EsperaEntregue();
}

bool MatrizLink::EsperaDesktopEscrever(const std::string& bytes, std::chrono::milliseconds prazo)
{
    return EsperaAte([&] { return Palm().Bytes().find(bytes) != std::string::npos; }, prazo);
}

bool MatrizLink::RecebeDoSimulado(const std::string& nome, const std::string& conteudo)
{
    int antes = 0;
    Palm().ComPalm([&](sim::PalmSimulado& p) {
        antes = p.DownloadsEnviados();
        p.IniciaDownload(nome, conteudo);
    });
    const QString mostrado = ui::DeCp1252(nome.substr(0, 16));
    return EsperaAte([&] {
        int enviados = 0;
        Palm().ComPalm([&](sim::PalmSimulado& p) { enviados = p.DownloadsEnviados(); });
        return enviados == antes + 1 && !Estado().ProgressoAtivo() && !Palm().SaidaPendente()
               && Janela().Ligacao().Porta().BytesEsperando() == 0 && Combo()->currentText() == mostrado;
    });
}

std::string MatrizLink::ConteudoOuNada(const std::string& nome) const
{
    return fs::exists(Arquivo(nome)) ? LeArquivo(Arquivo(nome)) : std::string("<none>");
}

// ---------------------------------------------------------------- the closing checks

void MatrizLink::RodaLinha(const LinhaMatriz& linha)
{
    const FotoDic antes = Fotografa();
    Palm().EsqueceChegados();
    linha.Falha(*this);

    EXPECT_TRUE(EsperaFimDaComunicacao(2s)) << "the row left a communication open";
    const link::EstadoLink& e = Estado();
    EXPECT_FALSE(e.EnvioSolicitado() || e.InicioEnviado() || e.PalmRespondeu() || e.ContagemParada() || e.Enviando())
        << "flags left set: " << e.EnvioSolicitado() << e.InicioEnviado() << e.PalmRespondeu() << e.ContagemParada()
        << e.Enviando();
    EXPECT_TRUE(EsperaAte([&] { return Janela().findChildren<TfMSGProgress*>().isEmpty(); }, 2s))
        << "a closed progress dialog was never freed";
    ConfereCaixas(linha);
    ConferePasta(antes, linha);

    // The user carries on.
    EsqueceCaixas();
    ConfereJanelaEdita();
    if (linha.LinhaContinua)
        ConfereLinhaTransfere();
    else
        EXPECT_FALSE(Janela().Ligacao().Porta().Aberta());
    for (const ui::CaixaMostrada& c : Caixas())
        EXPECT_EQ(c.Tipo, ui::TipoCaixa::Pergunta) << "after the fault: " << c.Texto.toStdString();
}

void MatrizLink::ConfereCaixas(const LinhaMatriz& linha)
{
    std::set<std::string> mostradas;
    for (const ui::CaixaMostrada& c : Caixas())
        if (c.Tipo != ui::TipoCaixa::Pergunta)
            mostradas.insert(c.Texto.toStdString());
    for (const std::string& texto : mostradas) {
        bool prevista = false;
        for (const std::string& esperada : linha.Caixas)
            prevista = prevista || CasaCaixa(esperada, texto);
        EXPECT_TRUE(prevista) << "unexpected box: " << texto;
    }
    for (const std::string& esperada : linha.Caixas) {
        bool vista = false;
        for (const std::string& texto : mostradas)
            vista = vista || CasaCaixa(esperada, texto);
        EXPECT_TRUE(vista) << "box not shown: " << esperada;
    }
}

void MatrizLink::ConferePasta(const FotoDic& antes, const LinhaMatriz& linha)
{
    FotoDic esperado = antes;
    for (const auto& [nome, conteudo] : linha.Alterados)
        esperado[fs::u8path(ui::DeCp1252(nome).toStdString() + ".TXT").u8string()] = conteudo;
    const FotoDic depois = Fotografa();
    for (const auto& [arquivo, conteudo] : esperado) {
        const auto achado = depois.find(arquivo);
        if (achado == depois.end())
            ADD_FAILURE() << "dictionary lost: " << arquivo;
        else
            EXPECT_EQ(Visivel(achado->second), Visivel(conteudo)) << "dictionary changed: " << arquivo;
    }
    for (const auto& [arquivo, conteudo] : depois)
        if (!esperado.count(arquivo))
            ADD_FAILURE() << "file that nobody completed: " << arquivo << " = " << Visivel(conteudo);
}

void MatrizLink::ConfereJanelaEdita()
{
    const std::string antes = LeArquivo(Arquivo("AGUA"));
    Seleciona(QStringLiteral("AGUA"));
    EscolheTipo(1); // LC
    Inclui(QString::fromLatin1(NovaFeicao));
    EXPECT_EQ(Visivel(LeArquivo(Arquivo("AGUA"))), Visivel(antes + "LC," + NovaFeicao + ",0,\r\n"));
    EXPECT_TRUE(Linhas().contains(QStringLiteral("lc %1  ").arg(QString::fromLatin1(NovaFeicao))))
        << Linhas().join('|').toStdString();
}

void MatrizLink::ConfereLinhaTransfere()
{
    UsaPalmSimulado(); // a well-behaved handheld from here on
    // The upload first: a download's closing would wipe whatever the fault left in the link's flags.
    SalvaNoPalm(QStringLiteral("AGUA"));
    int fins = 0;
    EXPECT_TRUE(EsperaAte([&] {
        Palm().ComPalm([&](sim::PalmSimulado& p) { fins = p.FinsRecebidos(); });
        return fins == 1 && !Estado().ProgressoAtivo();
    })) << "a clean upload no longer goes through";
    Palm().ComPalm([&](sim::PalmSimulado& p) {
        ASSERT_EQ(p.Recebidos().size(), 1u);
        EXPECT_EQ(p.Recebidos()[0].Nome, "AGUA");
        EXPECT_EQ(Visivel(p.Recebidos()[0].Conteudo), Visivel(LeArquivo(Arquivo("AGUA"))));
    });

    EXPECT_TRUE(RecebeDoSimulado(DicionarioProva, ConteudoProva)) << "a clean download no longer goes through";
    EXPECT_EQ(Visivel(ConteudoOuNada(DicionarioProva)), Visivel(ConteudoProva));
}

} // namespace kvr::teste
