#pragma once
// The command codes of the link, with the frame that carries them. The numbers are the same in both
// directions; what each side does on one differs. Plain C++, so the handheld simulator shares it.
#include <cstdint>
#include <string>

namespace kvr::protocolo {

enum Codigo : std::uint8_t {
    Abre = 0,        // desktop: opens a communication; handheld: an answer (any frame counts as one)
    Oferece = 1,     // desktop: asks the handheld to take a dictionary; handheld: offers one of its own
    Aceita = 2,      // the other side may send its dictionary
    Nome = 3,        // the dictionary's name follows, one byte per character
    FimNome = 4,     // the name is complete
    Conteudo = 5,    // the dictionary's lines follow
    FimConteudo = 6, // the lines are complete
    FimTroca = 255,  // end of the exchange
};

constexpr std::uint8_t BytePrefixo = 0xFF;
constexpr int TamanhoPrefixo = 4;
constexpr int TamanhoQuadro = TamanhoPrefixo + 1;

// The frame for `codigo`: four 0xFF and the code, with no length, checksum or escaping.
inline std::string Quadro(std::uint8_t codigo)
{
    return std::string(TamanhoPrefixo, static_cast<char>(BytePrefixo)) + static_cast<char>(codigo);
}

} // namespace kvr::protocolo
