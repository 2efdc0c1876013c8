#pragma once
// The one line a long or random test prints about its run, "[ name ] what it did", and the seed of a
// random test. Header only and standard C++ only, as the store's tests for Windows use them too.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace kvr::teste {

inline void LinhaDeProgresso(const std::string& teste, const std::string& texto)
{
    std::printf("[ %s ] %s\n", teste.c_str(), texto.c_str());
    std::fflush(stdout);
}

// The environment variable that replays a random test's run with the seed it printed.
inline constexpr const char* VariavelSemente = "KVR_TEST_SEED";

// The seed of a random test: KVR_TEST_SEED when set, else a fresh one. It is printed at once, so a
// run that hangs or crashes has told it as well.
inline unsigned SementeDoTeste(const std::string& teste)
{
    const char* dada = std::getenv(VariavelSemente);
    const unsigned semente =
        dada && *dada ? static_cast<unsigned>(std::strtoul(dada, nullptr, 10)) : std::random_device{}();
    LinhaDeProgresso(teste, "seed " + std::to_string(semente) + " (replay: " + VariavelSemente + "="
                                + std::to_string(semente) + ")");
    return semente;
}

} // namespace kvr::teste
