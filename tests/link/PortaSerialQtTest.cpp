// The QSerialPort adapter alone, on a pseudo-terminal pair.
#include <QElapsedTimer>
#include <QSerialPort>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <thread>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif

#include "app/AberturaPorta.h"
#include "link/ErroLink.h"
#include "link/LigacaoPalm.h"
#include "serial/PortaSerialQt.h"
#include "support/Arquivos.h"
#include "support/Espera.h"
#include "support/Falsos.h"
#include "support/Pty.h"
#include "ui/Mensagens.h"

namespace kvr::teste {
namespace {

using namespace std::chrono_literals;

#ifdef Q_OS_UNIX

class Pty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ParPty pty;
        ASSERT_NO_THROW(pty = AbrePty());
        mestre = pty.Mestre;
        escravo = pty.Escravo;
    }
    void TearDown() override
    {
        if (mestre >= 0)
            ::close(mestre);
    }
    std::string LeMestre(std::size_t quantos)
    {
        std::string lido;
        QElapsedTimer relogio;
        relogio.start();
        while (lido.size() < quantos && relogio.elapsed() < 2000) {
            pollfd p{mestre, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buffer[256];
                const ssize_t n = ::read(mestre, buffer, sizeof buffer);
                if (n > 0)
                    lido.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return lido;
    }

    int mestre = -1;
    QString escravo;
};

TEST_F(Pty, OpensAPseudoTerminalAndCarriesBytesBothWays)
{
    serial::PortaSerialQt porta;
    ASSERT_NO_THROW(porta.Abre(escravo)); // DTR cannot be raised on a pty: that alone is no failure
    EXPECT_TRUE(porta.Aberta());
    EXPECT_EQ(porta.EspacoLivreSaida(), 2048);

    const std::uint8_t quadro[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(porta.EscreveBloco(quadro, 5), 5);
    EXPECT_TRUE(porta.EscreveByte(0x0D));
    EXPECT_EQ(LeMestre(6), std::string("\xFF\xFF\xFF\xFF\x00\x0D", 6));

    int avisos = 0;
    QObject::connect(&porta, &serial::PortaSerialQt::BytesRecebidos, [&] { ++avisos; });
    const std::string vindo("\xFF\xFF\xFF\xFF\x02" "AB\x00\x1A", 9);
    ASSERT_EQ(::write(mestre, vindo.data(), vindo.size()), static_cast<ssize_t>(vindo.size()));
    ASSERT_TRUE(EsperaAte([&] { return porta.BytesEsperando() >= 9; }, 2s));
    EXPECT_GE(avisos, 1);
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(porta.Le(buffer, 16), 9); // every byte value passes unchanged
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 9), vindo);
    EXPECT_EQ(porta.BytesEsperando(), 0);
    EXPECT_EQ(porta.Le(buffer, 16), 0); // nothing waits: no waiting either
}

TEST_F(Pty, TheSecondOpenOfTheSameDeviceIsRefused)
{
    serial::PortaSerialQt primeira, segunda;
    ASSERT_NO_THROW(primeira.Abre(escravo));
    EXPECT_THROW(segunda.Abre(escravo), link::ErroLink);
    EXPECT_FALSE(segunda.Aberta());
}

TEST_F(Pty, ThePeerHangingUpIsReportedOnceAndClosesThePort)
{
    serial::PortaSerialQt porta;
    ASSERT_NO_THROW(porta.Abre(escravo));
    auto* serial = porta.findChild<QSerialPort*>();
    ASSERT_NE(serial, nullptr);
    int errosDeLeitura = 0, perdas = 0;
    QObject::connect(serial, &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError)
            ++errosDeLeitura;
    });
    QObject::connect(&porta, &serial::PortaSerialQt::PortaPerdida, [&] { ++perdas; });

    ::close(mestre);
    mestre = -1;
    ASSERT_TRUE(EsperaAte([&] { return perdas > 0; }, 2s));
    EXPECT_FALSE(porta.Aberta());

    // Left alone for a while, the event loop no longer hears from the port.
    const int errosAntes = errosDeLeitura;
    Espera(300ms);
    EXPECT_EQ(perdas, 1);
    EXPECT_EQ(errosDeLeitura, errosAntes);
    EXPECT_LE(errosDeLeitura, 3);

    // Writes now fail at once with the write error.
    const std::uint8_t byte = 0;
    EXPECT_THROW(porta.EscreveBloco(&byte, 1), link::ErroLink);
    EXPECT_EQ(porta.EspacoLivreSaida(), 0);
}

