// Opening the port from the settings, reopening it on the user's choice, losing it, and the trace.
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/AberturaPorta.h"
#include "serial/ConfiguracaoSerial.h"
#include "support/PortasFalsas.h"
#include "ui/Mensagens.h"

namespace kvr::teste {
namespace {

class PortOpening : public ::testing::Test {
protected:
    PortOpening() : porta(relogio)
    {
        porta.aberta = false;
        fonte.portas = PortasTipicas();
        ui::Mensagens::ModoRoteiro(true);
        ui::Mensagens::LimpaRoteiro();
    }
    ~PortOpening() override { ui::Mensagens::LimpaRoteiro(); }

    QSettings& Settings()
    {
        if (!settings)
            settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("Lorvane.conf")), QSettings::IniFormat);
        return *settings;
    }
    QString Gravado()
    {
        QSettings relida(dir.filePath(QStringLiteral("Lorvane.conf")), QSettings::IniFormat);
        return relida.value(QStringLiteral("Dispositivo Serial")).toString();
    }
    QStringList Textos()
    {
        QStringList textos;
        for (const ui::CaixaMostrada& caixa : ui::Mensagens::Mostradas())
            textos << caixa.Texto;
        return textos;
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    RelogioFalso relogio;
    PortaFalsaComMotivo porta;
    FontePortasFalsa fonte;
    QWidget janela;
    AberturaPorta abertura{porta, &janela, &fonte};
};

TEST_F(PortOpening, TheOpenDeviceIsDescribedAndAFailureKeptWithItsReason)
{
    Settings().setValue(QStringLiteral("Dispositivo Serial"), QStringLiteral("/dev/ttyUSB0"));
    int mudancas = 0;
    QObject::connect(&abertura, &AberturaPorta::SituacaoMudou, [&] { ++mudancas; });
    ASSERT_TRUE(abertura.Abre(Settings()));
    EXPECT_TRUE(abertura.Situacao().Aberta);
    EXPECT_EQ(abertura.Situacao().Dispositivo, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(abertura.Situacao().Detalhes.Descricao, QStringLiteral("FT232R USB UART"));
    EXPECT_FALSE(abertura.Situacao().Falha);
    EXPECT_EQ(mudancas, 1);
    EXPECT_TRUE(Textos().isEmpty());

    abertura.Fecha();
    EXPECT_FALSE(abertura.Situacao().Aberta);
    porta.falha = serial::FalhaAbertura{serial::MotivoFalha::Permissao, {}, QStringLiteral("Permission denied"), {}};
    EXPECT_FALSE(abertura.Abre(Settings()));
    ASSERT_TRUE(abertura.Situacao().Falha);
    EXPECT_EQ(abertura.Situacao().Falha->Motivo, serial::MotivoFalha::Permissao);
    EXPECT_EQ(abertura.Situacao().Falha->Dispositivo, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(abertura.Situacao().Detalhes.Descricao, QString());
    EXPECT_EQ(mudancas, 3);
    ASSERT_EQ(Textos().size(), 1);
    EXPECT_TRUE(Textos()[0].startsWith(QString::fromUtf8("Erro abrindo porta serial !\r\n")));
    EXPECT_TRUE(Textos()[0].endsWith(QString::fromUtf8("\r\n\r\nSem permissão para abrir /dev/ttyUSB0. Acrescente o "
                                                       "usuário ao grupo dialout (sudo adduser $USER dialout) e entre "
                                                       "de novo na sessão.")));
}

TEST_F(PortOpening, AChoiceIsStoredAndOpenedAtOnceAndTheSameOpenDeviceIsLeftAlone)
{
    Settings().setValue(QStringLiteral("Dispositivo Serial"), QStringLiteral("/dev/ttyS0"));
    ASSERT_TRUE(abertura.Abre(Settings()));
    ASSERT_EQ(porta.aberturas, 1);

    const QString escolhido = PortasTipicas()[2].NomePorId;
    EXPECT_FALSE(abertura.Troca(escolhido, Settings()));
    EXPECT_EQ(porta.aberturas, 2);
    EXPECT_EQ(porta.Dispositivo(), escolhido);
    EXPECT_EQ(Gravado(), escolhido);
    EXPECT_EQ(abertura.Situacao().Detalhes.Descricao, QStringLiteral("FT232R USB UART"));

    EXPECT_FALSE(abertura.Troca(escolhido, Settings()));
    EXPECT_EQ(porta.aberturas, 2);
    EXPECT_TRUE(Textos().isEmpty()) << Textos().join('|').toStdString();
}

// A choice that does not open must not cost the user the port that works, nor the next start.
TEST_F(PortOpening, AChoiceThatFailsLeavesTheWorkingPortAndTheSettingAsTheyWere)
{
    const QString usb0 = QStringLiteral("/dev/ttyUSB0");
    const QString usb9 = QStringLiteral("/dev/ttyUSB9");
    const serial::FalhaAbertura ausente{serial::MotivoFalha::Ausente, {}, {}, {}};
    const serial::FalhaAbertura ocupada{serial::MotivoFalha::Ocupada, {}, {}, {QStringLiteral("minicom (PID 77)")}};
    struct Caso {
        const char* descricao;
        bool abertaAntes;       // the set port opened at start
        bool outroTomaAAntiga;  // another program takes the old port in the instant it is free
        bool abertaDepois;
    } casos[] = {
        {"a working port", true, false, true},
        {"no port open", false, false, false},
        {"the old port taken meanwhile", true, true, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        ui::Mensagens::LimpaRoteiro();
        porta.falhaPorDispositivo.clear();
        abertura.Fecha();
        QSettings(dir.filePath(QStringLiteral("Lorvane.conf")), QSettings::IniFormat).clear();
        settings.reset();
        Settings().setValue(QStringLiteral("Dispositivo Serial"), usb0);
        Settings().sync();
        if (!caso.abertaAntes)
            porta.falhaPorDispositivo[usb0] = ausente;
        EXPECT_EQ(abertura.Abre(Settings()), caso.abertaAntes);
        ui::Mensagens::LimpaRoteiro();
        if (caso.outroTomaAAntiga)
            porta.falhaPorDispositivo[usb0] = ocupada;
        int mudancas = 0;
        const QMetaObject::Connection conta =
            QObject::connect(&abertura, &AberturaPorta::SituacaoMudou, [&] { ++mudancas; });

        porta.falhaPorDispositivo[usb9] = ausente;
        const std::optional<serial::FalhaAbertura> falha = abertura.Troca(usb9, Settings());
        QObject::disconnect(conta);

        ASSERT_TRUE(falha);
        EXPECT_EQ(falha->Motivo, serial::MotivoFalha::Ausente);
        EXPECT_EQ(falha->Dispositivo, usb9);
        EXPECT_EQ(Gravado(), usb0);
        EXPECT_EQ(porta.Aberta(), caso.abertaDepois);
        EXPECT_EQ(abertura.Situacao().Aberta, caso.abertaDepois);
        EXPECT_EQ(abertura.Situacao().Dispositivo, usb0);
        if (caso.abertaDepois) {
            EXPECT_EQ(porta.Dispositivo(), usb0);
            EXPECT_EQ(abertura.Situacao().Detalhes.Descricao, QStringLiteral("FT232R USB UART"));
            EXPECT_FALSE(abertura.Situacao().Falha);
            EXPECT_EQ(mudancas, 0);
        } else {
            // What the bar shows is why the set port is not open, never the failed choice.
            ASSERT_TRUE(abertura.Situacao().Falha);
            EXPECT_EQ(abertura.Situacao().Falha->Dispositivo, usb0);
            EXPECT_EQ(abertura.Situacao().Falha->Motivo,
                      caso.outroTomaAAntiga ? serial::MotivoFalha::Ocupada : serial::MotivoFalha::Ausente);
        }
        // The chooser says why; no box on top of it.
        EXPECT_TRUE(Textos().isEmpty()) << Textos().join('|').toStdString();

        // The same choice, once it opens, is opened and kept.
        porta.falhaPorDispositivo.clear();
        EXPECT_FALSE(abertura.Troca(usb9, Settings()));
        EXPECT_TRUE(porta.Aberta());
        EXPECT_EQ(porta.Dispositivo(), usb9);
        EXPECT_EQ(Gravado(), usb9);
        EXPECT_EQ(abertura.Situacao().Dispositivo, usb9);
        EXPECT_FALSE(abertura.Situacao().Falha);
    }
}

// The default port is missing from most PCs today: with nothing set, a lone USB adapter is the port.
TEST_F(PortOpening, WithNoPortSetTheOneUsbAdapterPresentIsOpened)
{
    const std::vector<serial::PortaListada> tipicas = PortasTipicas(); // ttyACM0 and ttyUSB0 are USB
    const serial::PortaListada& usb0 = tipicas[2];
    const QString padrao = serial::DispositivoDaPorta(1);
    struct Caso {
        const char* descricao;
        const char* conf; // the settings file
        std::vector<serial::PortaListada> portas;
        QString aberta;
        bool automatica;
    } casos[] = {
        {"one adapter and the board's port", "", {tipicas[1], usb0}, usb0.NomePorId, true},
        {"two adapters", "", tipicas, padrao, false},
        {"none", "", {tipicas[1]}, padrao, false},
        {"an empty device line", "[General]\nDispositivo%20Serial=\n", {usb0}, usb0.NomePorId, true},
        {"a port number set", "[General]\nPorta%20Serial=1\n", {usb0}, serial::DispositivoDaPorta(2), false},
        {"a device set", "[General]\nDispositivo%20Serial=/dev/pts/4\n", {usb0}, QStringLiteral("/dev/pts/4"),
         false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        ui::Mensagens::LimpaRoteiro();
        abertura.Fecha();
        settings.reset();
        QFile arquivo(dir.filePath(QStringLiteral("Lorvane.conf")));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(caso.conf);
        arquivo.close();
        const QByteArray antes = caso.conf;
        fonte.portas = caso.portas;

        EXPECT_TRUE(abertura.Abre(Settings()));
        EXPECT_EQ(porta.Dispositivo(), caso.aberta);
        EXPECT_EQ(abertura.Situacao().Dispositivo, caso.aberta);
        EXPECT_EQ(abertura.Situacao().Automatica, caso.automatica);
        EXPECT_TRUE(Textos().isEmpty()) << Textos().join('|').toStdString();
        // Nothing is written: the next start looks again, and the user's choice is still to be made.
        settings.reset();
        QFile relido(dir.filePath(QStringLiteral("Lorvane.conf")));
        ASSERT_TRUE(relido.open(QIODevice::ReadOnly));
        EXPECT_EQ(relido.readAll(), antes);
    }

    // The lone adapter that does not open is told as any port is, with its own reason.
    abertura.Fecha();
    QFile::remove(dir.filePath(QStringLiteral("Lorvane.conf")));
    settings.reset();
    fonte.portas = {usb0};
    porta.falha = serial::FalhaAbertura{serial::MotivoFalha::Permissao, {}, QStringLiteral("Permission denied"), {}};
    EXPECT_FALSE(abertura.Abre(Settings()));
    ASSERT_EQ(Textos().size(), 1);
    EXPECT_TRUE(Textos()[0].endsWith(QString::fromUtf8("Sem permissão para abrir %1. Acrescente o usuário ao grupo "
                                                       "dialout (sudo adduser $USER dialout) e entre de novo na "
                                                       "sessão.")
                                         .arg(usb0.NomePorId)))
        << Textos()[0].toStdString();
    EXPECT_TRUE(abertura.Situacao().Automatica);
}

TEST_F(PortOpening, ASettingThatCannotBeWrittenIsToldAndTheChoiceStillOpens)
{
    // A folder where the file should be: not writable, whoever runs the test.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Lorvane.conf")));
    EXPECT_FALSE(abertura.Troca(QStringLiteral("/dev/ttyUSB0"), Settings()));
    EXPECT_TRUE(porta.Aberta());
    EXPECT_EQ(porta.Dispositivo(), QStringLiteral("/dev/ttyUSB0"));
    ASSERT_EQ(Textos().size(), 1);
    EXPECT_TRUE(Textos()[0].startsWith(QString::fromUtf8("Não foi possível gravar a escolha em ")));
}

TEST_F(PortOpening, ALostPortIsToldOnceEachTimeAlsoAfterAReopen)
{
    Settings().setValue(QStringLiteral("Dispositivo Serial"), QStringLiteral("/dev/ttyUSB0"));
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        ui::Mensagens::LimpaRoteiro();
        ASSERT_TRUE(vez == 0 ? abertura.Abre(Settings()) : !abertura.Troca(QStringLiteral("/dev/ttyUSB0"), Settings()));
        porta.aberta = false;
        emit porta.PortaPerdida(QStringLiteral("Input/output error"));
        ASSERT_EQ(Textos().size(), 1);
        EXPECT_TRUE(Textos()[0].startsWith(QString::fromUtf8("Conexão com a porta serial perdida !")));
        ASSERT_TRUE(abertura.Situacao().Falha);
        EXPECT_EQ(abertura.Situacao().Falha->Motivo, serial::MotivoFalha::Perdida);
        EXPECT_EQ(abertura.Situacao().Falha->TextoSistema, QStringLiteral("Input/output error"));
        EXPECT_FALSE(abertura.Situacao().Aberta);
    }
}

// The trace is silent unless switched on; switched on, it tells the port's life.
TEST_F(PortOpening, ThePortsLifeGoesToTheLinkTraceOnlyWhenSwitchedOn)
{
    static QStringList linhas;
    linhas.clear();
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& contexto, const QString& mensagem) {
            if (QByteArray(contexto.category) == "kvr.link")
                linhas << mensagem;
        });
    Settings().setValue(QStringLiteral("Dispositivo Serial"), QStringLiteral("/dev/ttyUSB0"));
    const auto vida = [&] {
        abertura.Abre(Settings());
        abertura.Fecha();
        porta.falha = serial::FalhaAbertura{serial::MotivoFalha::Ausente, {}, QStringLiteral("No such file"), {}};
        abertura.Abre(Settings());
        porta.falha.reset();
    };
    vida();
    EXPECT_EQ(linhas, QStringList());

    QLoggingCategory::setFilterRules(QStringLiteral("kvr.link.debug=true"));
    vida();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(anterior);
    ASSERT_EQ(linhas.size(), 3) << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("porta aberta: /dev/ttyUSB0"))) << linhas[0].toStdString();
    EXPECT_EQ(linhas[1], QStringLiteral("porta fechada: /dev/ttyUSB0"));
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("falha ao abrir /dev/ttyUSB0"))) << linhas[2].toStdString();
    EXPECT_TRUE(linhas[2].contains(QStringLiteral("No such file"))) << linhas[2].toStdString();
}

} // namespace
} // namespace kvr::teste
