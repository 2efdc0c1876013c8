// kvr-handheld-sim: plays the handheld's side of the link on a pseudo-terminal it creates, or on a
// named serial device, so the desktop's transfers can be tried without a handheld.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <variant>

#include <QCommandLineParser>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include "PalmSimulado.h"
#include "app/Versao.h"
#include "store/Cp1252.h"
#include "ui/LinhaComando.h"

namespace {

using Relogio = std::chrono::steady_clock;

struct Opcoes {
    std::string Dispositivo;             // empty: create a pseudo-terminal
    std::string Pasta;                   // where uploads are stored
    std::string ArquivoEnviar;           // a dictionary file to offer
    std::string NomeEnviar;              // its name on the desktop
    int AtrasoMs = 1000;                 // before the offer
    int RepeticaoMs = 3000;              // the offer is repeated until the desktop answers
    bool UmaVez = false;                 // end after one complete transfer
};

// Uploads go to the user's data folder, not into whatever folder the simulator was started from.
QString PastaRecebidosPadrao()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/kvr-handheld-sim/recebidos");
}

// The file KVR Desktop reads its port from: the same QSettings lookup, so XDG_CONFIG_HOME counts.
QString ArquivoConfiguracaoDesktop()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Lorvane")).fileName();
}

std::string Local(const QString& texto)
{
    return texto.toLocal8Bit().toStdString();
}

