// kvr-parceiro-pty: the Linux side of the Windows port's tests under wine. Holds a pseudo-terminal
// whose other side wine opens as a COM port (HKLM\Software\Wine\Ports maps the COM name to the link
// this program keeps pointing at the pty), and does what the test asks through the line itself:
// "\0KVR:<command>\n" is a command, every other byte is data.
//
//   eco / mudo     echo the data back / drop it (the start: a port nobody answers, for test windows)
//   rajada N       send N bytes, byte i being i % 251
//   fecha MS       hang up (the pty goes away, as a pulled adapter), then after MS ms a new pty
//   ping           only the answer
// Every command but fecha is answered with "\0OK\n" once done. Prints "pronto <pty>" when a pty is ready.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr std::string_view Marca("\0KVR:", 5);

struct Pty {
    int mestre = -1;
    int escravo = -1; // held too: without it the master fails with EIO until wine opens the port
};

Pty AbrePty(const std::string& ligacao)
{
    Pty pty;
    pty.mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (pty.mestre < 0 || ::grantpt(pty.mestre) != 0 || ::unlockpt(pty.mestre) != 0) {
        std::fprintf(stderr, "kvr-parceiro-pty: sem pseudo-terminal: %s\n", std::strerror(errno));
        std::exit(1);
    }
    const std::string caminho = ::ptsname(pty.mestre);
    pty.escravo = ::open(caminho.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    if (pty.escravo < 0 || ::tcgetattr(pty.escravo, &t) != 0) {
        std::fprintf(stderr, "kvr-parceiro-pty: %s: %s\n", caminho.c_str(), std::strerror(errno));
        std::exit(1);
    }
    ::cfmakeraw(&t);
    ::tcsetattr(pty.escravo, TCSANOW, &t);
    // The link is replaced in one step: wine never finds it missing.
    const std::string temporario = ligacao + ".novo";
    ::unlink(temporario.c_str());
    if (::symlink(caminho.c_str(), temporario.c_str()) != 0 || ::rename(temporario.c_str(), ligacao.c_str()) != 0) {
        std::fprintf(stderr, "kvr-parceiro-pty: %s: %s\n", ligacao.c_str(), std::strerror(errno));
        std::exit(1);
    }
    std::printf("pronto %s\n", caminho.c_str());
    std::fflush(stdout);
    return pty;
}

void Fecha(Pty& pty)
{
    ::close(pty.mestre);
    ::close(pty.escravo);
    pty = Pty{};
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
            return; // the line is gone
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: kvr-parceiro-pty <ligação simbólica para o pty>\n");
        return 2;
    }
    const std::string ligacao = argv[1];
    Pty pty = AbrePty(ligacao);
    bool eco = false;
    std::size_t casados = 0; // bytes of the mark seen so far
    bool emComando = false;
    std::string comando;

    const auto responde = [&] { EscreveTudo(pty.mestre, std::string_view("\0OK\n", 4)); };
    const auto dado = [&](std::string_view bytes) {
        if (eco)
            EscreveTudo(pty.mestre, bytes);
    };
    char buffer[4096];
    for (;;) {
        pollfd p{pty.mestre, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR)
            return 1;
        const ssize_t n = ::read(pty.mestre, buffer, sizeof buffer);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        std::string pedaco;
        for (ssize_t i = 0; i < n; ++i) {
            const char b = buffer[i];
            if (emComando) {
                if (b != '\n') {
                    comando += b;
                    continue;
                }
                emComando = false;
                dado(pedaco);
                pedaco.clear();
                if (comando == "eco" || comando == "mudo") {
                    eco = comando == "eco";
                    responde();
                } else if (comando.rfind("rajada ", 0) == 0) {
                    const long quantos = std::strtol(comando.c_str() + 7, nullptr, 10);
                    std::string rajada(static_cast<std::size_t>(std::max(0L, quantos)), '\0');
                    for (std::size_t j = 0; j < rajada.size(); ++j)
                        rajada[j] = static_cast<char>(j % 251);
                    EscreveTudo(pty.mestre, rajada);
                    responde();
                } else if (comando.rfind("fecha", 0) == 0) {
                    const long ms = std::strtol(comando.c_str() + 5, nullptr, 10);
                    Fecha(pty);
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0L, ms)));
                    pty = AbrePty(ligacao);
                    eco = false;
                    comando.clear();
                    break; // what followed on the old line is gone with it
                } else {
                    responde(); // ping, and anything unknown
                }
                comando.clear();
                continue;
            }
            if (b == Marca[casados]) {
                if (++casados == Marca.size()) {
                    emComando = true;
                    casados = 0;
                }
                continue;
            }
            // A partial mark was data after all.
            pedaco.append(Marca.substr(0, casados));
            casados = 0;
            if (b == Marca[0]) {
                casados = 1;
                continue;
            }
            pedaco += b;
        }
        dado(pedaco);
    }
}
