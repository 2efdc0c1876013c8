#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTextStream>
#include <QTimer>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "app/Ambiente.h"
#include "app/Controles.h"
#include "app/PastaDic.h"
#include "app/TelaGrafica.h"
#include "app/TravaPastaDic.h"
#include "serial/ConfiguracaoSerial.h"
#include "app/Versao.h"
#include "app/uCadDicPalm.h"
#include "ui/LinhaComando.h"
#include "ui/Mensagens.h"

namespace {
#ifdef Q_OS_WIN
// A window program has no console of its own: the answers go to the one it was started from, if any.
void UsaConsoleDeQuemChamou()
{
    if (::GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && ::AttachConsole(ATTACH_PARENT_PROCESS)
        && std::freopen("CONOUT$", "w", stdout))
        ::SetConsoleOutputCP(CP_UTF8);
}
#endif

// --help and --version are answered on the terminal, before anything needs a display. Every other
// argument is left to QApplication (-platform, -style ...), as before.
std::optional<int> RespondeLinhaDeComando(int argc, char** argv)
{
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser leitor;
    // Qt's own options are single-dash words; read as compacted letters, -reverse would hold a -v.
    leitor.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption ajuda = kvr::ui::OpcaoAjuda();
    const QCommandLineOption versao = kvr::ui::OpcaoVersao();
    leitor.addOptions({ajuda, versao});
    leitor.parse(argumentos); // an unknown option is Qt's business
#ifdef Q_OS_WIN
    if (leitor.isSet(ajuda) || leitor.isSet(versao))
        UsaConsoleDeQuemChamou();
    const char* ondeAPorta = "no registro, HKEY_CURRENT_USER\\Software\\Lorvane,\n"
                             "valores Porta Serial e Dispositivo Serial";
    const char* pastaDoPacote = "";
#else
    const char* pastaDoPacote = "; instalado pelo pacote Debian, em\n"
                                "~/.local/share/kvr-desktop/Dic ($XDG_DATA_HOME/kvr-desktop/Dic quando definida)";
    const char* ondeAPorta = "em\nLorvane.conf em $XDG_CONFIG_HOME ou ~/.config, chaves Porta Serial e\n"
                             "Dispositivo Serial";
#endif
    if (leitor.isSet(ajuda)) {
        kvr::ui::EscreveNoTerminal(kvr::ui::TextoAjuda(
            QStringLiteral("kvr-desktop [opções]"),
            QStringLiteral("KVR Desktop " KVR_VERSAO ": prepara dicionários de feições para o coletor KVR-3 e os\n"
                           "troca com ele pela porta serial. Os dicionários ficam na pasta Dic ao lado do\n"
                           "programa")
                + QString::fromUtf8(pastaDoPacote)
                + QStringLiteral(".\n\nPorta serial: a escolhida clicando na porta, na barra de status (guardada ")
                + QString::fromUtf8(ondeAPorta)
                + QString::fromUtf8("). Sem escolha, a porta é %1, ou o único\n"
                                    "adaptador serial USB ligado, quando há exatamente um.\n\n"
                                    "Rastro da ligação com o Palm (porta, quadros enviados e recebidos), no terminal:\n"
                                    "  QT_LOGGING_RULES=\"kvr.link.debug=true\" kvr-desktop 2> rastro-kvr.txt")
                      .arg(kvr::serial::DispositivoDaPorta(1) == QStringLiteral("COM1")
                               ? QStringLiteral("COM1")
                               : kvr::serial::DispositivoDaPorta(1) + QStringLiteral(" (COM1)")),
            {ajuda, versao}));
        return 0;
    }
    if (leitor.isSet(versao)) {
        kvr::ui::EscreveNoTerminal(QStringLiteral("KVR Desktop " KVR_VERSAO "\n"));
        return 0;
    }
    return std::nullopt;
}

// For the release test: what the window shows right after start, one item a line, then the program ends.
void EscreveRelatorioInicio(const QString& arquivo, const kvr::TfCadDicPalm& janela)
{
    QFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream texto(&saida);
    texto << "titulo=" << janela.windowTitle() << '\n';
    for (const QString& dicionario : janela.TextosDicionarios())
        texto << "dic=" << dicionario << '\n';
    for (const QString& feicao : janela.TextosFeicoes())
        texto << "fei=" << feicao << '\n';
}
} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> fim = RespondeLinhaDeComando(argc, argv))
        return *fim;
    if (!kvr::TemTela())
        kvr::TerminaSemTela();
    std::optional<kvr::PartidaDaTela> partida(std::in_place);
    QApplication app(argc, argv);
    partida.reset();
    kvr::InstalaTraducoesQt(app); // the standard buttons in the desktop's language
    QApplication::setWindowIcon(kvr::IconePrograma());
    // The application title "KVR - Desktop" captions the message boxes (ui::TituloAplicacao); it is not
    // set as Qt's display name, which Linux would append to the window title.
    const std::filesystem::path pastaDic = kvr::PastaDicDoPrograma(QCoreApplication::applicationDirPath());
    kvr::TravaPastaDic trava(pastaDic);
    if (!trava.Adquire() && trava.OutraCopiaAberta()) {
        kvr::ui::Mensagens::Erro(nullptr, trava.Motivo());
        return 1;
    }
    kvr::DependenciasJanela dependencias;
    dependencias.donoDaPasta = trava.Adquirida();
    kvr::TfCadDicPalm fCadDicPalm(pastaDic, dependencias); // creates the name dialog, hidden
    fCadDicPalm.show();
    if (!trava.FalhaAoCriar().isEmpty())
        QTimer::singleShot(0, &fCadDicPalm, [&] {
            kvr::ui::Mensagens::Erro(&fCadDicPalm,
                                     QString::fromUtf8("A trava da pasta de dicionários não pôde ser criada: %1.\n\n"
                                                       "O KVR Desktop abre mesmo assim, mas não poderá impedir que "
                                                       "outra cópia dele use a mesma pasta ao mesmo tempo: não abra "
                                                       "outra cópia enquanto esta estiver aberta.")
                                         .arg(trava.FalhaAoCriar()));
        });

    const QString relatorio = qEnvironmentVariable("KVR_RELATORIO_INICIO");
    if (!relatorio.isEmpty())
        QTimer::singleShot(0, &fCadDicPalm, [&] {
            EscreveRelatorioInicio(relatorio, fCadDicPalm);
            QApplication::quit();
        });
    return app.exec();
}
