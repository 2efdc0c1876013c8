#pragma once
// What every fuzz entry shares: a check that stops the run loudly (libFuzzer and the corpus replay both
// see the abort), and one scratch folder per process, reused by every input and removed at exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h> // mkdtemp
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#define KVR_EXIGE(condicao)                                                                        \
    do {                                                                                           \
        if (!(condicao)) {                                                                         \
            std::fprintf(stderr, "%s:%d: invariante violada: %s\n", __FILE__, __LINE__, #condicao); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace kvr::fuzz {

namespace fs = std::filesystem;

class PastaRascunho {
public:
    PastaRascunho()
    {
        std::string modelo = (fs::temp_directory_path() / "kvr-fuzz-XXXXXX").string();
        if (!::mkdtemp(modelo.data()))
            throw std::runtime_error("mkdtemp: " + modelo);
        caminho_ = modelo;
    }
    ~PastaRascunho()
    {
        std::error_code ec;
        fs::remove_all(caminho_, ec);
    }
    const fs::path& Caminho() const { return caminho_; }

private:
    fs::path caminho_;
};

// The process's scratch folder; created on first use.
inline const fs::path& PastaDoProcesso()
{
    static const PastaRascunho pasta;
    return pasta.Caminho();
}

// Empties `pasta` (creating it when missing) so each input starts from the same state.
inline void EsvaziaPasta(const fs::path& pasta)
{
    std::error_code ec;
    fs::remove_all(pasta, ec);
    fs::create_directories(pasta);
}

inline void EscreveBytes(const fs::path& caminho, std::string_view bytes)
{
    std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
    arquivo.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    arquivo.close();
    KVR_EXIGE(arquivo.good());
}

inline std::string LeBytes(const fs::path& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    KVR_EXIGE(arquivo.good());
    return std::string(std::istreambuf_iterator<char>(arquivo), {});
}

} // namespace kvr::fuzz

// libFuzzer's entry; the corpus replay calls the same function.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho);
