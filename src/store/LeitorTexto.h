#pragma once
// Reads a Windows-1252 text file by lines. A line ends at CR (an LF right after it goes with it) or at
// a lone LF, so files from any editor read alike; a byte 26 ends the file. Reads in blocks, so a file
// of any size streams through a small buffer.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "store/Registros.h"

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
    std::string LeLinha();                  // up to the line end, whole; then past it
    std::string LeLinha(std::size_t maximo, bool* cortada); // keeps at most `maximo` bytes
    // Passes the next line's bytes to `aoByte` one by one without keeping them, then moves past its end.
    template <class F>
    void PercorreLinha(F&& aoByte);
    int Linha() const { return linha_; } // 1-based number of the line the next byte belongs to

    // Reads the rest of the file and gives the size and FNV-1a digest of all its bytes, byte 26 and
    // what follows included: the file as it was while this reader had it open.
    std::uintmax_t TamanhoTotal();
    std::uint64_t ResumoTotal();

private:
    static constexpr int FimDeArquivo = -1;
    static constexpr int ByteFimDeTexto = 26; // ends a text file for every reader
    int Espia();   // the next byte, or FimDeArquivo at the physical end
    void Avanca(); // past the byte Espia gave
    bool FimDeLinha(int c); // consumes the line end that begins with `c`, if it is one
    void LeAteOFim();

    std::FILE* arquivo_ = nullptr;
    std::filesystem::path caminho_;
    std::array<char, 64 * 1024> bloco_; // only its first tamanho_ bytes are ever read: no need to clear it
    std::size_t posicao_ = 0;
    std::size_t tamanho_ = 0;
    int linha_ = 1;
    std::uintmax_t lidos_ = 0;
    std::uint64_t resumo_ = ResumoInicial;
};

template <class F>
void LeitorTexto::PercorreLinha(F&& aoByte)
{
    for (int c = Espia(); c != FimDeArquivo && c != ByteFimDeTexto; c = Espia()) {
        Avanca();
        if (FimDeLinha(c))
            return;
        aoByte(static_cast<char>(c));
    }
}

} // namespace kvr
