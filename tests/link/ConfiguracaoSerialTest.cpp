// Which device the link opens, and what the user is told when it cannot.
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <optional>
#include <gtest/gtest.h>

#include "app/AberturaPorta.h"
#include "serial/ConfiguracaoSerial.h"
#include "serial/PortaSerialDoSistema.h"
#include "support/Arquivos.h"
#include "ui/Mensagens.h"

namespace kvr::teste {
namespace {

using serial::NumeroPortaSerial;

TEST(ConfiguracaoSerial, ThePortNumberSetting)
{
    struct Caso {
        QVariant valor;
        int n;
    } casos[] = {
        {QVariant(), 0},        {QStringLiteral("2"), 2},   {QStringLiteral(""), 0},
        {QStringLiteral("abc"), 0}, {QStringLiteral("3x"), 0}, {QStringLiteral(" 4"), 4},
        {QStringLiteral("0"), 0}, {QVariant(5), 5},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.valor.toString().toStdString());
        EXPECT_EQ(NumeroPortaSerial(caso.valor), caso.n);
    }
}

TEST(ConfiguracaoSerial, PortNumbersMapToDevices)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(serial::DispositivoDaPorta(1), QStringLiteral("COM1"));
    EXPECT_EQ(serial::DispositivoDaPorta(3), QStringLiteral("COM3"));
#else
    EXPECT_EQ(serial::DispositivoDaPorta(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(serial::DispositivoDaPorta(3), QStringLiteral("/dev/ttyS2"));
#endif
}

class SettingsFile : public ::testing::Test {
protected:
    QSettings Settings(const std::string& texto)
    {
        const QString caminho = dir.filePath(QStringLiteral("Lorvane.conf"));
        EscreveArquivo(QFile::encodeName(caminho).toStdString(), texto);
        return QSettings(caminho, QSettings::IniFormat);
    }
    QTemporaryDir dir;
};

TEST_F(SettingsFile, ReadsThePortAndTheOptionalDevice)
{
    const QString com1 = serial::DispositivoDaPorta(1);
    const QString com3 = serial::DispositivoDaPorta(3);
    struct Caso {
        std::string arquivo;
        int portNum;
        QString dispositivo;
        bool definida; // the user named a port (else a lone USB adapter may stand in for the default)
    } casos[] = {
        {"", 1, com1, false},
        {"[General]\nPorta%20Serial=2\n", 3, com3, true},
        {"[General]\nPorta Serial=2\n", 3, com3, true}, // written by hand, with a plain space
        {"[General]\nPorta%20Serial=x\n", 1, com1, true},
        {"[General]\nPorta%20Serial=0\n", 1, com1, true},
        {"[General]\nDispositivo%20Serial=/dev/ttyUSB0\nPorta%20Serial=2\n", 3, QStringLiteral("/dev/ttyUSB0"), true},
        {"[General]\nDispositivo Serial=/dev/pts/7\n", 1, QStringLiteral("/dev/pts/7"), true},
        {"[General]\nDispositivo%20Serial=\n", 1, com1, false},
        {"[Outra]\nPorta%20Serial=2\n", 1, com1, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.arquivo);
        QSettings settings = Settings(caso.arquivo);
        const serial::ConfiguracaoSerial config = serial::LeConfiguracaoSerial(settings);
        EXPECT_EQ(config.PortNum, caso.portNum);
        EXPECT_EQ(config.Dispositivo, caso.dispositivo);
        EXPECT_EQ(config.Definida, caso.definida);
    }
}

TEST(ConfiguracaoSerial, WindowsDevicesAndTheirPortNumbers)
{
    struct Caso {
        const char* dispositivo;
        std::optional<int> n;
    } casos[] = {
        {"COM1", 0}, {"COM3", 2}, {"com12", 11}, {" COM2 ", 1}, {"COM0", std::nullopt}, {"COM", std::nullopt},
        {"COM3x", std::nullopt}, {"/dev/ttyUSB0", std::nullopt}, {"", std::nullopt},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.dispositivo);
        EXPECT_EQ(serial::NumeroDaPortaCom(QString::fromLatin1(caso.dispositivo)), caso.n);
    }
}

// What the chooser stores is what the next start opens.
TEST_F(SettingsFile, AStoredChoiceIsWhatTheNextStartOpens)
{
    struct Caso {
        const char* dispositivo;
        bool comPortaSerial;
        int portNum; // read back
        const char* portaSerial; // as stored, "" for none
    } casos[] = {
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", false, 1, ""},
        {"/dev/ttyUSB0", true, 1, ""}, // no COM name: "Porta Serial" stays as it was
        {"COM4", true, 4, "3"},
        {"COM4", false, 1, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.dispositivo) + (caso.comPortaSerial ? " +Porta Serial" : ""));
        QSettings settings = Settings("");
        EXPECT_TRUE(serial::GravaDispositivoSerial(settings, QString::fromLatin1(caso.dispositivo), caso.comPortaSerial));
        QSettings relida(settings.fileName(), QSettings::IniFormat);
        const serial::ConfiguracaoSerial config = serial::LeConfiguracaoSerial(relida);
        EXPECT_EQ(config.Dispositivo, QString::fromLatin1(caso.dispositivo));
        EXPECT_EQ(config.PortNum, caso.portNum);
        EXPECT_EQ(relida.value(QStringLiteral("Porta Serial")).toString(), QString::fromLatin1(caso.portaSerial));
    }
}

TEST_F(SettingsFile, AnOpenFailureBeepsAndShowsTheProgramsMessage)
{
    ui::Mensagens::ModoRoteiro(true);
    ui::Mensagens::LimpaRoteiro();
    QSettings settings = Settings("[General]\nDispositivo%20Serial=" + dir.filePath("nenhum").toStdString() + "\n");
    const std::unique_ptr<link::PortaSerial> real = serial::NovaPortaSerialDoSistema();
    link::PortaSerial& porta = *real;
    AberturaPorta abertura(porta, nullptr, nullptr);
    EXPECT_FALSE(abertura.Abre(settings));
    EXPECT_FALSE(porta.Aberta());
    ASSERT_EQ(ui::Mensagens::Mostradas().size(), 1u);
    const ui::CaixaMostrada& caixa = ui::Mensagens::Mostradas()[0];
    EXPECT_EQ(caixa.Tipo, ui::TipoCaixa::Tipada);
    EXPECT_EQ(caixa.Icone, QMessageBox::Critical);
    EXPECT_EQ(caixa.Titulo, QStringLiteral("Error"));
    // The program's message, then the device and why it did not open.
    EXPECT_EQ(caixa.Texto, QString::fromUtf8("Erro abrindo porta serial !\r\nVerifique as configurações ou se existe "
                                             "outro aplicatico usando a porta.\r\n\r\nO dispositivo %1 não existe. "
                                             "Verifique se o cabo ou o adaptador está conectado.")
                               .arg(dir.filePath("nenhum")));
    abertura.Fecha(); // closing a port that never opened does nothing
    ui::Mensagens::LimpaRoteiro();
}

} // namespace
} // namespace kvr::teste
