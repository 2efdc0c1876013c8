#pragma once
// A fresh dictionary folder per test, removed afterwards, with small helpers to put bytes in and take
// them out.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include "store/Registros.h"
#include "support/Arquivos.h"

namespace kvr::teste {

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
        temporaria_ = std::make_unique<PastaTemporaria>("kvr-store");
        raiz_ = temporaria_->Caminho();
        pasta_ = raiz_ / "Dic";
        fs::create_directory(pasta_);
        armazem_.Pasta = pasta_;
    }
    void TearDown() override { temporaria_.reset(); }

    // Writes the file of dictionary `nome` (extension ".TXT") with exactly these bytes.
    void Arquivo(const std::string& nome, const std::string& bytes) { EscreveArquivo(pasta_ / (nome + ".TXT"), bytes); }
    std::string Conteudo(const std::string& nome) { return LeArquivo(pasta_ / (nome + ".TXT")); }

    std::unique_ptr<PastaTemporaria> temporaria_;
    fs::path raiz_;
    fs::path pasta_;
    ArmazemDic armazem_;
};

} // namespace kvr::teste
