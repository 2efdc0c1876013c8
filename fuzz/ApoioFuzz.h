#pragma once
// What every fuzz entry shares: a check that stops the run loudly (libFuzzer and the corpus replay both
// see the abort), and one scratch folder per process, reused by every input and removed at exit. The
// file helpers are the tests' own; one that fails throws, which stops the run as loudly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "support/Arquivos.h"

#define KVR_EXIGE(condicao)                                                                        \
    do {                                                                                           \
        if (!(condicao)) {                                                                         \
            std::fprintf(stderr, "%s:%d: invariante violada: %s\n", __FILE__, __LINE__, #condicao); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace kvr::fuzz {

namespace fs = std::filesystem;

using teste::EscreveArquivo;
using teste::LeArquivo;

// The process's scratch folder; created on first use.
inline const fs::path& PastaDoProcesso()
{
    static const teste::PastaTemporaria pasta("kvr-fuzz");
    return pasta.Caminho();
}

// Empties `pasta` (creating it when missing) so each input starts from the same state.
inline void EsvaziaPasta(const fs::path& pasta)
{
    std::error_code ec;
    fs::remove_all(pasta, ec);
    fs::create_directories(pasta);
}

} // namespace kvr::fuzz

// libFuzzer's entry; the corpus replay calls the same function.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho);
