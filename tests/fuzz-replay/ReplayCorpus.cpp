// Runs a fuzz entry once on every file of its kept corpus (or on the files named), without libFuzzer,
// so the ordinary test run replays every input that once found a fault or opened new code.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Arquivos.h"
#include "support/Progresso.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho);

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> arquivos;
    for (int i = 1; i < argc; ++i) {
        if (fs::is_directory(argv[i])) {
            for (const fs::directory_entry& e : fs::directory_iterator(argv[i]))
                if (e.is_regular_file())
                    arquivos.push_back(e.path());
        } else {
            arquivos.push_back(argv[i]);
        }
    }
    std::sort(arquivos.begin(), arquivos.end());
    if (arquivos.empty()) {
        std::fprintf(stderr, "no corpus file found\n");
        return 1;
    }
    for (const fs::path& caminho : arquivos) {
        std::string bytes;
        try {
            bytes = kvr::teste::LeArquivo(caminho);
        } catch (const std::exception& erro) {
            std::fprintf(stderr, "%s\n", erro.what());
            return 1;
        }
        std::fprintf(stderr, "%s\n", caminho.filename().c_str()); // names the input if the next call aborts
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    kvr::teste::LinhaDeProgresso("corpus replay", std::to_string(arquivos.size()) + " files replayed without a fault");
    return 0;
}