TEST_F(Pty, AWriteOnAHungUpLineFailsAsALostLineWhoseNumberAndTextAgree)
{
    serial::PortaSerialQt porta;
    ASSERT_NO_THROW(porta.Abre(escravo));
    int perdas = 0;
    QObject::connect(&porta, &serial::PortaSerialQt::PortaPerdida, [&] { ++perdas; });
    ::close(mestre); // the handheld is pulled in the middle of an upload, which handles no event
    mestre = -1;
    const std::uint8_t byte = 'x';
    try {
        porta.EscreveByte(byte);
        FAIL() << "no error";
    } catch (const link::ErroLinhaPerdida& erro) {
        EXPECT_EQ(std::string(erro.what()), "Write error (" + std::to_string(EIO) + "), " + std::strerror(EIO));
    }
    EXPECT_THROW(porta.EscreveByte(byte), link::ErroLinhaPerdida); // at once, until the loss is handled
    ASSERT_TRUE(EsperaAte([&] { return perdas > 0; }, 2s));
    Espera(200ms);
    EXPECT_EQ(perdas, 1);
    EXPECT_FALSE(porta.Aberta());
}

TEST_F(Pty, OpenedFromTheSettingsALostPortIsToldToTheUserOnce)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("Lorvane.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Dispositivo Serial"), escravo);
    ui::Mensagens::ModoRoteiro(true);
    ui::Mensagens::LimpaRoteiro();
    QWidget janela;
    serial::PortaSerialQt porta;
    AberturaPorta abertura(porta, &janela, nullptr);
    ASSERT_TRUE(abertura.Abre(settings));
    EXPECT_EQ(porta.Dispositivo(), escravo);
    EXPECT_TRUE(ui::Mensagens::Mostradas().empty());

    ::close(mestre);
    mestre = -1;
    ASSERT_TRUE(EsperaAte([&] { return !ui::Mensagens::Mostradas().empty(); }, 2s));
    Espera(200ms);
    ASSERT_EQ(ui::Mensagens::Mostradas().size(), 1u);
    EXPECT_EQ(ui::Mensagens::Mostradas()[0].Tipo, ui::TipoCaixa::Tipada);
    EXPECT_EQ(ui::Mensagens::Mostradas()[0].Icone, QMessageBox::Critical);
    EXPECT_FALSE(porta.Aberta());
    abertura.Fecha();
    ui::Mensagens::LimpaRoteiro();
}

TEST_F(Pty, ReadsNoFurtherAheadThan4KiBSoTheLineHoldsTheSenderBack)
{
    serial::PortaSerialQt porta;
    ASSERT_NO_THROW(porta.Abre(escravo));
    std::string enviado(1024 * 1024, '\0');
    for (std::size_t i = 0; i < enviado.size(); ++i)
        enviado[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);

    // The handheld sends as fast as the line takes it, from a thread of its own.
    std::atomic<std::size_t> aceitos{0};
    std::atomic<bool> parar{false};
    std::thread remetente([&] {
        while (!parar && aceitos < enviado.size()) {
            const ssize_t n = ::write(mestre, enviado.data() + aceitos, std::min<std::size_t>(4096, enviado.size() - aceitos));
            if (n > 0) {
                aceitos += static_cast<std::size_t>(n);
            } else {
                pollfd p{mestre, POLLOUT, 0};
                ::poll(&p, 1, 5);
            }
        }
    });
    // The window runs its event loop but takes nothing: Qt holds at most 4 KiB, and the sender is
    // held back by the line instead of piling a megabyte into memory.
    Espera(300ms);
    EXPECT_LE(porta.BytesEsperando(), 4096);
    EXPECT_LT(aceitos.load(), enviado.size() / 4);

    // Taken in portions as the receive events do, everything arrives, in order.
    std::string recebido;
    const auto tomaTudo = [&] {
        while (porta.BytesEsperando() > 0) {
            std::uint8_t buffer[1024];
            const int n = porta.Le(buffer, std::min(porta.BytesEsperando(), 1024));
            recebido.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
        }
    };
    QObject::connect(&porta, &serial::PortaSerialQt::BytesRecebidos, tomaTudo);
    tomaTudo();
    EsperaAte([&] { return recebido.size() >= enviado.size(); }, 20s);
    parar = true;
    remetente.join();
    EXPECT_EQ(recebido.size(), enviado.size());
    EXPECT_TRUE(recebido == enviado);
}

