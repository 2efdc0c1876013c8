// What the port chooser and the status bar learn about the ports, on made-up /dev and /sys trees:
// no real device is listed or touched.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "serial/ListaPortas.h"

namespace kvr::teste {
namespace {

#ifdef Q_OS_UNIX

class MadeUpDeviceTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(raiz.isValid());
        for (const char* pasta : {"dev/serial/by-id", "sys/class/tty"})
            ASSERT_TRUE(QDir(raiz.path()).mkpath(QString::fromLatin1(pasta)));
    }
    QString Caminho(const QString& relativo) const { return raiz.filePath(relativo); }
    void Arquivo(const QString& relativo, const QByteArray& conteudo = {})
    {
        QDir(raiz.path()).mkpath(QFileInfo(Caminho(relativo)).path());
        QFile f(Caminho(relativo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    void Liga(const QString& relativo, const QString& alvo)
    {
        QDir(raiz.path()).mkpath(QFileInfo(Caminho(relativo)).path());
        ASSERT_TRUE(QFile::link(alvo, Caminho(relativo))) << relativo.toStdString();
    }
    // A USB device in the fake sysfs, with the tty `tty` at `profundidade` levels below it.
    void DispositivoUsb(const QString& tty, const QString& noUsb, int profundidade, const QByteArray& produto,
                        const QByteArray& fabricante, const QByteArray& serie)
    {
        const QString usb = QStringLiteral("sys/devices/pci0/usb1/") + noUsb;
        Arquivo(usb + QStringLiteral("/idVendor"), "0403\n");
        Arquivo(usb + QStringLiteral("/product"), produto + "\n");
        Arquivo(usb + QStringLiteral("/manufacturer"), fabricante + "\n");
        Arquivo(usb + QStringLiteral("/serial"), serie + "\n");
        QString abaixo = usb + QStringLiteral("/") + noUsb + QStringLiteral(":1.0");
        if (profundidade == 2)
            abaixo += QStringLiteral("/") + tty;
        QDir(raiz.path()).mkpath(abaixo);
        Liga(QStringLiteral("sys/class/tty/") + tty + QStringLiteral("/device"), Caminho(abaixo));
    }
    serial::PortasDoSistema Fonte() const
    {
        return serial::PortasDoSistema(Caminho(QStringLiteral("sys")), Caminho(QStringLiteral("dev/serial/by-id")));
    }

    QTemporaryDir raiz;
};

TEST_F(MadeUpDeviceTree, EachPortGetsTheStableNameThatLeadsToIt)
{
    for (const char* tty : {"ttyUSB0", "ttyACM0", "ttyS0"})
        Arquivo(QStringLiteral("dev/") + QString::fromLatin1(tty));
    Liga(QStringLiteral("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
         Caminho(QStringLiteral("dev/ttyUSB0")));
    // Two names for one device: the first by name is kept.
    Liga(QStringLiteral("dev/serial/by-id/usb-Palm_Handheld_PL1-if02"), Caminho(QStringLiteral("dev/ttyACM0")));
    Liga(QStringLiteral("dev/serial/by-id/usb-Palm_Handheld_PL1-if00"), Caminho(QStringLiteral("dev/ttyACM0")));
    Liga(QStringLiteral("dev/serial/by-id/usb-Gone-if00"), Caminho(QStringLiteral("dev/ttyUSB7"))); // dangling

    std::vector<serial::PortaListada> portas;
    for (const char* tty : {"ttyUSB0", "ttyACM0", "ttyS0"})
        portas.push_back({Caminho(QStringLiteral("dev/") + QString::fromLatin1(tty)), {}, {}, {}, {}});
    serial::JuntaNomesPorId(portas, Caminho(QStringLiteral("dev/serial/by-id")));

    const QString porId = Caminho(QStringLiteral("dev/serial/by-id/"));
    EXPECT_EQ(portas[0].NomePorId, porId + QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
    EXPECT_EQ(portas[1].NomePorId, porId + QStringLiteral("usb-Palm_Handheld_PL1-if00"));
    EXPECT_EQ(portas[2].NomePorId, QString());
    // What the settings keep: the stable name when there is one.
    EXPECT_EQ(portas[0].Escolha(), portas[0].NomePorId);
    EXPECT_EQ(portas[2].Escolha(), portas[2].Dispositivo);
}

TEST_F(MadeUpDeviceTree, TheOpenDeviceIsDescribedFromSysfsWhicheverNameItWasOpenedBy)
{
    Arquivo(QStringLiteral("dev/ttyUSB0"));
    Arquivo(QStringLiteral("dev/ttyACM0"));
    Arquivo(QStringLiteral("dev/ttyS0"));
    Arquivo(QStringLiteral("dev/pts/3"));
    const QString porId = QStringLiteral("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    Liga(porId, Caminho(QStringLiteral("dev/ttyUSB0")));
    // A usb-serial converter sits two levels below its USB device, a cdc-acm tty one level.
    DispositivoUsb(QStringLiteral("ttyUSB0"), QStringLiteral("1-2"), 2, "FT232R USB UART", "FTDI", "A50285BI");
    DispositivoUsb(QStringLiteral("ttyACM0"), QStringLiteral("1-3"), 1, "Palm Handheld", "Palm, Inc.", "PL0001");
    QDir(raiz.path()).mkpath(QStringLiteral("sys/devices/platform/serial8250/tty/ttyS0"));
    Liga(QStringLiteral("sys/class/tty/ttyS0/device"), Caminho(QStringLiteral("sys/devices/platform/serial8250")));

    struct Caso {
        QString aberto;
        const char* descricao;
        const char* fabricante;
        const char* serie;
        QString porId;
        bool usb;
    } casos[] = {
        {Caminho(QStringLiteral("dev/ttyUSB0")), "FT232R USB UART", "FTDI", "A50285BI", Caminho(porId), true},
        {Caminho(porId), "FT232R USB UART", "FTDI", "A50285BI", Caminho(porId), true},
        {Caminho(QStringLiteral("dev/ttyACM0")), "Palm Handheld", "Palm, Inc.", "PL0001", QString(), true},
        {Caminho(QStringLiteral("dev/ttyS0")), "", "", "", QString(), false},
        {Caminho(QStringLiteral("dev/pts/3")), "", "", "", QString(), false}, // no sysfs entry at all
        {Caminho(QStringLiteral("dev/ttyUSB5")), "", "", "", QString(), false}, // not there
    };
    serial::PortasDoSistema fonte = Fonte();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.aberto.toStdString());
        const serial::PortaListada porta = fonte.Descreve(caso.aberto);
        EXPECT_EQ(porta.Dispositivo, caso.aberto);
        EXPECT_EQ(porta.Descricao.toStdString(), caso.descricao);
        EXPECT_EQ(porta.Fabricante.toStdString(), caso.fabricante);
        EXPECT_EQ(porta.NumeroSerie.toStdString(), caso.serie);
        EXPECT_EQ(porta.NomePorId, caso.porId);
        EXPECT_EQ(porta.Usb, caso.usb);
    }
}

// At start-up, with no port set, the program looks for USB adapters in sysfs alone: the board's ports are
// never opened to ask (as listing every port would do).
TEST_F(MadeUpDeviceTree, TheUsbAdaptersAreFoundInSysfsAlone)
{
    const QString porId = QStringLiteral("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    Arquivo(QStringLiteral("dev/ttyUSB0"));
    Liga(porId, Caminho(QStringLiteral("dev/ttyUSB0")));
    DispositivoUsb(QStringLiteral("ttyUSB0"), QStringLiteral("1-2"), 2, "FT232R USB UART", "FTDI", "A50285BI");
    DispositivoUsb(QStringLiteral("ttyACM0"), QStringLiteral("1-3"), 1, "Palm Handheld", "Palm, Inc.", "PL0001");
    for (const char* tty : {"ttyS0", "ttyS1"}) {
        const QString nome = QString::fromLatin1(tty);
        QDir(raiz.path()).mkpath(QStringLiteral("sys/devices/platform/serial8250/tty/") + nome);
        Liga(QStringLiteral("sys/class/tty/") + nome + QStringLiteral("/device"),
             Caminho(QStringLiteral("sys/devices/platform/serial8250")));
    }
    QDir(raiz.path()).mkpath(QStringLiteral("sys/class/tty/tty0")); // a console: no device at all

    serial::PortasDoSistema fonte(Caminho(QStringLiteral("sys")), Caminho(QStringLiteral("dev/serial/by-id")),
                                Caminho(QStringLiteral("dev")));
    const std::vector<serial::PortaListada> usb = fonte.AdaptadoresUsb();
    ASSERT_EQ(usb.size(), 2u);
    EXPECT_EQ(usb[0].Dispositivo, Caminho(QStringLiteral("dev/ttyACM0")));
    EXPECT_EQ(usb[0].Descricao, QStringLiteral("Palm Handheld"));
    EXPECT_EQ(usb[0].NomePorId, QString());
    EXPECT_EQ(usb[0].Escolha(), usb[0].Dispositivo);
    EXPECT_EQ(usb[1].Dispositivo, Caminho(QStringLiteral("dev/ttyUSB0")));
    EXPECT_EQ(usb[1].Fabricante, QStringLiteral("FTDI"));
    EXPECT_EQ(usb[1].Escolha(), Caminho(porId));
    for (const serial::PortaListada& porta : usb)
        EXPECT_TRUE(porta.Usb);

    // A tree with no USB device gives none.
    QTemporaryDir vazio;
    ASSERT_TRUE(QDir(vazio.path()).mkpath(QStringLiteral("class/tty/ttyS0")));
    EXPECT_TRUE(serial::PortasDoSistema(vazio.path(), vazio.filePath(QStringLiteral("nada"))).AdaptadoresUsb().empty());
}

#endif

// Only Linux has stable names (/dev/serial/by-id/): the chooser shows that column there alone.
TEST(MachinePorts, StableNamesOnlyWhereThePlatformHasThem)
{
#ifdef Q_OS_WIN
    EXPECT_FALSE(serial::PortasDoSistema().TemNomesEstaveis());
#else
    EXPECT_TRUE(serial::PortasDoSistema().TemNomesEstaveis());
#endif
}

// Windows' device manager as the chooser shows it: each COM port by its friendly name, the maker, the
// serial number of a USB device and its bus; a port the device manager does not know stays bare.
TEST(WindowsDeviceManager, EachComPortGetsItsFriendlyName)
{
    std::vector<serial::PortaListada> portas(5);
    const char* nomes[] = {"COM1", "COM3", "COM4", "COM7", "COM9"};
    for (std::size_t i = 0; i < portas.size(); ++i)
        portas[i].Dispositivo = QString::fromLatin1(nomes[i]);
    const std::vector<serial::DispositivoDoGerenciador> gerenciador = {
        {QStringLiteral("COM1"), QStringLiteral("Communications Port (COM1)"), QStringLiteral("Communications Port"),
         QStringLiteral("(Standard port types)"), QStringLiteral("ACPI\\PNP0501\\1")},
        {QStringLiteral("com3"), QStringLiteral("USB Serial Port (COM3)"), QStringLiteral("USB Serial Port"),
         QStringLiteral("FTDI"), QStringLiteral("FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000")},
        {QStringLiteral("COM4"), QStringLiteral("Palm Handheld (COM40)"), QString(), QStringLiteral("Palm, Inc."),
         QStringLiteral("USB\\VID_0830&PID_0060\\PL0001")},
        {QStringLiteral("COM7"), QString(), QStringLiteral("Prolific USB-to-Serial Comm Port"),
         QStringLiteral("Prolific"), QStringLiteral("USB\\VID_067B&PID_2303\\5&2C1B3A&0&2")},
    };
    serial::DescrevePeloGerenciador(portas, gerenciador);
    const struct {
        const char* descricao;
        const char* fabricante;
        const char* serie;
        bool usb;
    } esperado[] = {
        {"Communications Port (COM1)", "(Standard port types)", "", false},
        {"USB Serial Port (COM3)", "FTDI", "", true},            // the port's name in any letter case
        {"Palm Handheld (COM40)", "Palm, Inc.", "PL0001", true},
        {"Prolific USB-to-Serial Comm Port", "Prolific", "", true}, // no friendly name; a made-up serial part
        {"", "", "", false},
    };
    for (std::size_t i = 0; i < portas.size(); ++i) {
        SCOPED_TRACE(nomes[i]);
        EXPECT_EQ(portas[i].Descricao.toStdString(), esperado[i].descricao);
        EXPECT_EQ(portas[i].Fabricante.toStdString(), esperado[i].fabricante);
        EXPECT_EQ(portas[i].NumeroSerie.toStdString(), esperado[i].serie);
        EXPECT_EQ(portas[i].Usb, esperado[i].usb);
        EXPECT_EQ(portas[i].NomePorId, QString());
    }
}

} // namespace
} // namespace kvr::teste
