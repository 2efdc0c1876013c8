// "Salvar no Palm" end to end: the real window sends a dictionary over its QSerialPort to a simulated
// handheld on a pseudo-terminal, byte for byte and with its pauses.
#include <QAction>
#include <map>

#include "support/JanelaComPty.h"

namespace kvr::teste {
namespace {

using Ms = std::chrono::duration<double, std::milli>;

// The pty hands bytes on through a kernel work queue whose delay varies a little from byte to byte;
// a pause is checked against its length less this.
constexpr Ms FolgaEntrega{2.0};

// What the desktop must put on the line for one upload, and the least pause after each byte.
struct Envio {
    std::string Bytes;
    std::map<std::size_t, int> PausaApos; // byte index -> ms before the next byte
    std::size_t InicioQuadro3 = 0;
    std::size_t InicioQuadro255 = 0;

    void Quadro(std::uint8_t codigo) { Bytes += JanelaComPty::Quadro(codigo); }
    void Pausa(int ms) { PausaApos[Bytes.size() - 1] += ms; }
    void Caracteres(const std::string& texto)
    {
        for (char c : texto) {
            Bytes += c;
            Pausa(5);
        }
    }
};

Envio EnvioEsperado(const std::string& nome, const std::vector<std::string>& linhas)
{
    Envio e;
    e.Quadro(protocolo::Abre); // the dialog's showing
    e.Quadro(protocolo::Oferece); // the first tick after the handheld's answer
    e.InicioQuadro3 = e.Bytes.size();
    e.Quadro(protocolo::Nome);
    e.Pausa(30);
    e.Caracteres(nome);
    e.Quadro(protocolo::FimNome);
    e.Pausa(200);
    e.Quadro(protocolo::Conteudo);
    e.Pausa(200);
    for (const std::string& linha : linhas) {
        e.Caracteres(linha);
        e.Bytes += "\r\n";
    }
    e.Pausa(30);
    e.Quadro(protocolo::FimConteudo);
    e.Pausa(30);
    e.InicioQuadro255 = e.Bytes.size();
    e.Quadro(protocolo::FimTroca);
    return e;
}

using Upload = JanelaComPty;

TEST_F(Upload, SalvarNoPalmSendsTheSelectedDictionaryByteForByteWithItsPauses)
{
    // Windows-1252 bytes travel unchanged: 0xC7 is Ç.
    const std::vector<std::string> linhas = {"PM,POSTE,30,", "LC,CERCA_VIVA,0,", "AC,PO\xC7O,0,", "PM,MARCO_12,3600,"};
    std::string arquivo;
    for (const std::string& linha : linhas)
        arquivo += linha + "\r\n";
    Dicionario("REDE_1", arquivo);
    UsaPalmSimulado();
    AbreComPorta();
    ASSERT_EQ(Combo()->currentText(), QStringLiteral("REDE_1"));

    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    Janela().findChild<QAction*>("Alterar1")->trigger();
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_EQ(Caixas()[0].Titulo, QString::fromUtf8("Confirmação"));
    ASSERT_NE(Progresso(), nullptr);

    int recebidos = 0, fins = 0;
    auto olhaPalm = [&] {
        Palm().ComPalm([&](sim::PalmSimulado& p) {
            recebidos = static_cast<int>(p.Recebidos().size());
            fins = p.FinsRecebidos();
        });
    };
    ASSERT_TRUE(EsperaAte([&] {
        olhaPalm();
        return fins == 1 && Progresso() == nullptr;
    })) << "bytes so far: " << Palm().Quantos();

    const Envio esperado = EnvioEsperado("REDE_1", linhas);
    const std::vector<ByteChegado> chegados = Palm().Chegados();
    ASSERT_EQ(Palm().Bytes(), esperado.Bytes);

    for (const auto& [indice, ms] : esperado.PausaApos) {
        EXPECT_GE(PausaMaxima(chegados[indice], chegados[indice + 1]).count(), ms - FolgaEntrega.count())
            << "pause after byte " << indice << " (" << static_cast<int>(chegados[indice].Byte) << ")";
    }
    // However the pauses fall, the whole upload takes at least their sum.
    int soma = 0;
    for (const auto& [indice, ms] : esperado.PausaApos)
        if (indice >= esperado.InicioQuadro3 && indice < esperado.InicioQuadro255)
            soma += ms;
    EXPECT_GE(PausaMaxima(chegados[esperado.InicioQuadro3], chegados[esperado.InicioQuadro255]).count(),
              soma - FolgaEntrega.count());

    Palm().ComPalm([&](sim::PalmSimulado& p) {
        ASSERT_EQ(p.Recebidos().size(), 1u);
        EXPECT_EQ(p.Recebidos()[0].Nome, "REDE_1");
        EXPECT_EQ(p.Recebidos()[0].Conteudo, arquivo);
    });
    EXPECT_EQ(Caixas().size(), 1u) << Textos().join(QStringLiteral(" | ")).toStdString();
    const link::EstadoLink& e = Estado();
    EXPECT_FALSE(e.ProgressoAtivo() || e.EnvioSolicitado() || e.InicioEnviado() || e.PalmRespondeu() || e.ContagemParada()
                 || e.Enviando());
    EXPECT_EQ(Conteudo("REDE_1"), arquivo);
}

TEST_F(Upload, AnOfferFromTheHandheldDuringTheUploadWaitsForItsEndAndIsThenTaken)
{
    const std::vector<std::string> linhas = {"PM,POSTE,30,", "LC,CERCA,0,"};
    Dicionario("REDE_1", "PM,POSTE,30,\r\nLC,CERCA,0,\r\n");
    const std::string oferecido = "AC,LAGO,0,\r\n";
    // A simulated handheld that offers a dictionary of its own as soon as the upload's lines begin.
    auto palm = std::make_shared<sim::PalmSimulado>(PastaRecebidos(), [lado = &Palm()](std::string_view bytes) {
        lado->Escreve(bytes);
    });
    auto visto = std::make_shared<std::string>();
    Palm().DefinePar([palm, visto, oferecido](std::string_view bytes, LadoPalm&) {
        palm->Recebe(bytes);
        const bool antes = visto->find(Quadro(protocolo::Conteudo)) != std::string::npos;
        visto->append(bytes);
        if (!antes && visto->find(Quadro(protocolo::Conteudo)) != std::string::npos)
            palm->IniciaDownload("CAMPO", oferecido);
    });
    AbreComPorta();

    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    Janela().findChild<QAction*>("Alterar1")->trigger();
    ASSERT_TRUE(EsperaAte([&] { return Combo()->currentText() == QStringLiteral("CAMPO") && Progresso() == nullptr; }))
        << "desktop wrote " << Palm().Quantos() << " bytes";

    // The whole upload first, untouched by the offer; then the offer's answers from a new dialog.
    EXPECT_EQ(Palm().Bytes(), EnvioEsperado("REDE_1", linhas).Bytes + Quadro(protocolo::Abre) + Quadro(protocolo::Aceita));
    EXPECT_EQ(Conteudo("CAMPO"), oferecido);
    EXPECT_TRUE(Caixas().size() == 1u) << Textos().join(QStringLiteral(" | ")).toStdString();
}


// One frame, one action: after a whole upload, a noise byte on the line (no frame, no acceptance) does
// not start the next upload the user asks for, and stray bytes after the handheld's code 1 are no new
// offers to answer.
TEST_F(Upload, ANoiseByteStartsNoUploadAndStrayBytesAfterCode1GetNoAnswer)
{
    const std::string arquivo = "PM,POSTE,30,\r\nLC,CERCA,0,\r\n";
    Dicionario("REDE_1", arquivo);
    UsaPalmSimulado();
    AbreComPorta();
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    Janela().findChild<QAction*>("Alterar1")->trigger();
    int fins = 0;
    ASSERT_TRUE(EsperaAte([&] {
        Palm().ComPalm([&](sim::PalmSimulado& p) { fins = p.FinsRecebidos(); });
        return fins == 1 && Progresso() == nullptr;
    }));

    // The handheld now answers nothing; the user asks again, and the line carries one byte 0x00.
    Palm().DefinePar({});
    Palm().EsqueceChegados();
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    Janela().findChild<QAction*>("Alterar1")->trigger();
    ASSERT_TRUE(EsperaBytes(5));
    Palm().Escreve(std::string(1, '\0'));
    ASSERT_TRUE(EsperaEntregue());
    Espera(400ms);
    EXPECT_EQ(Palm().Bytes(), Quadro(protocolo::Abre)) << "something was sent on a noise byte";
    EXPECT_TRUE(Janela().Ligacao().Estado().EnvioSolicitado());
    Relogio().Adianta(6000); // the request times out, unanswered
    ASSERT_TRUE(EsperaAte([&] { return Progresso() == nullptr; }));

    Palm().EsqueceChegados();
    Palm().Escreve(Quadro(protocolo::Oferece) + "\x01\x01\x01");
    ASSERT_TRUE(EsperaBytes(10));
    ASSERT_TRUE(EsperaEntregue());
    Espera(300ms);
    EXPECT_EQ(Palm().Bytes(), Quadro(protocolo::Abre) + Quadro(protocolo::Aceita));
}

} // namespace
} // namespace kvr::teste