// The options, or the exit code when the program ends here (help, version, a wrong argument).
std::variant<Opcoes, int> LeOpcoes(int argc, char** argv)
{
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);

    const QCommandLineOption dispositivo(QStringList{"dispositivo"},
                                         QStringLiteral("usa este dispositivo serial (padrão: cria um pseudo-terminal)"),
                                         QStringLiteral("CAMINHO"));
    const QCommandLineOption pasta(QStringList{"pasta"},
                                   QStringLiteral("onde gravar os dicionários recebidos (padrão: ")
                                       + PastaRecebidosPadrao() + QLatin1Char(')'),
                                   QStringLiteral("PASTA"));
    const QCommandLineOption enviar(QStringList{"enviar"}, QStringLiteral("oferece este arquivo de dicionário ao PC"),
                                    QStringLiteral("ARQUIVO"));
    const QCommandLineOption nome(QStringList{"nome"},
                                  QStringLiteral("nome do dicionário oferecido (padrão: nome do arquivo sem .TXT)"),
                                  QStringLiteral("NOME"));
    const QCommandLineOption atraso(QStringList{"atraso"}, QStringLiteral("espera antes de oferecer (padrão: 1000)"),
                                    QStringLiteral("MS"));
    const QCommandLineOption repetir(QStringList{"repetir"},
                                     QStringLiteral("repete a oferta enquanto o PC não responde (padrão: 3000)"),
                                     QStringLiteral("MS"));
    const QCommandLineOption umaVez(QStringList{"uma-vez"},
                                    QStringLiteral("termina depois de uma transferência completa"));
    const QCommandLineOption ajuda = kvr::ui::OpcaoAjuda();
    const QCommandLineOption versao = kvr::ui::OpcaoVersao();
    const QList<QCommandLineOption> todas{dispositivo, pasta, enviar, nome, atraso, repetir, umaVez, ajuda, versao};

    const QString textoAjuda = kvr::ui::TextoAjuda(
        QStringLiteral("kvr-handheld-sim [opções]"),
        QStringLiteral("Faz o papel do coletor KVR-3 na linha serial, para testar as transferências do\n"
                       "KVR Desktop sem o coletor. Cria um pseudo-terminal (ou usa --dispositivo) e mostra\n"
                       "cada quadro com o seu tempo. Configuração do KVR Desktop: ")
            + ArquivoConfiguracaoDesktop() + QLatin1Char('.'),
        todas);
    auto erro = [&](const QString& mensagem) {
        kvr::ui::EscreveNoTerminal(mensagem + QLatin1Char('\n'), stderr);
        kvr::ui::EscreveNoTerminal(textoAjuda, stderr);
        return 2;
    };

    QCommandLineParser leitor;
    leitor.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    leitor.addOptions(todas);
    if (!leitor.parse(argumentos)) {
        if (!leitor.unknownOptionNames().isEmpty()) {
            const QString desconhecida = leitor.unknownOptionNames().constFirst();
            return erro(QStringLiteral("opção desconhecida: ") + (desconhecida.size() == 1 ? "-" : "--") + desconhecida);
        }
        // The other two failures: a value missing at the end, or a value given to a plain switch.
        const QString ultimo = argumentos.constLast();
        if (argumentos.size() > 1 && ultimo.startsWith(QLatin1Char('-')) && !ultimo.contains(QLatin1Char('=')))
            return erro(QStringLiteral("falta o valor de ") + ultimo);
        return erro(QStringLiteral("opção que não leva valor: ")
                    + argumentos.filter(QStringLiteral("=")).value(0, ultimo).section(QLatin1Char('='), 0, 0));
    }
    if (leitor.isSet(ajuda)) {
        kvr::ui::EscreveNoTerminal(textoAjuda);
        return 0;
    }
    if (leitor.isSet(versao)) {
        kvr::ui::EscreveNoTerminal(QStringLiteral("kvr-handheld-sim (KVR Desktop " KVR_VERSAO ")\n"));
        return 0;
    }
    if (!leitor.positionalArguments().isEmpty())
        return erro(QStringLiteral("argumento inesperado: ") + leitor.positionalArguments().constFirst());

    auto milissegundos = [&](const QCommandLineOption& opcao, int padrao) -> std::optional<int> {
        if (!leitor.isSet(opcao))
            return padrao;
        bool ok = false;
        const int valor = leitor.value(opcao).toInt(&ok);
        if (!ok || valor < 0)
            return std::nullopt;
        return valor;
    };
    Opcoes o;
    o.Dispositivo = Local(leitor.value(dispositivo));
    o.Pasta = Local(leitor.isSet(pasta) ? leitor.value(pasta) : PastaRecebidosPadrao());
    o.ArquivoEnviar = Local(leitor.value(enviar));
    o.NomeEnviar = Local(leitor.value(nome));
    o.UmaVez = leitor.isSet(umaVez);
    for (const auto& [opcao, destino, padrao] :
         {std::tuple{&atraso, &o.AtrasoMs, 1000}, std::tuple{&repetir, &o.RepeticaoMs, 3000}}) {
        const std::optional<int> valor = milissegundos(*opcao, padrao);
        if (!valor)
            return erro(QStringLiteral("valor inválido para --") + opcao->names().constFirst() + QStringLiteral(": ")
                        + leitor.value(*opcao));
        *destino = *valor;
    }
    if (!o.ArquivoEnviar.empty() && o.NomeEnviar.empty()) {
        std::string base = o.ArquivoEnviar.substr(o.ArquivoEnviar.find_last_of('/') + 1);
        if (base.size() > 4 && (base.compare(base.size() - 4, 4, ".TXT") == 0 || base.compare(base.size() - 4, 4, ".txt") == 0))
            base.resize(base.size() - 4);
        o.NomeEnviar = base;
    }
    return o;
}

