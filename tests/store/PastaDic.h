#pragma once
// A fresh dictionary folder per test, removed afterwards, with small helpers to put bytes in and take
// them out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#ifdef _WIN32
#include <random>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include "store/Registros.h"

namespace kvr::teste {

namespace fs = std::filesystem;

inline fs::path CriaPastaTemporaria()
{
#ifdef _WIN32
    std::random_device semente;
    std::mt19937_64 aleatorio(semente());
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        const fs::path pasta = fs::temp_directory_path() / ("kvr-store-" + std::to_string(aleatorio()));
        if (fs::create_directory(pasta))
            return pasta;
    }
    throw std::runtime_error("no new temporary folder");
#else
    std::string modelo = (fs::temp_directory_path() / "kvr-store-XXXXXX").string();
    if (!::mkdtemp(modelo.data()))
        throw std::runtime_error("mkdtemp failed");
    return modelo;
#endif
}

inline void EscreveBytes(const fs::path& caminho, const std::string& bytes)
{
    std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
    arquivo.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!arquivo)
        throw std::runtime_error("cannot write " + caminho.string());
}

inline std::string LeBytes(const fs::path& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo)
        throw std::runtime_error("cannot read " + caminho.string());
    return std::string(std::istreambuf_iterator<char>(arquivo), {});
}

inline std::set<std::string> NomesNaPasta(const fs::path& pasta)
{
    std::set<std::string> nomes;
    for (const auto& entrada : fs::directory_iterator(pasta))
        nomes.insert(entrada.path().filename().u8string());
    return nomes;
}

#ifdef _WIN32
// How many files inside `pasta` someone holds open: a file nobody holds opens with no sharing at all.
inline int ArquivosAbertosEm(const fs::path& pasta)
{
    int abertos = 0;
    for (const auto& entrada : fs::recursive_directory_iterator(pasta)) {
        if (!entrada.is_regular_file())
            continue;
        const HANDLE arquivo = ::CreateFileW(entrada.path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (arquivo == INVALID_HANDLE_VALUE)
            ++abertos;
        else
            ::CloseHandle(arquivo);
    }
    return abertos;
}
#else
// How many of this process's open file descriptors point at something inside `pasta`.
inline int ArquivosAbertosEm(const fs::path& pasta)
{
    const std::string prefixo = fs::canonical(pasta).string() + "/";
    int abertos = 0;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        const fs::path alvo = fs::read_symlink(fd.path(), ec);
        if (!ec && alvo.string().rfind(prefixo, 0) == 0)
            ++abertos;
    }
    return abertos;
}
#endif

// The store works on <temp>/Dic; the parent is there so tests can also start with no Dic at all.
class PastaDicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        raiz_ = CriaPastaTemporaria();
        pasta_ = raiz_ / "Dic";
        fs::create_directory(pasta_);
        armazem_.Pasta = pasta_;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(raiz_, ec);
    }

    // Writes the file of dictionary `nome` (extension ".TXT") with exactly these bytes.
    void Arquivo(const std::string& nome, const std::string& bytes) { EscreveBytes(pasta_ / (nome + ".TXT"), bytes); }
    std::string Conteudo(const std::string& nome) { return LeBytes(pasta_ / (nome + ".TXT")); }

    fs::path raiz_;
    fs::path pasta_;
    ArmazemDic armazem_;
};

} // namespace kvr::teste
