// The built programs from a terminal without any display: --help and --version answer there and end
// with 0; the simulator puts its files where the user's settings and data go.
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/Versao.h"
#include "serial/ConfiguracaoSerial.h"

namespace kvr::teste {
namespace {

QProcessEnvironment SemTela()
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char* variavel : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        ambiente.remove(QString::fromLatin1(variavel));
    return ambiente;
}

struct Execucao {
    int codigo = -1;
    std::string saida, erro;
};

Execucao Executa(const QString& programa, const QStringList& argumentos, const QProcessEnvironment& ambiente)
{
    QProcess processo;
    processo.setProcessEnvironment(ambiente);
    processo.start(programa, argumentos);
    Execucao execucao;
    if (!processo.waitForFinished(10000)) {
        processo.kill();
        processo.waitForFinished();
        execucao.erro = "não terminou em 10 s";
        return execucao;
    }
    execucao.codigo = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    execucao.saida = processo.readAllStandardOutput().toStdString();
    execucao.erro += processo.readAllStandardError().toStdString();
    return execucao;
}

TEST(CommandLine, HelpAndVersionOnATerminalWithNoDisplay)
{
    const QString desktop = QStringLiteral(KVR_TESTE_DESKTOP);
    const QString simulador = QStringLiteral(KVR_TESTE_SIMULADOR);
    struct Caso {
        QString programa;
        QStringList argumentos;
        int codigo;
        std::vector<std::string> naSaida; // exact when it ends with a line break, else a part of it
        std::string noErro;
    };
    const std::vector<Caso> casos = {
        {desktop, {"--version"}, 0, {"KVR Desktop " KVR_VERSAO "\n"}, ""},
        {desktop, {"-v"}, 0, {"KVR Desktop " KVR_VERSAO "\n"}, ""},
        {desktop, {"--help"}, 0,
         {"Uso: kvr-desktop [opções]", "--version", "mostra a versão e termina", "Lorvane.conf",
          "Sem escolha, a porta é " + serial::DispositivoDaPorta(1).toStdString(), "único\nadaptador serial USB",
          "QT_LOGGING_RULES=\"kvr.link.debug=true\" kvr-desktop"},
         ""},
        {desktop, {"-h"}, 0, {"Uso: kvr-desktop [opções]"}, ""},
        // Qt's own single-dash options are not read as letters: -reverse holds no -v.
        {desktop, {"-reverse"}, 1, {}, "nenhuma tela gráfica"},
        {desktop, {}, 1, {}, "nenhuma tela gráfica"},
        {simulador, {"--version"}, 0, {"kvr-handheld-sim (KVR Desktop " KVR_VERSAO ")\n"}, ""},
        {simulador, {"--help"}, 0, {"Uso: kvr-handheld-sim [opções]", "--pasta PASTA", "--uma-vez", "--version"}, ""},
        {simulador, {"--ajuda"}, 0, {"Uso: kvr-handheld-sim [opções]"}, ""},
        {simulador, {"--xyz"}, 2, {}, "opção desconhecida: --xyz"},
        {simulador, {"--pasta"}, 2, {}, "falta o valor de --pasta"},
        {simulador, {"--atraso", "x"}, 2, {}, "valor inválido para --atraso: x"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QFileInfo(caso.programa).fileName().toStdString() + " " + caso.argumentos.join(' ').toStdString());
        const Execucao execucao = Executa(caso.programa, caso.argumentos, SemTela());
        EXPECT_EQ(execucao.codigo, caso.codigo) << execucao.erro;
        for (const std::string& trecho : caso.naSaida) {
            if (!trecho.empty() && trecho.back() == '\n')
                EXPECT_EQ(execucao.saida, trecho);
            else
                EXPECT_NE(execucao.saida.find(trecho), std::string::npos) << execucao.saida;
        }
        if (caso.noErro.empty())
            EXPECT_EQ(execucao.erro, "");
        else
            EXPECT_NE(execucao.erro.find(caso.noErro), std::string::npos) << execucao.erro;
    }
}

// A display named but of no use (an X server that does not answer, a Wayland session without Qt's
// Wayland plugin or compositor) ends the program as no display does: the same words, the same code, and
// none of Qt's abort.
TEST(CommandLine, ADisplayOfNoUseEndsTheProgramAsNoDisplayDoes)
{
    const QString desktop = QStringLiteral(KVR_TESTE_DESKTOP);
    const Execucao semTela = Executa(desktop, {}, SemTela());
    ASSERT_EQ(semTela.codigo, 1);
    ASSERT_NE(semTela.erro.find("nenhuma tela gráfica"), std::string::npos) << semTela.erro;
    QTemporaryDir vazia; // no compositor's socket and no X server's in here
    struct Caso {
        const char* descricao;
        std::vector<std::pair<const char*, QString>> variaveis;
    } casos[] = {
        {"an X display nobody answers", {{"DISPLAY", QStringLiteral(":4711")}}},
        {"Wayland alone", {{"WAYLAND_DISPLAY", QStringLiteral("kvr-nenhum-0")}, {"XDG_RUNTIME_DIR", vazia.path()}}},
        {"both, neither answering",
         {{"DISPLAY", QStringLiteral(":4711")}, {"WAYLAND_DISPLAY", QStringLiteral("kvr-nenhum-0")},
          {"XDG_RUNTIME_DIR", vazia.path()}}},
        {"X asked for by name, none set", {{"QT_QPA_PLATFORM", QStringLiteral("xcb")}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        QProcessEnvironment ambiente = SemTela();
        for (const auto& [nome, valor] : caso.variaveis)
            ambiente.insert(QString::fromLatin1(nome), valor);
        const Execucao execucao = Executa(desktop, {}, ambiente);
        EXPECT_EQ(execucao.codigo, semTela.codigo) << execucao.erro;
        EXPECT_EQ(execucao.erro, semTela.erro);
        EXPECT_EQ(execucao.saida, "");
    }
}

// Reads what the simulator prints at start (it then waits on its pseudo-terminal, and is stopped).
std::string InicioDoSimulador(const QProcessEnvironment& ambiente, const QString& pastaDeTrabalho)
{
    QProcess processo;
    processo.setProcessEnvironment(ambiente);
    processo.setWorkingDirectory(pastaDeTrabalho);
    processo.start(QStringLiteral(KVR_TESTE_SIMULADOR), {});
    std::string saida;
    QDeadlineTimer prazo(10000);
    while (saida.find("recebidos vão para") == std::string::npos && !prazo.hasExpired()
           && processo.state() != QProcess::NotRunning) {
        processo.waitForReadyRead(100);
        saida += processo.readAllStandardOutput().toStdString();
    }
    processo.kill();
    processo.waitForFinished();
    return saida + processo.readAllStandardOutput().toStdString();
}

TEST(CommandLine, TheSimulatorUsesTheUsersFoldersNotTheCurrentOne)
{
    QTemporaryDir temporaria;
    ASSERT_TRUE(temporaria.isValid());
    const QString casa = temporaria.filePath(QStringLiteral("casa"));
    const QString trabalho = temporaria.filePath(QStringLiteral("trabalho"));
    ASSERT_TRUE(QDir().mkpath(casa) && QDir().mkpath(trabalho));

    struct Caso {
        const char* descricao;
        std::vector<std::pair<QString, QString>> variaveis;
        QString configuracao, recebidos;
    };
    const Caso casos[] = {
        {"XDG variables set",
         {{"XDG_CONFIG_HOME", temporaria.filePath("config")}, {"XDG_DATA_HOME", temporaria.filePath("dados")}},
         temporaria.filePath("config/Lorvane.conf"),
         temporaria.filePath("dados/kvr-handheld-sim/recebidos")},
        {"HOME alone", {}, casa + "/.config/Lorvane.conf", casa + "/.local/share/kvr-handheld-sim/recebidos"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        QProcessEnvironment ambiente = SemTela();
        ambiente.remove("XDG_CONFIG_HOME");
        ambiente.remove("XDG_DATA_HOME");
        ambiente.insert("HOME", casa);
        for (const auto& [nome, valor] : caso.variaveis)
            ambiente.insert(nome, valor);
        const std::string saida = InicioDoSimulador(ambiente, trabalho);
        EXPECT_NE(saida.find("ponha em " + caso.configuracao.toStdString() + ":\n"), std::string::npos) << saida;
        EXPECT_NE(saida.find("recebidos vão para " + caso.recebidos.toStdString() + "\n"), std::string::npos)
            << saida;
        EXPECT_EQ(QDir(trabalho).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
}

} // namespace
} // namespace kvr::teste