bool Configura(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    t.c_cflag |= CLOCAL | CREAD | CRTSCTS;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

void EscreveTudo(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            std::fprintf(stderr, "erro de escrita: %s\n", std::strerror(errno));
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::variant<Opcoes, int> lidas = LeOpcoes(argc, argv);
    if (const int* fim = std::get_if<int>(&lidas))
        return *fim;
    const Opcoes& o = std::get<Opcoes>(lidas);

    std::string conteudo;
    if (!o.ArquivoEnviar.empty()) {
        std::ifstream arquivo(o.ArquivoEnviar, std::ios::binary);
        if (!arquivo) {
            std::fprintf(stderr, "não foi possível ler %s\n", o.ArquivoEnviar.c_str());
            return 2;
        }
        conteudo.assign(std::istreambuf_iterator<char>(arquivo), {});
    }

    int fd = -1;
    int escravo = -1; // kept open so the line survives the desktop closing and reopening it
    if (o.Dispositivo.empty()) {
        fd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
            std::fprintf(stderr, "não foi possível criar o pseudo-terminal: %s\n", std::strerror(errno));
            return 1;
        }
        const char* caminho = ::ptsname(fd);
        escravo = ::open(caminho, O_RDWR | O_NOCTTY);
        if (escravo < 0 || !Configura(escravo)) {
            std::fprintf(stderr, "não foi possível preparar %s: %s\n", caminho, std::strerror(errno));
            return 1;
        }
        std::printf("Dispositivo Serial: %s\n", caminho);
        // The settings file writes the blank of a key as %20; a line with a plain blank beside the
        // program's own would make two.
        std::printf("Para o KVR Desktop usar esta linha, clique na porta, na barra de status dele, e digite\n"
                    "o dispositivo acima; ou, com o KVR Desktop fechado, ponha em %s:\n"
                    "  [General]\n  Dispositivo%%20Serial=%s\n",
                    Local(ArquivoConfiguracaoDesktop()).c_str(), caminho);
    } else {
        fd = ::open(o.Dispositivo.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0 || !Configura(fd)) {
            std::fprintf(stderr, "não foi possível abrir %s: %s\n", o.Dispositivo.c_str(), std::strerror(errno));
            return 1;
        }
        std::printf("Usando %s a 115200 8N1, RTS/CTS\n", o.Dispositivo.c_str());
    }
    std::printf("Dicionários recebidos vão para %s\n", o.Pasta.c_str());
    std::fflush(stdout);

    const auto inicio = Relogio::now();
    auto registra = [&](const std::string& texto) {
        const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
        std::printf("[%9.3f s] %s\n", s, texto.c_str());
        std::fflush(stdout);
    };
    kvr::sim::PalmSimulado palm(o.Pasta, [fd](std::string_view bytes) { EscreveTudo(fd, bytes); }, registra);

    const bool oferece = !o.ArquivoEnviar.empty();
    bool ofertaFeita = false;
    auto proximaOferta = Relogio::now() + std::chrono::milliseconds(o.AtrasoMs);

    char buffer[4096];
    for (;;) {
        if (o.UmaVez && (!palm.Recebidos().empty() || palm.DownloadsEnviados() > 0)) {
            // Let the desktop's last frames arrive before the line goes away.
            pollfd p{fd, POLLIN, 0};
            while (::poll(&p, 1, 300) > 0 && (p.revents & POLLIN)) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                palm.Recebe(std::string_view(buffer, static_cast<std::size_t>(n)));
            }
            break;
        }
        int espera = -1;
        if (oferece && (!ofertaFeita || palm.DownloadPendente())) {
            const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(proximaOferta - Relogio::now());
            espera = static_cast<int>(std::max<long long>(0, falta.count()));
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, espera);
        if (r < 0 && errno != EINTR) {
            std::fprintf(stderr, "erro de espera: %s\n", std::strerror(errno));
            return 1;
        }
        if (r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                palm.Recebe(std::string_view(buffer, static_cast<std::size_t>(n)));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                registra("a linha foi fechada");
                return 1;
            }
        }
        if (oferece && Relogio::now() >= proximaOferta) {
            if (!ofertaFeita) {
                try {
                    palm.IniciaDownload(kvr::Utf8ParaCp1252(o.NomeEnviar), conteudo);
                } catch (const std::exception& erro) {
                    std::fprintf(stderr, "não é possível enviar %s: %s\n", o.ArquivoEnviar.c_str(), erro.what());
                    return 2;
                }
                ofertaFeita = true;
            } else {
                palm.RepeteOferta();
            }
            proximaOferta = Relogio::now() + std::chrono::milliseconds(o.RepeticaoMs);
        }
    }
    if (escravo >= 0)
        ::close(escravo);
    ::close(fd);
    return 0;
}
