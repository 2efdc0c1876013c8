#pragma once
// Reads a Windows-1252 text file by lines: only CR ends a line (an LF right after it goes with it,
// a lone LF is an ordinary character) and a byte 26 ends the file.
#include <cstdio>
#include <filesystem>
#include <string>

namespace kvr {

class LeitorTexto {
public:
    // Throws ErroES ("File not found", ...) when the file cannot be opened.
    explicit LeitorTexto(const std::filesystem::path& caminho);
    ~LeitorTexto();
    LeitorTexto(const LeitorTexto&) = delete;
    LeitorTexto& operator=(const LeitorTexto&) = delete;

    bool Fim();                             // at the physical end or at a byte 26
    bool HaBytesAposFim();                  // at a byte 26 with more bytes behind it
    void PulaBrancos();                     // skips every byte <= 32, across line ends
    std::string LeLinha();                  // up to the next CR, whole; then past the CR and one LF
    std::string LeLinha(std::size_t maximo, bool* cortada); // keeps at most `maximo` bytes

private:
    int Espia();
    int Le();
    std::FILE* arquivo_ = nullptr;
    std::filesystem::path caminho_;
};

} // namespace kvr
