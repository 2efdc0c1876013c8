// The QSerialPort adapter alone, on a pseudo-terminal pair.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <QSettings>
#include <QTemporaryDir>

#include "link/AberturaPorta.h"
#include "link/ErroLink.h"
#include "link/PortaSerialQt.h"
#include "ui/Mensagens.h"

namespace kvr::teste {
namespace {

#ifdef Q_OS_UNIX

class Pty : public ::testing::Test {
protected:
    void SetUp() override
    {
        mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(mestre, 0);
        ASSERT_EQ(::grantpt(mestre), 0);
        ASSERT_EQ(::unlockpt(mestre), 0);
        escravo = QString::fromLocal8Bit(::ptsname(mestre));
    }
    void TearDown() override
    {
        if (mestre >= 0)
            ::close(mestre);
    }
    // Runs the event loop until `pronto` holds or two seconds pass.
    template <class F>
    static bool Espera(F pronto)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (!pronto() && relogio.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return pronto();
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
    link::PortaSerialQt porta;
    ASSERT_NO_THROW(porta.Abre(escravo)); // DTR cannot be raised on a pty: that alone is no failure
    EXPECT_TRUE(porta.Aberta());
    EXPECT_EQ(porta.EspacoLivreSaida(), 2048);

    const std::uint8_t quadro[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(porta.EscreveBloco(quadro, 5), 5);
    EXPECT_TRUE(porta.EscreveByte(0x0D));
    EXPECT_EQ(LeMestre(6), std::string("\xFF\xFF\xFF\xFF\x00\x0D", 6));

    int avisos = 0;
    QObject::connect(&porta, &link::PortaSerialQt::BytesRecebidos, [&] { ++avisos; });
    const std::string vindo("\xFF\xFF\xFF\xFF\x02" "AB\x00\x1A", 9);
    ASSERT_EQ(::write(mestre, vindo.data(), vindo.size()), static_cast<ssize_t>(vindo.size()));
    ASSERT_TRUE(Espera([&] { return porta.BytesEsperando() >= 9; }));
    EXPECT_GE(avisos, 1);
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(porta.Le(buffer, 16), 9); // every byte value passes unchanged
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 9), vindo);
    EXPECT_EQ(porta.BytesEsperando(), 0);
    EXPECT_EQ(porta.Le(buffer, 16), 0); // nothing waits: no waiting either
}

TEST_F(Pty, TheSecondOpenOfTheSameDeviceIsRefused)
{
    link::PortaSerialQt primeira, segunda;
    ASSERT_NO_THROW(primeira.Abre(escravo));
    EXPECT_THROW(segunda.Abre(escravo), link::ErroLink);
    EXPECT_FALSE(segunda.Aberta());
}

TEST_F(Pty, ThePeerHangingUpIsReportedOnceAndClosesThePort)
{
    link::PortaSerialQt porta;
    ASSERT_NO_THROW(porta.Abre(escravo));
    auto* serial = porta.findChild<QSerialPort*>();
    ASSERT_NE(serial, nullptr);
    int errosDeLeitura = 0, perdas = 0;
    QObject::connect(serial, &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError)
            ++errosDeLeitura;
    });
    QObject::connect(&porta, &link::PortaSerialQt::PortaPerdida, [&] { ++perdas; });

    ::close(mestre);
    mestre = -1;
    ASSERT_TRUE(Espera([&] { return perdas > 0; }));
    EXPECT_FALSE(porta.Aberta());

    // Left alone for a while, the event loop no longer hears from the port.
    const int errosAntes = errosDeLeitura;
    QEventLoop laco;
    QTimer::singleShot(300, &laco, &QEventLoop::quit);
    laco.exec();
    EXPECT_EQ(perdas, 1);
    EXPECT_EQ(errosDeLeitura, errosAntes);
    EXPECT_LE(errosDeLeitura, 3);

    // Writes now fail at once with the write error.
    const std::uint8_t byte = 0;
    EXPECT_THROW(porta.EscreveBloco(&byte, 1), link::ErroLink);
    EXPECT_EQ(porta.EspacoLivreSaida(), 0);
}

TEST_F(Pty, OpenedFromTheSettingsALostPortIsToldToTheUserOnce)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("Lorvane.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Dispositivo Serial"), escravo);
    ui::Mensagens::ModoRoteiro(true);
    ui::Mensagens::LimpaRoteiro();
    QWidget janela;
    link::PortaSerialQt porta;
    ASSERT_TRUE(link::AbrePortaSerial(porta, &janela, settings));
    EXPECT_EQ(porta.Dispositivo(), escravo);
    EXPECT_TRUE(ui::Mensagens::Mostradas().empty());

    ::close(mestre);
    mestre = -1;
    ASSERT_TRUE(Espera([&] { return !ui::Mensagens::Mostradas().empty(); }));
    QEventLoop laco;
    QTimer::singleShot(200, &laco, &QEventLoop::quit);
    laco.exec();
    ASSERT_EQ(ui::Mensagens::Mostradas().size(), 1u);
    EXPECT_EQ(ui::Mensagens::Mostradas()[0].Tipo, ui::TipoCaixa::Tipada);
    EXPECT_EQ(ui::Mensagens::Mostradas()[0].Icone, QMessageBox::Critical);
    EXPECT_FALSE(porta.Aberta());
    link::FechaPortaSerial(porta);
    ui::Mensagens::LimpaRoteiro();
}

#endif

} // namespace
} // namespace kvr::teste
