// Opening the port from the settings, reopening it on the user's choice, losing it, and the trace.
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "link/AberturaPorta.h"
#include "link/ConfiguracaoSerial.h"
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
    link::AberturaPorta abertura{porta, &janela, &fonte};
};

TEST_F(PortOpening, TheOpenDeviceIsDescribedAndAFailureKeptWithItsReason)
{
    Settings().setValue(QStringLiteral("Dispositivo Serial"), QStringLiteral("/dev/ttyUSB0"));
    int mudancas = 0;
    QObject::connect(&abertura, &link::AberturaPorta::SituacaoMudou, [&] { ++mudancas; });
    ASSERT_TRUE(abertura.Abre(Settings()));
    EXPECT_TRUE(abertura.Situacao().Aberta);
    EXPECT_EQ(abertura.Situacao().Dispositivo, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(abertura.Situacao().Detalhes.Descricao, QStringLiteral("FT232R USB UART"));
    EXPECT_FALSE(abertura.Situacao().Falha);
    EXPECT_EQ(mudancas, 1);
    EXPECT_TRUE(Textos().isEmpty());

    abertura.Fecha();
    EXPECT_FALSE(abertura.Situacao().Aberta);
    porta.falha = link::FalhaAbertura{link::MotivoFalha::Permissao, {}, QStringLiteral("Permission denied"), {}};
    EXPECT_FALSE(abertura.Abre(Settings()));
    ASSERT_TRUE(abertura.Situacao().Falha);
    EXPECT_EQ(abertura.Situacao().Falha->Motivo, link::MotivoFalha::Permissao);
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
    EXPECT_TRUE(abertura.Troca(escolhido, Settings()));
    EXPECT_EQ(porta.aberturas, 2);
    EXPECT_EQ(porta.Dispositivo(), escolhido);
    EXPECT_EQ(Gravado(), escolhido);
    EXPECT_EQ(abertura.Situacao().Detalhes.Descricao, QStringLiteral("FT232R USB UART"));

    EXPECT_TRUE(abertura.Troca(escolhido, Settings()));
    EXPECT_EQ(porta.aberturas, 2);

    // A choice that fails to open is kept (the user may plug the adapter in and choose it again).
    porta.falha = link::FalhaAbertura{link::MotivoFalha::Ausente, {}, {}, {}};
    EXPECT_FALSE(abertura.Troca(QStringLiteral("/dev/ttyUSB3"), Settings()));
    EXPECT_FALSE(porta.Aberta());
    EXPECT_EQ(Gravado(), QStringLiteral("/dev/ttyUSB3"));
    porta.falha.reset();
    EXPECT_TRUE(abertura.Troca(QStringLiteral("/dev/ttyUSB3"), Settings()));
    EXPECT_TRUE(porta.Aberta());
    EXPECT_EQ(Textos().size(), 1);
}

TEST_F(PortOpening, ASettingThatCannotBeWrittenIsToldAndTheChoiceStillOpens)
{
    // A folder where the file should be: not writable, whoever runs the test.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Lorvane.conf")));
    EXPECT_TRUE(abertura.Troca(QStringLiteral("/dev/ttyUSB0"), Settings()));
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
        ASSERT_TRUE(vez == 0 ? abertura.Abre(Settings()) : abertura.Troca(QStringLiteral("/dev/ttyUSB0"), Settings()));
        porta.aberta = false;
        emit porta.PortaPerdida(QStringLiteral("Input/output error"));
        ASSERT_EQ(Textos().size(), 1);
        EXPECT_TRUE(Textos()[0].startsWith(QString::fromUtf8("Conexão com a porta serial perdida !")));
        ASSERT_TRUE(abertura.Situacao().Falha);
        EXPECT_EQ(abertura.Situacao().Falha->Motivo, link::MotivoFalha::Perdida);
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
        porta.falha = link::FalhaAbertura{link::MotivoFalha::Ausente, {}, QStringLiteral("No such file"), {}};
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