// Cancelar and the time-out drop what the handheld sent and nobody handled: what Qt read ahead, and
// what still waits in the driver; what the line brings afterwards comes through alone.
TEST_F(Pty, DroppingTheInputLosesWhatWaitsInQtsBufferAndInTheDriver)
{
    serial::PortaSerialQt porta;
    ASSERT_NO_THROW(porta.Abre(escravo));
    ASSERT_EQ(::write(mestre, "antigo1", 7), 7);
    ASSERT_TRUE(EsperaAte([&] { return porta.BytesEsperando() == 7; }, 2s)); // read ahead into Qt's buffer
    ASSERT_EQ(::write(mestre, "antigo2", 7), 7);
    std::this_thread::sleep_for(100ms); // in the driver's queue: no turn of the event loop has read it
    porta.DescartaEntrada();
    EXPECT_EQ(porta.BytesEsperando(), 0);

    ASSERT_EQ(::write(mestre, "novo", 4), 4);
    ASSERT_TRUE(EsperaAte([&] { return porta.BytesEsperando() >= 4; }, 2s));
    Espera(100ms); // whatever else might still be on its way
    std::uint8_t buffer[64];
    const int lidos = porta.Le(buffer, sizeof buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(lidos)), "novo");
}

#endif

// A UART behind the port, interposed where a write meets the system: it takes what is written,
// sends a byte every 87 µs while the handheld lets it (CTS), and tells how many bytes it still holds.
// The time is the link's fake clock, so waits take no real time.
class UartSimulada : public serial::SistemaSerial {
public:
    explicit UartSimulada(RelogioFalso& relogio) : relogio_(relogio) {}

    // The handheld holds CTS low from `de` to `ate` (ms of the fake clock).
    void SeguraCts(double de, double ate) { retencoes_.push_back({de, ate}); }

    long Escreve(int fd, const void* dados, std::size_t n) override
    {
        const long escritos = serial::SistemaSerial::Escreve(fd, dados, n); // the pty still carries them
        for (long i = 0; i < escritos; ++i) {
            const std::uint8_t byte = static_cast<const std::uint8_t*>(dados)[i];
            if (semFila)
                saidos.push_back({byte, Agora()});
            else
                fila_.push_back({byte, Agora()});
        }
        relogio_.agora += duracaoEscrita;
        return escritos;
    }
    int NaFilaDeSaida(int) override
    {
        Transmite(relogio_.agora);
        return static_cast<int>(fila_.size());
    }

    // A driver with no output queue (a pty): bytes leave as the write takes them.
    bool semFila = false;
    std::chrono::nanoseconds duracaoEscrita{0}; // what a write costs beyond taking its bytes
    // Lets the line send whatever it still holds, however long that takes.
    void TransmiteTudo() { Transmite(std::chrono::hours(1)); }
    void EsperaEscrita(int, std::chrono::microseconds prazo) override { Dorme(prazo); }
    void Dorme(std::chrono::microseconds tempo) override { relogio_.agora += tempo; }
    std::chrono::nanoseconds Agora() override { return relogio_.agora; }

    struct Saiu {
        std::uint8_t Byte;
        std::chrono::nanoseconds Quando; // when its last bit left the line
    };
    std::vector<Saiu> saidos;

private:
    struct Pendente {
        std::uint8_t Byte;
        std::chrono::nanoseconds Desde;
    };
    static std::chrono::nanoseconds Ms(double ms)
    {
        return std::chrono::nanoseconds(static_cast<long long>(ms * 1e6));
    }
    void Transmite(std::chrono::nanoseconds ate)
    {
        constexpr std::chrono::nanoseconds PorByte = std::chrono::microseconds(87);
        while (!fila_.empty()) {
            std::chrono::nanoseconds inicio = std::max(fila_.front().Desde, ultimo_);
            for (const auto& [de, soltaEm] : retencoes_)
                if (inicio >= Ms(de) && inicio < Ms(soltaEm))
                    inicio = Ms(soltaEm);
            if (inicio + PorByte > ate)
                return;
            ultimo_ = inicio + PorByte;
            saidos.push_back({fila_.front().Byte, ultimo_});
            fila_.pop_front();
        }
    }

    RelogioFalso& relogio_;
    std::deque<Pendente> fila_;
    std::chrono::nanoseconds ultimo_{0};
    std::vector<std::pair<double, double>> retencoes_;
};

#ifdef Q_OS_UNIX

