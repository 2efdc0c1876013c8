#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "app/Ambiente.h"
#include "app/Controles.h"
#include "app/TravaPastaDic.h"
#include "app/Versao.h"
#include "app/uCadDicPalm.h"
#include "store/ArquivoDic.h"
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
    const char* ondeAPorta = "programa; a porta vem do registro, HKEY_CURRENT_USER\\Software\\Lorvane,\n"
                             "valor Porta Serial (0 para COM1, 1 para COM2...).";
#else
    const char* ondeAPorta = "programa; a porta vem de Lorvane.conf em $XDG_CONFIG_HOME (ou ~/.config),\n"
                             "chaves Porta Serial e Dispositivo Serial.";
#endif
    if (leitor.isSet(ajuda)) {
        kvr::ui::EscreveNoTerminal(kvr::ui::TextoAjuda(
            QStringLiteral("kvr-desktop [opções]"),
            QStringLiteral("KVR Desktop " KVR_VERSAO ": prepara dicionários de feições para o coletor KVR-3 e os\n"
                           "troca com ele pela porta serial. Os dicionários ficam na pasta Dic ao lado do\n")
                + QString::fromUtf8(ondeAPorta),
            {ajuda, versao}));
        return 0;
    }
    if (leitor.isSet(versao)) {
        kvr::ui::EscreveNoTerminal(QStringLiteral("KVR Desktop " KVR_VERSAO "\n"));
        return 0;
    }
    return std::nullopt;
}

// Without any display Qt aborts with a terse message; say plainly what is missing instead.
bool TemTela()
{
#if defined(Q_OS_LINUX)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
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
    if (!TemTela()) {
        std::fprintf(stderr, "KVR Desktop: nenhuma tela gráfica encontrada (DISPLAY não definido). "
                             "Inicie o programa numa sessão gráfica.\n");
        return 1;
    }
    QApplication app(argc, argv);
    kvr::InstalaTraducoesQt(app); // the standard buttons in the desktop's language
    QApplication::setWindowIcon(kvr::IconePrograma());
    // The application title "KVR - Desktop" captions the message boxes (ui::TituloAplicacao); it is not
    // set as Qt's display name, which Linux would append to the window title.
    const std::filesystem::path pastaDic =
        kvr::DiretotioDic(std::filesystem::u8path(QCoreApplication::applicationDirPath().toStdString()));
    kvr::TravaPastaDic trava(pastaDic);
    if (!trava.Adquire() && trava.OutraCopiaAberta()) {
        kvr::ui::Mensagens::Erro(nullptr, trava.Motivo());
        return 1;
    }
    kvr::DependenciasJanela dependencias;
    dependencias.donoDaPasta = trava.Adquirida();
    kvr::TfCadDicPalm fCadDicPalm(pastaDic, dependencias); // creates the name dialog, hidden
    fCadDicPalm.show();

    const QString relatorio = qEnvironmentVariable("KVR_RELATORIO_INICIO");
    if (!relatorio.isEmpty())
        QTimer::singleShot(0, &fCadDicPalm, [&] {
            EscreveRelatorioInicio(relatorio, fCadDicPalm);
            QApplication::quit();
        });
    return app.exec();
}
