// The serial port as the user sees it: the status bar, the port chooser, reopening on another device,
// the refusals while a communication runs or without a port, and how each transfer ended.
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTreeWidget>
#include <optional>

#include "app/BarraSituacao.h"
#include "app/uEscolhaPorta.h"
#include "serial/ConfiguracaoSerial.h"
#include "support/JanelaTeste.h"
#include "support/PortasFalsas.h"
#include "support/Pty.h"

#ifdef Q_OS_UNIX
#include <unistd.h>

#include "serial/PortaSerialQt.h"
#endif

namespace kvr::teste {
namespace {

using serial::FalhaAbertura;
using serial::MotivoFalha;

const char* const ErroAbrindo =
    "Erro abrindo porta serial !\r\nVerifique as configurações ou se existe outro aplicatico usando a porta.";
const char* const EmAndamento = "Aguarde o fim da comunicação com o Palm em andamento.";

#ifdef Q_OS_UNIX
// A pseudo-terminal: the window opens the slave, the test plays the handheld on the master. Without
// one the constructor throws, and the test fails saying why.
struct Pty {
    Pty() : Pty(AbrePty()) {}
    explicit Pty(const ParPty& par) : mestre(par.Mestre), escravo(par.Escravo) {}
    ~Pty() { ::close(mestre); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    void Escreve(const std::string& bytes) const
    {
        ASSERT_EQ(::write(mestre, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // What the desktop wrote, waiting up to a second for `quantos` bytes.
    std::string Le(std::size_t quantos) const
    {
        std::string lido;
        EsperaAte(
            [&] {
                char buffer[64];
                for (ssize_t n; (n = ::read(mestre, buffer, sizeof buffer)) > 0;)
                    lido.append(buffer, std::size_t(n));
                return lido.size() >= quantos;
            },
            1s);
        return lido;
    }
    const int mestre;
    const QString escravo;
};
#endif

class PortInTheWindow : public JanelaTeste {
protected:
    void SetUp() override
    {
        JanelaTeste::SetUp(); // the shared test port's settings first
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(config_.isValid());
        for (QSettings::Format formato : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(formato, QSettings::UserScope, config_.path());
        Configura(QStringLiteral("/dev/ttyUSB0"));
        porta.aberta = false;
        fonte.portas = PortasTipicas();
    }
    void TearDown() override
    {
        JanelaTeste::TearDown();
        VoltaAPortaDeTeste();
    }

    // The settings name `dispositivo`, as a user's Lorvane.conf (on Windows, the registry) does.
    void Configura(const QString& dispositivo)
    {
        const std::unique_ptr<QSettings> settings = serial::SettingsDoUsuario();
        settings->clear();
        settings->setValue(QStringLiteral("Dispositivo Serial"), dispositivo);
    }
    void SemConfiguracao() { serial::SettingsDoUsuario()->clear(); }
    QString Configurado() const
    {
        return serial::SettingsDoUsuario()->value(QStringLiteral("Dispositivo Serial")).toString();
    }

public:
    const link::EstadoLink& Estado() { return Janela().Ligacao().Estado(); }
    // Cancelar on the progress dialog, as the user presses it.
    void CancelaComunicacao()
    {
        for (QWidget* janela : QApplication::topLevelWidgets()) {
            if (!janela->isVisible() || janela->windowTitle() != QString::fromUtf8("Comunicação"))
                continue;
            for (QPushButton* botao : janela->findChildren<QPushButton*>())
                if (botao->text() == QStringLiteral("Cancelar"))
                    QTest::mouseClick(botao, Qt::LeftButton);
        }
    }

protected:
    DependenciasJanela Falsas() { return {&porta, &relogio, &fonte}; }
    DependenciasJanela PortaReal() { return {nullptr, nullptr, &fonte}; }

    QPushButton* BotaoPorta() { return Controle<QPushButton>("BotaoPorta"); }
    QString TextoBotao() { return BotaoPorta()->text(); }
    QString Situacao() { return Controle<QLabel>("LbSituacao")->text(); }
    link::PortaSerial& PortaDaJanela() { return Janela().Ligacao().Porta(); }

    // Clicks the port button; `acao` runs while the chooser is on screen.
    void NoEscolhedor(const std::function<void(TfEscolhaPorta&)>& acao)
    {
        bool visto = false;
        ComDialogo([&] { Clica(BotaoPorta()); },
                   [&](QWidget* dialogo) {
                       auto* escolha = qobject_cast<TfEscolhaPorta*>(dialogo);
                       ASSERT_NE(escolha, nullptr) << dialogo->objectName().toStdString();
                       visto = true;
                       acao(*escolha);
                   });
        EXPECT_TRUE(visto);
    }
    static void ClicaLinha(TfEscolhaPorta& escolha, int linha)
    {
        QTreeWidget* lista = escolha.ListaPortas;
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          lista->visualItemRect(lista->topLevelItem(linha)).center());
    }
    static void Abrir(TfEscolhaPorta& escolha)
    {
        QTest::mouseClick(escolha.findChild<QPushButton*>(QStringLiteral("BotaoAbrir")), Qt::LeftButton);
    }

    RelogioFalso relogio;
    PortaFalsaComMotivo porta{relogio};
    FontePortasFalsa fonte;

private:
    QTemporaryDir config_;
};

TEST_F(PortInTheWindow, TheStatusBarGrowsTheWindowWithoutMovingThePanels)
{
    Abre(Falsas());
    ASSERT_NE(Janela().statusBar(), nullptr);
    EXPECT_TRUE(Janela().statusBar()->isVisible());
    EXPECT_EQ(Janela().centralWidget()->height(), 309);
    const QRect painel = Controle<QWidget>("Panel1")->geometry();
    EXPECT_EQ(painel.topLeft(), QPoint(4, 52));
    EXPECT_EQ(painel.height(), 252);
    EXPECT_EQ(Janela().height(), Janela().menuBar()->height() + 309 + Janela().statusBar()->height());
    // Nothing in the bar widens the window past the panels' width.
    EXPECT_LE(Janela().minimumSizeHint().width(), painel.width() + 8);
}

// The outcome of the last transfer has a line of its own, the copies' button beside the port above it:
// at the window's size a restore's whole outcome shows.
TEST_F(PortInTheWindow, TheOutcomeHasTheWholeLine)
{
    Abre(Falsas());
    auto* situacao = Controle<QLabel>("LbSituacao");
    auto* copias = Controle<QWidget>("BotaoCopias");
    const QString texto = QString::fromUtf8("Dicionário AGUA_E_ESGOTO restaurado da cópia de 14/12/2026 21:00:34 "
                                            "(21:05:10)");
    situacao->setText(texto);
    QApplication::processEvents();
    const QRect linha = situacao->geometry();
    EXPECT_LE(copias->geometry().bottom(), linha.top()) << "the copies' button stands on the outcome's line";
    EXPECT_LE(BotaoPorta()->geometry().bottom(), linha.top());
    EXPECT_GE(linha.width(), Janela().statusBar()->contentsRect().width() - 12);
#ifndef Q_OS_WIN // measured in the Linux fonts, as the other status-bar tests
    EXPECT_GE(situacao->contentsRect().width(), situacao->fontMetrics().horizontalAdvance(texto)) << "cut";
#endif
    // The two buttons share the first line, whole, and within the window.
    EXPECT_EQ(copias->geometry().top(), BotaoPorta()->geometry().top());
    EXPECT_LT(BotaoPorta()->geometry().right(), copias->geometry().left());
    EXPECT_LE(copias->mapTo(&Janela(), QPoint(copias->width(), 0)).x(), Janela().width());
}

// The port and the copies are buttons as the platform draws its flat ones: their look changes under
// the mouse and back when it leaves.
TEST_F(PortInTheWindow, TheBarsButtonsChangeUnderTheMouse)
{
    Abre(Falsas());
    for (const char* nome : {"BotaoPorta", "BotaoCopias"}) {
        SCOPED_TRACE(nome);
        auto* botao = Controle<QPushButton>(nome);
        Lista()->setFocus(); // no focus mark on the button
        QTest::mouseMove(Lista());
        ASSERT_FALSE(botao->underMouse());
        const QImage fora = botao->grab().toImage();
        QTest::mouseMove(botao);
        ASSERT_TRUE(botao->underMouse());
        EXPECT_NE(botao->grab().toImage(), fora);
        QTest::mouseMove(Lista());
        EXPECT_EQ(botao->grab().toImage(), fora);
        // Its words show whole.
        EXPECT_GE(botao->width(), botao->fontMetrics().horizontalAdvance(botao->text()));
    }
}

TEST_F(PortInTheWindow, TheBarShowsTheOpenPortOrWhyNoneOpened)
{
    struct Caso {
        const char* descricao;
        QString configurado;
        std::optional<FalhaAbertura> falha;
        const char* botao;
        const char* motivo; // what the error box adds after "Erro abrindo porta serial !..."; null: no box
    } casos[] = {
        {"USB adapter", QStringLiteral("/dev/ttyUSB0"), std::nullopt, "Porta: /dev/ttyUSB0 (FT232R USB UART)",
         nullptr},
        {"port without a description", QStringLiteral("/dev/ttyS0"), std::nullopt, "Porta: /dev/ttyS0", nullptr},
        {"missing", QStringLiteral("/dev/ttyUSB0"), FalhaAbertura{MotivoFalha::Ausente, {}, {}, {}},
         "Nenhuma porta aberta (/dev/ttyUSB0: não existe)",
         "O dispositivo /dev/ttyUSB0 não existe. Verifique se o cabo ou o adaptador está conectado."},
        {"no permission", QStringLiteral("/dev/ttyUSB0"), FalhaAbertura{MotivoFalha::Permissao, {}, {}, {}},
         "Nenhuma porta aberta (/dev/ttyUSB0: sem permissão (grupo dialout))",
         "Sem permissão para abrir /dev/ttyUSB0. Acrescente o usuário ao grupo dialout (sudo adduser $USER dialout) e "
         "entre de novo na sessão."},
        {"busy", QStringLiteral("/dev/ttyUSB0"),
         FalhaAbertura{MotivoFalha::Ocupada, {}, {}, {QStringLiteral("minicom (PID 1234)")}},
         "Nenhuma porta aberta (/dev/ttyUSB0: em uso por minicom (PID 1234))",
         "/dev/ttyUSB0 está em uso por outro programa: minicom (PID 1234)."},
        {"another error", QStringLiteral("/dev/ttyUSB0"),
         FalhaAbertura{MotivoFalha::Outro, {}, QStringLiteral("Input/output error"), {}},
         "Nenhuma porta aberta (/dev/ttyUSB0: Input/output error)",
         "Não foi possível abrir /dev/ttyUSB0: Input/output error."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        Configura(caso.configurado);
        porta.aberta = false;
        porta.falha = caso.falha;
        EsqueceCaixas();
        Abre(Falsas());
        // Beside the copies' button the longest reasons are cut in the middle; whole in a wider window.
        EXPECT_TRUE(TextoBotao().startsWith(QString::fromUtf8(caso.botao).left(18))) << TextoBotao().toStdString();
        Janela().resize(760, Janela().height());
        QApplication::processEvents();
        EXPECT_EQ(TextoBotao().toStdString(), caso.botao);
        if (caso.motivo) {
            EXPECT_EQ(Caixas().size(), 1u);
            if (Caixas().size() != 1)
                continue;
            EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Tipada);
            EXPECT_EQ(Caixas()[0].Titulo, "Error");
            EXPECT_EQ(Caixas()[0].Texto.toStdString(), std::string(ErroAbrindo) + "\r\n\r\n" + caso.motivo);
            EXPECT_TRUE(BotaoPorta()->toolTip().startsWith(QString::fromUtf8(caso.motivo)));
        } else {
            EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
        }
    }
    // The tooltip tells the rest of what is known of an adapter.
    porta.falha.reset();
    porta.aberta = false;
    Configura(QStringLiteral("/dev/ttyUSB0"));
    Abre(Falsas());
    EXPECT_TRUE(BotaoPorta()->toolTip().contains(QStringLiteral("Fabricante: FTDI")));
    EXPECT_TRUE(BotaoPorta()->toolTip().contains(QString::fromUtf8("Nº de série: A50285BI")));
}

TEST_F(PortInTheWindow, TheChooserListsThePortsAndProposesTheStableName)
{
    Abre(Falsas());
    // Asking the system for its ports waits for the user: Qt probes every /dev/ttyS* to list them.
    EXPECT_EQ(fonte.listagens, 0);
    const auto tipicas = PortasTipicas();
    NoEscolhedor([&](TfEscolhaPorta& escolha) {
        QTreeWidget* lista = escolha.ListaPortas;
        ASSERT_EQ(lista->topLevelItemCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const serial::PortaListada& p = tipicas[std::size_t(i)];
            EXPECT_EQ(lista->topLevelItem(i)->text(0), p.Dispositivo);
            EXPECT_EQ(lista->topLevelItem(i)->text(1), p.Descricao);
            EXPECT_EQ(lista->topLevelItem(i)->text(2), p.Fabricante);
            EXPECT_EQ(lista->topLevelItem(i)->text(3), p.NumeroSerie);
            EXPECT_EQ(lista->topLevelItem(i)->text(4), p.NomePorId);
        }
        // The device in use is the one marked, and the one proposed.
        EXPECT_EQ(lista->indexOfTopLevelItem(lista->currentItem()), 2);
        EXPECT_EQ(escolha.EditDispositivo->text(), QStringLiteral("/dev/ttyUSB0"));
        EXPECT_FALSE(escolha.LbNenhuma->isVisible());

        ClicaLinha(escolha, 0);
        EXPECT_EQ(escolha.Escolhido(), tipicas[0].NomePorId);
        ClicaLinha(escolha, 1);
        EXPECT_EQ(escolha.Escolhido(), QStringLiteral("/dev/ttyS0"));

        fonte.portas.clear(); // the adapter was pulled
        QTest::mouseClick(escolha.BotaoAtualizar, Qt::LeftButton);
        EXPECT_EQ(lista->topLevelItemCount(), 0);
        EXPECT_TRUE(escolha.LbNenhuma->isVisible());
        QTest::mouseClick(escolha.findChild<QPushButton*>(QStringLiteral("BotaoCancelar")), Qt::LeftButton);
    });
    EXPECT_EQ(fonte.listagens, 2);
    // Cancelar changes nothing.
    EXPECT_EQ(Configurado(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(porta.aberturas, 1);
    EXPECT_TRUE(porta.Aberta());
}

// The chooser opens on the port in use, whatever the settings say now: Enter alone keeps it.
TEST_F(PortInTheWindow, TheChooserOpensOnThePortInUse)
{
    const auto tipicas = PortasTipicas();
    struct Caso {
        const char* descricao;
        bool nadaConfigurado; // else /dev/ttyUSB0, changed to /dev/ttyS0 once the window is open
        QString emUso;
        int linha;
    } casos[] = {
        {"the settings changed behind the window's back", false, QStringLiteral("/dev/ttyUSB0"), 2},
        {"the lone USB adapter, opened with nothing set", true, tipicas[2].NomePorId, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        porta.aberta = false;
        if (caso.nadaConfigurado) {
            SemConfiguracao();
            fonte.portas = {tipicas[1], tipicas[2]};
        } else {
            Configura(QStringLiteral("/dev/ttyUSB0"));
            fonte.portas = tipicas;
        }
        Abre(Falsas());
        if (!caso.nadaConfigurado)
            Configura(QStringLiteral("/dev/ttyS0"));
        ASSERT_TRUE(porta.Aberta());
        const int aberturas = porta.aberturas;
        const QString configurado = Configurado();
        NoEscolhedor([&](TfEscolhaPorta& escolha) {
            EXPECT_EQ(escolha.EditDispositivo->text(), caso.emUso);
            EXPECT_EQ(escolha.ListaPortas->indexOfTopLevelItem(escolha.ListaPortas->currentItem()), caso.linha);
            QTest::keyClick(escolha.ListaPortas, Qt::Key_Return);
            EXPECT_FALSE(escolha.isVisible());
        });
        EXPECT_EQ(porta.Dispositivo(), caso.emUso);
        EXPECT_EQ(porta.aberturas, aberturas);
        EXPECT_TRUE(porta.Aberta());
        EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
        // Kept as the user's choice now.
        EXPECT_EQ(Configurado(), caso.emUso) << "before: " << configurado.toStdString();
    }
}

// A port open that no list holds (a pseudo-terminal, an adapter the list misses) is the field's device,
// no row is taken for it, and Enter, in the list or in the field, keeps it.
TEST_F(PortInTheWindow, TheChooserShowsAnOpenPortNoListHolds)
{
    const QString pty = QStringLiteral("/dev/pts/7");
    for (const bool naLista : {true, false}) {
        SCOPED_TRACE(naLista ? "Enter in the list" : "Enter in the field");
        Configura(pty);
        porta.aberta = false;
        Abre(Falsas());
        ASSERT_TRUE(porta.Aberta());
        ASSERT_EQ(porta.Dispositivo(), pty);
        const int aberturas = porta.aberturas;
        NoEscolhedor([&](TfEscolhaPorta& escolha) {
            EXPECT_EQ(escolha.EditDispositivo->text(), pty);
            EXPECT_TRUE(escolha.ListaPortas->selectedItems().isEmpty());
            EXPECT_EQ(escolha.Escolhido(), pty);
            QWidget* onde = naLista ? static_cast<QWidget*>(escolha.ListaPortas) : escolha.EditDispositivo;
            onde->setFocus();
            EXPECT_EQ(escolha.EditDispositivo->text(), pty);
            QTest::keyClick(onde, Qt::Key_Return);
            EXPECT_FALSE(escolha.isVisible());
        });
        EXPECT_EQ(porta.Dispositivo(), pty);
        EXPECT_EQ(porta.aberturas, aberturas);
        EXPECT_TRUE(porta.Aberta());
        EXPECT_EQ(Configurado(), pty);
        EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    }
    // A row the user picks does fill the field.
    NoEscolhedor([&](TfEscolhaPorta& escolha) {
        QTest::keyClick(escolha.ListaPortas, Qt::Key_Down);
        EXPECT_FALSE(escolha.ListaPortas->selectedItems().isEmpty());
        EXPECT_NE(escolha.EditDispositivo->text(), pty);
        QTest::mouseClick(escolha.findChild<QPushButton*>(QStringLiteral("BotaoCancelar")), Qt::LeftButton);
    });
}

// Only the columns the platform fills: Windows has no stable by-id name.
TEST_F(PortInTheWindow, TheChooserShowsOnlyTheColumnsThePlatformHas)
{
    struct Caso {
        const char* plataforma;
        bool nomesEstaveis;
        QStringList colunas;
    } casos[] = {
        {"Linux", true,
         {QStringLiteral("Dispositivo"), QString::fromUtf8("Descrição"), QStringLiteral("Fabricante"),
          QString::fromUtf8("Nº de série"), QString::fromUtf8("Nome estável (USB)")}},
        {"Windows", false,
         {QStringLiteral("Dispositivo"), QString::fromUtf8("Descrição"), QStringLiteral("Fabricante"),
          QString::fromUtf8("Nº de série")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.plataforma);
        fonte.nomesEstaveis = caso.nomesEstaveis;
        porta.aberta = false;
        Abre(Falsas());
        NoEscolhedor([&](TfEscolhaPorta& escolha) {
            QTreeWidget* lista = escolha.ListaPortas;
            QStringList cabecalho;
            for (int i = 0; i < lista->columnCount(); ++i)
                cabecalho << lista->headerItem()->text(i);
            EXPECT_EQ(cabecalho, caso.colunas);
            ASSERT_EQ(lista->topLevelItemCount(), 3);
            EXPECT_EQ(lista->topLevelItem(2)->text(1), QStringLiteral("FT232R USB UART"));
            QTest::mouseClick(escolha.findChild<QPushButton*>(QStringLiteral("BotaoCancelar")), Qt::LeftButton);
        });
    }
}

// A choice that does not open leaves the working port open and the settings as they were, and the
// chooser stays open saying why.
TEST_F(PortInTheWindow, AChoiceThatFailsIsToldInTheChooserAndChangesNothing)
{
    struct Caso {
        const char* descricao;
        bool portaAntes;
        const char* continua; // the chooser's last line, when the old port is still open
    } casos[] = {
        {"a working port", true, "\nA porta /dev/ttyUSB0 continua aberta."},
        {"no port open", false, ""},
    };
    const QString usb9 = QStringLiteral("/dev/ttyUSB9");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        Configura(QStringLiteral("/dev/ttyUSB0"));
        porta.aberta = false;
        porta.falhaPorDispositivo.clear();
        if (!caso.portaAntes)
            porta.falhaPorDispositivo[QStringLiteral("/dev/ttyUSB0")] = FalhaAbertura{MotivoFalha::Ausente, {}, {}, {}};
        Abre(Falsas());
        const QString botaoAntes = TextoBotao();
        EsqueceCaixas();
        porta.falhaPorDispositivo[usb9] = FalhaAbertura{MotivoFalha::Ausente, {}, {}, {}};

        NoEscolhedor([&](TfEscolhaPorta& escolha) {
            EXPECT_FALSE(escolha.LbFalha->isVisible());
            escolha.EditDispositivo->setFocus();
            escolha.EditDispositivo->selectAll();
            QTest::keyClicks(escolha.EditDispositivo, usb9);
            QTest::keyClick(escolha.EditDispositivo, Qt::Key_Return);
            EXPECT_TRUE(escolha.isVisible());
            EXPECT_TRUE(escolha.LbFalha->isVisible());
            EXPECT_EQ(escolha.LbFalha->text().toStdString(),
                      std::string("O dispositivo /dev/ttyUSB9 não existe. Verifique se o cabo ou o adaptador está "
                                  "conectado.")
                          + caso.continua);
            EXPECT_EQ(escolha.focusWidget(), escolha.EditDispositivo);
            EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
            // The port and the bar are as they were while the user tries again.
            EXPECT_EQ(porta.Aberta(), caso.portaAntes);
            EXPECT_EQ(TextoBotao(), botaoAntes);

            // Typing hides the old reason; a device that opens closes the chooser.
            porta.falhaPorDispositivo.clear();
            QTest::keyClick(escolha.EditDispositivo, Qt::Key_End);
            QTest::keyClick(escolha.EditDispositivo, Qt::Key_Backspace);
            EXPECT_FALSE(escolha.LbFalha->isVisible());
            QTest::keyClicks(escolha.EditDispositivo, QStringLiteral("7"));
            QTest::keyClick(escolha.EditDispositivo, Qt::Key_Return);
            EXPECT_FALSE(escolha.isVisible());
        });
        EXPECT_EQ(porta.Dispositivo(), QStringLiteral("/dev/ttyUSB7"));
        EXPECT_TRUE(porta.Aberta());
        EXPECT_EQ(Configurado(), QStringLiteral("/dev/ttyUSB7"));
        EXPECT_EQ(TextoBotao(), QStringLiteral("Porta: /dev/ttyUSB7"));
    }

    // Cancelar after a failed try: still nothing changed.
    Configura(QStringLiteral("/dev/ttyUSB0"));
    porta.aberta = false;
    porta.falhaPorDispositivo.clear();
    Abre(Falsas());
    porta.falhaPorDispositivo[usb9] = FalhaAbertura{MotivoFalha::Ausente, {}, {}, {}};
    NoEscolhedor([&](TfEscolhaPorta& escolha) {
        escolha.EditDispositivo->setText(usb9);
        Abrir(escolha);
        EXPECT_TRUE(escolha.isVisible());
        QTest::mouseClick(escolha.findChild<QPushButton*>(QStringLiteral("BotaoCancelar")), Qt::LeftButton);
    });
    EXPECT_EQ(porta.Dispositivo(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(porta.Aberta());
    EXPECT_EQ(Configurado(), QStringLiteral("/dev/ttyUSB0"));
}

// First start with nothing set: the one USB adapter is opened, and the bar says why it was.
TEST_F(PortInTheWindow, TheLoneUsbAdapterIsUsedAndTheBarSaysSo)
{
    const auto tipicas = PortasTipicas();
    SemConfiguracao();
    fonte.portas = {tipicas[1], tipicas[2]};
    Abre(Falsas());
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(porta.Dispositivo(), tipicas[2].NomePorId);
    EXPECT_EQ(TextoPorta(Janela().SituacaoDaPorta()),
              QStringLiteral("Porta: %1 (FT232R USB UART), o único adaptador USB").arg(tipicas[2].NomePorId));
    EXPECT_TRUE(BotaoPorta()->toolTip().contains(QString::fromUtf8("único adaptador serial USB")));
    // Asking the system for the list of ports (which probes the board's ports) still waits for the user.
    EXPECT_EQ(fonte.listagens, 0);
    EXPECT_EQ(Configurado(), QString());

    // Two adapters: the described default, with its message.
    fonte.portas = tipicas;
    porta.aberta = false;
    porta.falhaPorDispositivo[serial::DispositivoDaPorta(1)] = FalhaAbertura{MotivoFalha::Ausente, {}, {}, {}};
    EsqueceCaixas();
    Abre(Falsas());
    EXPECT_EQ(TextoBotao(), QString::fromUtf8("Nenhuma porta aberta (%1: não existe)").arg(serial::DispositivoDaPorta(1)));
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_TRUE(Textos()[0].startsWith(QString::fromUtf8(ErroAbrindo)));
}

TEST_F(PortInTheWindow, TheKeyboardReachesTheChooserByTab)
{
    Abre(Falsas());
    Combo()->setFocus();
    QTest::keyClick(Combo(), Qt::Key_Tab);
    ASSERT_EQ(Foco(), "BotaoPorta");
    bool aberto = false;
    ComDialogo([&] { QTest::keyClick(BotaoPorta(), Qt::Key_Space); },
               [&](QWidget* dialogo) { aberto = dialogo->objectName() == "fEscolhaPorta"; });
    EXPECT_TRUE(aberto);
}

#ifdef Q_OS_UNIX

TEST_F(PortInTheWindow, AnotherPortChosenOpensAtOnceWithoutARestart)
{
    struct Caso {
        const char* descricao;
        bool daLista; // picked from the list, or typed (a pseudo-terminal is in no list)
    } casos[] = {{"from the list", true}, {"typed", false}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        Pty a, b;
        Configura(a.escravo);
        fonte.portas = {{a.escravo, {}, {}, {}, {}}, {b.escravo, {}, {}, {}, {}}};
        if (!caso.daLista)
            fonte.portas.clear();
        Abre(PortaReal());
        EXPECT_TRUE(PortaDaJanela().Aberta());
        if (!PortaDaJanela().Aberta())
            continue;
        EXPECT_EQ(TextoBotao(), QStringLiteral("Porta: %1").arg(a.escravo));

        NoEscolhedor([&](TfEscolhaPorta& escolha) {
            if (caso.daLista) {
                ClicaLinha(escolha, 1);
            } else {
                escolha.EditDispositivo->selectAll();
                QTest::keyClicks(escolha.EditDispositivo, b.escravo);
            }
            EXPECT_EQ(escolha.Escolhido(), b.escravo);
            Abrir(escolha);
        });
        EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
        EXPECT_EQ(PortaDaJanela().Dispositivo(), b.escravo);
        EXPECT_TRUE(PortaDaJanela().Aberta());
        EXPECT_EQ(Configurado(), b.escravo);
        EXPECT_EQ(TextoBotao(), QStringLiteral("Porta: %1").arg(b.escravo));

        // The old device was let go: another program can have it now.
        serial::PortaSerialQt outra;
        EXPECT_NO_THROW(outra.Abre(a.escravo));
        // The link talks on the new one: the handheld's offer opens a communication, answered there.
        b.Escreve(std::string(4, '\xFF') + '\x01');
        EXPECT_TRUE(EsperaAte([&] { return Estado().ProgressoAtivo(); }, 2s));
        EXPECT_EQ(b.Le(5).substr(0, 5), std::string(4, '\xFF') + '\x00');
        EsqueceCaixas();
    }
}

TEST_F(PortInTheWindow, AFailedChoiceLeavesTheRealPortTalking)
{
    Pty a;
    Configura(a.escravo);
    Abre(PortaReal());
    ASSERT_TRUE(PortaDaJanela().Aberta());
    QTemporaryDir vazia;
    const QString nenhum = vazia.filePath(QStringLiteral("ttyUSB9"));
    NoEscolhedor([&](TfEscolhaPorta& escolha) {
        escolha.EditDispositivo->setText(nenhum);
        Abrir(escolha);
        EXPECT_TRUE(escolha.isVisible());
        EXPECT_TRUE(escolha.LbFalha->text().endsWith(QString::fromUtf8("A porta %1 continua aberta.").arg(a.escravo)))
            << escolha.LbFalha->text().toStdString();
    });
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Configurado(), a.escravo);
    EXPECT_EQ(PortaDaJanela().Dispositivo(), a.escravo);
    EXPECT_EQ(TextoBotao(), QStringLiteral("Porta: %1").arg(a.escravo));
    // The handheld's offer is still heard and answered on the old port.
    a.Escreve(std::string(4, '\xFF') + '\x01');
    EXPECT_TRUE(EsperaAte([&] { return Estado().ProgressoAtivo(); }, 2s));
    EXPECT_EQ(a.Le(5).substr(0, 5), std::string(4, '\xFF') + '\x00');
}

TEST_F(PortInTheWindow, AChangeOfPortIsRefusedWhileACommunicationRuns)
{
    const std::string q1 = std::string(4, '\xFF') + '\x01';
    struct Caso {
        const char* descricao;
        std::function<void(PortInTheWindow&, Pty&)> antes;  // before the click on the port button
        bool duranteEscolha;                          // the handheld starts while the chooser is open
    } casos[] = {
        {"download showing its dialog",
         [q1](PortInTheWindow& t, Pty& a) {
             a.Escreve(q1);
             EXPECT_TRUE(EsperaAte([&] { return t.Estado().ProgressoAtivo(); }, 2s));
         },
         false},
        {"download going on after Cancelar",
         [q1](PortInTheWindow& t, Pty& a) {
             a.Escreve(q1 + std::string(4, '\xFF') + '\x03' + "CAMPO" + std::string(4, '\xFF') + '\x04');
             EXPECT_TRUE(EsperaAte([&] { return t.Estado().RecepcaoAberta(); }, 2s));
             t.CancelaComunicacao();
             EXPECT_FALSE(t.Estado().ProgressoAtivo());
         },
         false},
        {"the handheld starts while the chooser is open", [](PortInTheWindow&, Pty&) {}, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        Pty a, b;
        Configura(a.escravo);
        fonte.portas = {{a.escravo, {}, {}, {}, {}}, {b.escravo, {}, {}, {}, {}}};
        fonte.listagens = 0;
        Abre(PortaReal());
        EXPECT_TRUE(PortaDaJanela().Aberta());
        if (!PortaDaJanela().Aberta())
            continue;
        caso.antes(*this, a);
        EsqueceCaixas();
        if (!Estado().ProgressoAtivo() && !Estado().RecepcaoAberta() && !caso.duranteEscolha) {
            // The link dropped the download with its communication: nothing runs that a change could cut.
            continue;
        }

        if (caso.duranteEscolha) {
            NoEscolhedor([&](TfEscolhaPorta& escolha) {
                a.Escreve(q1);
                EXPECT_TRUE(EsperaAte([&] { return Estado().ProgressoAtivo(); }, 2s));
                ClicaLinha(escolha, 1);
                Abrir(escolha);
            });
        } else {
            // A chooser that opens anyway is closed again, so the test goes on to say so.
            bool abriu = false;
            QTimer::singleShot(0, &Janela(), [&] {
                if (QWidget* dialogo = QApplication::activeModalWidget()) {
                    abriu = true;
                    dialogo->close();
                }
            });
            Clica(BotaoPorta());
            EXPECT_FALSE(abriu);
            EXPECT_EQ(fonte.listagens, 0);
        }
        EXPECT_EQ(Textos(), QStringList{QString::fromUtf8(EmAndamento)});
        EXPECT_EQ(PortaDaJanela().Dispositivo(), a.escravo);
        EXPECT_TRUE(PortaDaJanela().Aberta());
        EXPECT_EQ(Configurado(), a.escravo);
    }
}

#endif

TEST_F(PortInTheWindow, SalvarNoPalmWithoutAPortRefusesBeforeTheQuestion)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    const QString escolha = QString::fromUtf8("Escolha a porta clicando nela, na barra de status.");
    const QString semPorta = QString::fromUtf8("Não há porta serial aberta para falar com o Palm.\r\n");
    const QString pergunta = QString::fromUtf8("Atenção,\r\nos dados existentes no Palm deste dicionário serão "
                                               "substituídos,\r\ndeseja continuar?");

    // The port never opened: one message, no question.
    porta.falha = FalhaAbertura{MotivoFalha::Ausente, {}, {}, {}};
    Abre(Falsas());
    EsqueceCaixas();
    QTest::keyClick(Lista(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Textos(), QStringList{semPorta
                                    + QString::fromUtf8("O dispositivo /dev/ttyUSB0 não existe. Verifique se o cabo "
                                                        "ou o adaptador está conectado.\r\n")
                                    + escolha});
    EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Informacao);
    EXPECT_TRUE(porta.escritas.empty());
    EXPECT_FALSE(Estado().ProgressoAtivo());

    // The port is lost while the question is open: refused after it, with no write error nor time-out.
    porta.falha.reset();
    porta.aberta = false;
    Abre(Falsas());
    ASSERT_TRUE(porta.Aberta());
    EsqueceCaixas();
    bool perdida = false;
    ui::Mensagens::AoAbrir([&](const ui::CaixaMostrada& caixa) {
        if (caixa.Tipo != ui::TipoCaixa::Pergunta || perdida)
            return;
        perdida = true;
        porta.aberta = false;
        emit porta.PortaPerdida(QStringLiteral("Input/output error"));
    });
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    QTest::keyClick(Lista(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Textos().size(), 3) << Textos().join('|').toStdString();
    EXPECT_EQ(Textos()[0], pergunta);
    EXPECT_TRUE(Textos()[1].startsWith(QString::fromUtf8("Conexão com a porta serial perdida !")));
    EXPECT_EQ(Textos()[2], semPorta
                               + QString::fromUtf8("A conexão com /dev/ttyUSB0 foi perdida: Input/output error.\r\n")
                               + escolha);
    EXPECT_TRUE(porta.escritas.empty());
    EXPECT_FALSE(Estado().ProgressoAtivo());
}

TEST_F(PortInTheWindow, TheBarTellsHowEachTransferEnded)
{
    const auto q = [](int codigo) { return std::string(4, '\xFF') + char(codigo); };
    const auto chega = [this](const std::string& bytes) {
        porta.Chega(bytes);
        emit porta.BytesRecebidos();
        Atende(Janela().Ligacao(), relogio);
    };
    const auto salvarNoPalm = [this] {
        ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
        QTest::keyClick(Lista(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(Estado().ProgressoAtivo());
    };
    const QString hora = QStringLiteral(" \\(\\d\\d:\\d\\d:\\d\\d\\)$");
    struct Caso {
        const char* descricao;
        std::function<void()> transferencia;
        QString situacao; // a pattern
    } casos[] = {
        {"upload", [&] { salvarNoPalm(); chega(q(2)); },
         QString::fromUtf8("^Dicionário AGUA enviado ao Palm") + hora},
        {"download",
         [&] { chega(q(1) + q(3) + "CAMPO" + q(4) + q(5) + "LC,CERCA,0,\r\n" + q(6) + q(255)); },
         QString::fromUtf8("^Dicionário CAMPO recebido do Palm") + hora},
        {"time-out", [&] { salvarNoPalm(); relogio.Avanca(6200); },
         QString::fromUtf8("^Comunicação com o Palm encerrada: tempo excedido") + hora},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        fs::remove_all(Pasta());
        Dicionario("AGUA", "PM,POSTE,90,\r\n");
        porta.aberta = false;
        Abre(Falsas());
        EXPECT_EQ(Situacao(), QString());
        caso.transferencia();
        EXPECT_FALSE(Estado().ProgressoAtivo());
        EXPECT_TRUE(QRegularExpression(caso.situacao).match(Situacao()).hasMatch()) << Situacao().toStdString();
        // Nothing said about the port changes.
        EXPECT_EQ(TextoBotao(), QStringLiteral("Porta: /dev/ttyUSB0 (FT232R USB UART)"));
    }

    // A port lost: the port button says so, until another is chosen.
    porta.aberta = false;
    emit porta.PortaPerdida(QStringLiteral("Input/output error"));
    EXPECT_EQ(TextoBotao(), QString::fromUtf8("Nenhuma porta aberta (/dev/ttyUSB0: conexão perdida)"));
    EXPECT_TRUE(BotaoPorta()->toolTip().startsWith(
        QString::fromUtf8("A conexão com /dev/ttyUSB0 foi perdida: Input/output error.")));
}

#ifdef Q_OS_WIN
// "Porta Serial" stored as a number, not as a text: the start-up's open fails on its type, told by the
// general error report; no port is opened, the window works on without one.
TEST_F(PortInTheWindow, APortNumberStoredAsANumberIsReportedAndNoPortOpens)
{
    serial::SettingsDoUsuario()->setValue(QStringLiteral("Porta Serial"), 2); // QSettings writes a REG_DWORD
    EsqueceCaixas();
    Abre(Falsas());
    EXPECT_EQ(porta.aberturas, 0);
    EXPECT_FALSE(PortaDaJanela().Aberta());
    // The general error report ends a text with a full stop only after a letter or digit.
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Erro);
    EXPECT_EQ(Caixas()[0].Texto, QStringLiteral("Invalid data type for 'Porta Serial'"));
    EXPECT_EQ(Janela().windowTitle(), QStringLiteral("KVR Desktop 1.01")); // and the window is there
}
#endif

} // namespace
} // namespace kvr::teste
