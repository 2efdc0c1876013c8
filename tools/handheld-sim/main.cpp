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
#include <sstream>
#include <string>

#include "PalmSimulado.h"
#include "store/Cp1252.h"

namespace {

using Relogio = std::chrono::steady_clock;

struct Opcoes {
    std::string Dispositivo;             // empty: create a pseudo-terminal
    std::string Pasta = "recebidos";     // where uploads are stored
    std::string ArquivoEnviar;           // a dictionary file to offer
    std::string NomeEnviar;              // its name on the desktop
    int AtrasoMs = 1000;                 // before the offer
    int RepeticaoMs = 3000;              // the offer is repeated until the desktop answers
    bool UmaVez = false;                 // end after one complete transfer
};

void Uso()
{
    std::puts(
        "Uso: kvr-handheld-sim [opções]\n"
        "  --dispositivo CAMINHO  usa este dispositivo serial (padrão: cria um pseudo-terminal)\n"
        "  --pasta PASTA          onde gravar os dicionários recebidos (padrão: ./recebidos)\n"
        "  --enviar ARQUIVO       oferece este arquivo de dicionário ao PC\n"
        "  --nome NOME            nome do dicionário oferecido (padrão: nome do arquivo sem .TXT)\n"
        "  --atraso MS            espera antes de oferecer (padrão: 1000)\n"
        "  --repetir MS           repete a oferta enquanto o PC não responde (padrão: 3000)\n"
        "  --uma-vez              termina depois de uma transferência completa");
}

std::optional<Opcoes> LeOpcoes(int argc, char** argv)
{
    Opcoes o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto valor = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "falta o valor de %s\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--dispositivo") o.Dispositivo = valor();
        else if (a == "--pasta") o.Pasta = valor();
        else if (a == "--enviar") o.ArquivoEnviar = valor();
        else if (a == "--nome") o.NomeEnviar = valor();
        else if (a == "--atraso") o.AtrasoMs = std::atoi(valor().c_str());
        else if (a == "--repetir") o.RepeticaoMs = std::atoi(valor().c_str());
        else if (a == "--uma-vez") o.UmaVez = true;
        else if (a == "--ajuda" || a == "-h" || a == "--help") { Uso(); std::exit(0); }
        else {
            std::fprintf(stderr, "opção desconhecida: %s\n", a.c_str());
            Uso();
            return std::nullopt;
        }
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
    const std::optional<Opcoes> opcoes = LeOpcoes(argc, argv);
    if (!opcoes)
        return 2;
    const Opcoes& o = *opcoes;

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
        std::printf("Para o KVR Desktop usar esta linha, ponha em ~/.config/Lorvane.conf:\n"
                    "  [General]\n  Dispositivo Serial=%s\n", caminho);
    } else {
        fd = ::open(o.Dispositivo.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0 || !Configura(fd)) {
            std::fprintf(stderr, "não foi possível abrir %s: %s\n", o.Dispositivo.c_str(), std::strerror(errno));
            return 1;
        }
        std::printf("Usando %s a 115200 8N1, RTS/CTS\n", o.Dispositivo.c_str());
    }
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
