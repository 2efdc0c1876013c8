// Start-up cost: the real kvr-desktop, offscreen, from exec until its main window has been shown, against
// an empty Dic folder: with 31 dictionaries of 100 features, and with one file of 100 MB beside a
// dictionary (normal lines, and all on one line), far larger than any dictionary. Prints the ratios of
// wall time and peak memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Medida {
    double segundos;
    long picoKb;
};

// A program folder: a copy of the executable with its Dic folder beside it, and its own settings.
fs::path PreparaPasta(const fs::path& raiz, const char* nome, int dicionarios, const std::string& dispositivo)
{
    const fs::path pasta = raiz / nome;
    fs::create_directories(pasta / "Dic");
    fs::create_directories(pasta / "config");
    fs::copy_file(KVR_DESKTOP, pasta / "kvr-desktop", fs::copy_options::overwrite_existing);
    for (int d = 0; d < dicionarios; ++d) {
        std::ofstream arquivo(pasta / "Dic" / ("DIC" + std::to_string(d) + ".TXT"), std::ios::binary);
        for (int f = 0; f < 100; ++f)
            arquivo << (f % 3 == 0 ? "PM" : f % 3 == 1 ? "LC" : "AC") << ",FEICAO_" << d << '_' << f << ','
                    << (f % 3 == 0 ? f * 37 : 0) << ",\r\n";
    }
    std::ofstream(pasta / "config" / "Lorvane.conf") << "[General]\nDispositivo%20Serial=" << dispositivo << "\n";
    return pasta;
}

// A file of `megabytes` MB in Dic: lines of a dictionary, or one line without an end.
void ArquivoGrande(const fs::path& pasta, int megabytes, bool linhas)
{
    std::ofstream arquivo(pasta / "Dic" / "ENORME.TXT", std::ios::binary);
    const std::string bloco = linhas ? std::string("PM,FEICAO_LONGA_DE_UM_ARQUIVO_ENORME,90,\r\n")
                                     : std::string("PMLCACPMLCACPMLCACPMLCACPMLCACPMLCACPMLCACPM");
    std::string mega;
    while (mega.size() < (1u << 20))
        mega += bloco;
    mega.resize(1u << 20);
    for (int i = 0; i < megabytes; ++i)
        arquivo << mega;
}

Medida Executa(const fs::path& pasta)
{
    const fs::path relatorio = pasta / "relatorio.txt";
    const auto inicio = std::chrono::steady_clock::now();
    const pid_t filho = fork();
    if (filho == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", (pasta / "config").c_str(), 1);
        setenv("KVR_RELATORIO_INICIO", relatorio.c_str(), 1);
        const int nulo = open("/dev/null", O_WRONLY);
        dup2(nulo, 2);
        const std::string exe = (pasta / "kvr-desktop").string();
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int estado = 0;
    rusage uso{};
    wait4(filho, &estado, 0, &uso);
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || !fs::exists(relatorio)) {
        std::fprintf(stderr, "kvr-desktop did not start cleanly in %s (status %d)\n", pasta.c_str(), estado);
        std::exit(1);
    }
    fs::remove(relatorio);
    return {segundos, uso.ru_maxrss};
}

double Mediana(std::vector<double> valores)
{
    std::sort(valores.begin(), valores.end());
    return valores[valores.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int rodadas = argc > 1 ? std::atoi(argv[1]) : 15;
    // The program opens its serial device at start; give it a pseudo-terminal so no error box waits for a click.
    const int mestre = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(mestre);
    unlockpt(mestre);
    const std::string dispositivo = ptsname(mestre);

    const fs::path raiz = fs::temp_directory_path() / ("kvr-bench-inicio-" + std::to_string(getpid()));
    struct Caso {
        const char* descricao;
        fs::path pasta;
        std::vector<double> tempos, picos;
    };
    std::vector<Caso> casos = {
        {"empty Dic folder", PreparaPasta(raiz, "vazia", 0, dispositivo), {}, {}},
        {"31 dictionaries x 100 features", PreparaPasta(raiz, "cheia", 31, dispositivo), {}, {}},
        {"100 MB file of lines beside one dictionary", PreparaPasta(raiz, "grande-linhas", 1, dispositivo), {}, {}},
        {"100 MB file on one line beside one dictionary", PreparaPasta(raiz, "grande-uma-linha", 1, dispositivo), {}, {}},
    };
    ArquivoGrande(casos[2].pasta, 100, true);
    ArquivoGrande(casos[3].pasta, 100, false);

    for (Caso& caso : casos)
        Executa(caso.pasta); // warm the page cache
    for (int i = 0; i < rodadas; ++i) {
        for (Caso& caso : casos) {
            const Medida m = Executa(caso.pasta);
            caso.tempos.push_back(m.segundos);
            caso.picos.push_back(double(m.picoKb));
        }
    }
    fs::remove_all(raiz);
    close(mestre);

    const double tv = Mediana(casos[0].tempos), mv = Mediana(casos[0].picos);
    std::printf("start-up until the window is shown, median of %d runs each\n", rodadas);
    for (const Caso& caso : casos)
        std::printf("  %-46s %7.1f ms, peak %6.0f KiB\n", caso.descricao, Mediana(caso.tempos) * 1000,
                    Mediana(caso.picos));
    for (std::size_t i = 1; i < casos.size(); ++i)
        std::printf("ratio against the empty folder, %s: time %.3f, peak memory %.3f\n", casos[i].descricao,
                    Mediana(casos[i].tempos) / tv, Mediana(casos[i].picos) / mv);
    return 0;
}
