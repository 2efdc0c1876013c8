// Downloads started by the handheld, end to end: the real window receives over its QSerialPort.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "support/JanelaComPty.h"
#include "support/VigiaCaixa.h"

namespace kvr::teste {
namespace {

using Ms = std::chrono::duration<double, std::milli>;
constexpr Ms FolgaEntrega{2.0}; // the pty's delivery jitter, as in the upload test

const std::string ConteudoAntigo = "PM,VELHO,0,\r\n";
// Windows-1252 bytes arrive unchanged (0xC7 is Ç).
const std::string ConteudoNovo = "PM,POSTE,30,\r\nLC,CERCA_VIVA,0,\r\nAC,PO\xC7O,0,\r\nPM,MARCO_12,3600,\r\n";

using Download = JanelaComPty;

TEST_F(Download, TheHandheldsDictionaryReplacesTheStoredOneByteForByteAndIsSelected)
{
    Dicionario("ABRIGO", "PM,TETO,0,\r\n");
    Dicionario("CAMPO", ConteudoAntigo);
    UsaPalmSimulado();
    AbreComPorta();
    ASSERT_EQ(Combo()->currentText(), QStringLiteral("ABRIGO"));

    Palm().ComPalm([](sim::PalmSimulado& p) { p.IniciaDownload("CAMPO", ConteudoNovo); });
    int enviados = 0;
    ASSERT_TRUE(EsperaAte([&] {
        Palm().ComPalm([&](sim::PalmSimulado& p) { enviados = p.DownloadsEnviados(); });
        return enviados == 1 && !Palm().SaidaPendente() && Progresso() == nullptr
               && Combo()->currentText() == QStringLiteral("CAMPO");
    })) << "desktop wrote " << Palm().Quantos() << " bytes";

    EXPECT_EQ(Conteudo("CAMPO"), ConteudoNovo);
    EXPECT_EQ(Conteudo("ABRIGO"), "PM,TETO,0,\r\n");
    EXPECT_TRUE(Temporarios().empty());
    EXPECT_EQ(Itens(), (QStringList{QStringLiteral("ABRIGO"), QStringLiteral("CAMPO")}));
    const QStringList linhas = Linhas();
    ASSERT_EQ(linhas.size(), 4) << linhas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("POSTE")));
    EXPECT_TRUE(linhas[1].contains(QStringLiteral("CERCA_VIVA")));
    EXPECT_TRUE(linhas[2].contains(QString::fromUtf8("POÇO")));
    EXPECT_TRUE(linhas[3].contains(QStringLiteral("MARCO_12")));
    EXPECT_TRUE(Total().endsWith(QStringLiteral(" 4"))) << Total().toStdString();
    EXPECT_TRUE(Caixas().empty()) << Textos().join(QStringLiteral(" | ")).toStdString();

    // The desktop's whole part: the dialog's command 0, then command 2 at least 20 ms later.
    ASSERT_EQ(Palm().Bytes(), Quadro(protocolo::Abre) + Quadro(protocolo::Aceita));
    const std::vector<ByteChegado> chegados = Palm().Chegados();
    EXPECT_GE(PausaMaxima(chegados[4], chegados[5]).count(), 20 - FolgaEntrega.count());
    const link::EstadoLink& e = Estado();
    EXPECT_FALSE(e.ProgressoAtivo() || e.PalmRespondeu() || e.RecepcaoAberta());
}

// A download that stops part way: the handheld falls silent (its 6 s of silence brought at once by
// the clock's shortcut, or waited for in real time), or hangs up.
struct Corte {
    const char* Nome;
    bool Desliga;
    bool TempoReal = false;
};

void PrintTo(const Corte& corte, std::ostream* saida)
{
    *saida << corte.Nome;
}

class DownloadCutOff : public JanelaComPty, public ::testing::WithParamInterface<Corte> {};