TEST_F(Pty, AWriteReturnsOnlyOnceItsBytesHaveLeftWithin1000Ms)
{
    struct Caso {
        const char* descricao;
        double ctsAte; // ms the handheld holds CTS low from the start
        bool semFila;  // a pty: no output queue, and a write that takes 0.07 ms to return
        int retorno;
        double depoisDe, antesDe; // ms the write took, at least and at most
        double saiuHa;            // ms since the bytes left, when the write returned
    } casos[] = {
        {"line free", 0, false, 5, 5 * 0.087, 1, 0},
        {"held 300 ms", 300, false, 5, 300, 301, 0},
        {"held longer than the write waits", 5000, false, 0, 1000, 1001, -1},
        {"a driver with no queue", 0, true, 5, 0.07, 0.071, 0.07},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        RelogioFalso relogio;
        UartSimulada uart(relogio);
        uart.SeguraCts(0, caso.ctsAte);
        uart.semFila = caso.semFila;
        if (caso.semFila)
            uart.duracaoEscrita = std::chrono::microseconds(70);
        serial::PortaSerialQt porta;
        porta.DefineSistema(&uart);
        EXPECT_NO_THROW(porta.Abre(escravo));
        if (!porta.Aberta())
            continue;
        const std::uint8_t quadro[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x03};
        EXPECT_EQ(porta.EscreveBloco(quadro, 5), caso.retorno);
        EXPECT_GE(relogio.AgoraMs(), caso.depoisDe);
        EXPECT_LT(relogio.AgoraMs(), caso.antesDe);
        if (caso.retorno == 5) {
            EXPECT_EQ(uart.saidos.size(), 5u);
            EXPECT_TRUE(!uart.saidos.empty() && uart.saidos.back().Quando <= relogio.agora)
                << "returned before the last byte left";
            // A pause after the write counts from the bytes leaving.
            const std::chrono::duration<double, std::milli> saiuHa = porta.TempoDesdeASaida();
            EXPECT_NEAR(saiuHa.count(), caso.saiuHa, 1e-9);
        }
        porta.Fecha();
        LeMestre(5);
    }
}

TEST_F(Pty, TheUploadsPausesCountFromEachByteLeavingTheLineWhateverTheHandshakeHolds)
{
    QTemporaryDir temporaria;
    const std::filesystem::path pasta = std::filesystem::path(temporaria.path().toStdString()) / "Dic";
    std::filesystem::create_directories(pasta);
    EscreveArquivo(pasta / "AB.TXT", "PM,A,0,\r\nLC,BC,0,\r\n");
    RelogioFalso relogio;
    UartSimulada uart(relogio);
    // The handheld, busy, holds the line during the name, the content's frame and a line.
    uart.SeguraCts(32, 80);
    uart.SeguraCts(240, 520);
    uart.SeguraCts(470, 700);
    serial::PortaSerialQt porta;
    porta.DefineSistema(&uart);
    ASSERT_NO_THROW(porta.Abre(escravo));
    AnfitriaoFalso anfitriao(pasta);
    link::LigacaoPalm ligacao(porta, relogio, anfitriao);
    ligacao.DefineFabricaProgresso(FabricaVistaFalsa());

    ligacao.EnviaPCtoPalm("AB");
    relogio.CompletaAgendados();
    uart.TransmiteTudo();
    std::string linha;
    for (const auto& s : uart.saidos)
        linha += static_cast<char>(s.Byte);
    ASSERT_EQ(linha, Q(3) + "AB" + Q(4) + Q(5) + "PM,A,0,\r\nLC,BC,0,\r\n" + Q(6) + Q(255));

    // The least time from a byte to the next, by where it stands in the upload.
    std::vector<double> minimo(linha.size() - 1, 0.0);
    auto apos = [&](std::size_t i, double ms) { minimo[i] = ms; };
    std::size_t i = 4;
    apos(i++, 30); // frame 3
    apos(i++, 5);  // A
    apos(i, 5);    // B
    i += 5;
    apos(i, 200); // frame 4
    i += 5;
    apos(i, 200); // frame 5
    for (const char* texto : {"PM,A,0,", "LC,BC,0,"}) {
        for (std::size_t k = 0; texto[k]; ++k)
            apos(++i, 5);
        i += 2; // CR LF follow at once
    }
    apos(i, 30); // the last LF
    i += 5;
    apos(i, 30); // frame 6
    for (std::size_t k = 0; k + 1 < linha.size(); ++k) {
        const double intervalo =
            std::chrono::duration<double, std::milli>(uart.saidos[k + 1].Quando - uart.saidos[k].Quando).count();
        EXPECT_GE(intervalo, minimo[k]) << "after byte " << k << " (" << static_cast<int>(uart.saidos[k].Byte) << ")";
    }
    porta.Fecha();
}

#endif

} // namespace
} // namespace kvr::teste