TEST_P(DownloadCutOff, LeavesTheStoredDictionaryAsItWas)
{
    Dicionario("CAMPO", ConteudoAntigo);
    AbreComPorta();
    ASSERT_EQ(Combo()->currentText(), QStringLiteral("CAMPO"));

    // A handheld that answers the desktop's command 2 with half a dictionary and nothing more.
    auto visto = std::make_shared<std::string>();
    Palm().DefinePar([visto](std::string_view bytes, LadoPalm& lado) {
        const bool antes = visto->find(Quadro(protocolo::Aceita)) != std::string::npos;
        visto->append(bytes);
        if (!antes && visto->find(Quadro(protocolo::Aceita)) != std::string::npos)
            lado.Escreve(Quadro(protocolo::Nome) + "CAMPO" + Quadro(protocolo::FimNome) + Quadro(protocolo::Conteudo) + ConteudoNovo.substr(0, ConteudoNovo.size() / 2));
    });
    Palm().Escreve(Quadro(protocolo::Oferece));

    // The window is writing the download into its temporary file.
    ASSERT_TRUE(EsperaAte([&] { return Estado().RecepcaoAberta() && Janela().Ligacao().Porta().BytesEsperando() == 0
                                       && !Palm().SaidaPendente(); }));
    EXPECT_EQ(Temporarios().size(), 1u);
    EXPECT_EQ(Conteudo("CAMPO"), ConteudoAntigo);

    const QString tempoExcedido = QString::fromUtf8(
        "Tempo de comunicação excedido!\r\nVerifique a conexão com o Palm e se o KVR-3 está ativo.");
    if (GetParam().Desliga) {
        Palm().Desliga();
        ASSERT_TRUE(EsperaAte([&] { return !Caixas().empty(); }));
        EXPECT_EQ(Caixas()[0].Titulo, QStringLiteral("Error"));
        EXPECT_TRUE(Caixas()[0].Texto.startsWith(QString::fromUtf8("Conexão com a porta serial perdida")))
            << Caixas()[0].Texto.toStdString();
        EXPECT_FALSE(Janela().Ligacao().Porta().Aberta());
        EXPECT_EQ(Progresso(), nullptr) << "the communication outlived its line";
    } else {
        // The communication ends at the idle time-out, and the download's file with it.
        const auto inicio = std::chrono::steady_clock::now();
        if (!GetParam().TempoReal)
            Relogio().Adianta(6000);
        ASSERT_TRUE(EsperaAte([&] { return Progresso() == nullptr; }));
        if (GetParam().TempoReal) {
            EXPECT_GE(std::chrono::steady_clock::now() - inicio, 5s) << "the time-out came early";
        }
        ASSERT_EQ(Caixas().size(), 1u);
        EXPECT_EQ(Caixas()[0].Titulo, QStringLiteral("Information"));
        EXPECT_EQ(Caixas()[0].Texto, tempoExcedido);
    }
    EXPECT_TRUE(Temporarios().empty()) << "the cut-off download's file outlived its communication";
    EXPECT_EQ(Conteudo("CAMPO"), ConteudoAntigo);
    EXPECT_EQ(Itens(), QStringList{QStringLiteral("CAMPO")});

    // The program is closed with the download unfinished (the fixture checks no temporary file stays).
    Janela().close();
    EXPECT_EQ(Conteudo("CAMPO"), ConteudoAntigo);
}

INSTANTIATE_TEST_SUITE_P(Ends, DownloadCutOff,
                         ::testing::Values(Corte{"HandheldFallsSilent", false}, Corte{"HandheldFallsSilentRealTime", false, true},
                                           Corte{"HandheldHangsUp", true}),
                         [](const ::testing::TestParamInfo<Corte>& caso) { return std::string(caso.param.Nome); });


// The time-out drops the download when it strikes: the handheld that falls silent part way and sends
// the rest, its close and its end while the real "Tempo de comunicação excedido!" box is still open
// stores nothing, and the status line does not turn into "recebido".
TEST_F(Download, TheRestOfADownloadThatArrivesWhileTheTimeOutBoxIsOpenStoresNothing)
{
    Dicionario("AGUA", ConteudoAntigo);
    AbreComPorta();
    Palm().DefinePar({});
    Palm().Escreve(Quadro(protocolo::Oferece) + Quadro(protocolo::Nome) + "AGUA" + Quadro(protocolo::FimNome)
                   + Quadro(protocolo::Conteudo) + "PM,POSTE,30,\r\n");
    ASSERT_TRUE(EsperaAte([&] { return Estado().RecepcaoAberta() && !Palm().SaidaPendente()
                                       && Janela().Ligacao().Porta().BytesEsperando() == 0; }));
    ui::Mensagens::ModoRoteiro(false); // the time-out's box is a real QMessageBox::exec

    bool vista = false, restoLido = false;
    VigiaCaixa vigia([&](QMessageBox& caixa) {
        if (!caixa.text().startsWith(QString::fromUtf8("Tempo de comunicação excedido!")))
            return false;
        if (!vista) {
            vista = true;
            Palm().Escreve("LC,CERCA_VIVA,0,\r\n" + Quadro(protocolo::FimConteudo) + Quadro(protocolo::FimTroca));
            return false;
        }
        // Read and handled while the box is open, then the box is answered.
        if (!Palm().SaidaPendente() && Janela().Ligacao().Porta().BytesEsperando() == 0
            && !Janela().Ligacao().BytesPorTratar()) {
            restoLido = true;
            caixa.button(QMessageBox::Ok)->click();
            return true;
        }
        return false;
    });
    Relogio().Adianta(6000);
    ASSERT_TRUE(EsperaAte([&] { return !vigia.Ativa() && Progresso() == nullptr; }));
    EXPECT_TRUE(vista);
    EXPECT_TRUE(restoLido);
    EXPECT_EQ(Conteudo("AGUA"), ConteudoAntigo);
    EXPECT_TRUE(Temporarios().empty());
    const QString situacao = Janela().findChild<QLabel*>("LbSituacao")->text();
    EXPECT_TRUE(situacao.startsWith(QString::fromUtf8(
        "Comunicação com o Palm encerrada: tempo excedido; o dicionário AGUA não foi gravado")))
        << situacao.toStdString();
}

} // namespace
} // namespace kvr::teste
