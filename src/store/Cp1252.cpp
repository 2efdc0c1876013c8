#include "store/Cp1252.h"

#include <cstdint>
#include <cstdio>

namespace kvr {

namespace {
// Code points of bytes 0x80..0x9F; the five unassigned bytes map to the C1 control of the same value,
// as Windows does, so every byte survives a round trip.
constexpr char32_t Faixa80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

void AnexaUtf8(std::string& saida, char32_t c)
{
    if (c < 0x80) {
        saida += static_cast<char>(c);
    } else if (c < 0x800) {
        saida += static_cast<char>(0xC0 | (c >> 6));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        saida += static_cast<char>(0xE0 | (c >> 12));
        saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        saida += static_cast<char>(0xF0 | (c >> 18));
        saida += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t DecodificaUtf8(std::string_view s, std::size_t i, char32_t& c)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n;
    char32_t minimo;
    if (b0 < 0x80) { c = b0; return 1; }
    if ((b0 & 0xE0) == 0xC0) { n = 2; c = b0 & 0x1F; minimo = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { n = 3; c = b0 & 0x0F; minimo = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { n = 4; c = b0 & 0x07; minimo = 0x10000; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

int ByteCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int k = 0; k < 32; ++k)
        if (Faixa80[k] == c) return 0x80 + k;
    return -1;
}

std::string Cp1252ParaUtf8(std::string_view cp1252)
{
    std::string saida;
    saida.reserve(cp1252.size() + cp1252.size() / 4);
    for (const char ch : cp1252) {
        const auto b = static_cast<unsigned char>(ch);
        AnexaUtf8(saida, b >= 0x80 && b < 0xA0 ? Faixa80[b - 0x80] : char32_t(b));
    }
    return saida;
}

std::string Utf8ParaCp1252(std::string_view utf8)
{
    std::string saida;
    saida.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t n = DecodificaUtf8(utf8, i, c);
        if (n == 0) { // not UTF-8: the byte is taken as it is
            saida += utf8[i++];
            continue;
        }
        const int b = ByteCp1252(c);
        saida += b < 0 ? '?' : static_cast<char>(b);
        i += n;
    }
    return saida;
}

std::vector<char32_t> ForaDoCp1252(std::string_view utf8)
{
    std::vector<char32_t> fora;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t n = DecodificaUtf8(utf8, i, c);
        if (n == 0) { // a byte that is not UTF-8 is kept as it is: it has its form
            ++i;
            continue;
        }
        if (ByteCp1252(c) < 0)
            fora.push_back(c);
        i += n;
    }
    return fora;
}

std::optional<std::string> NomeCp1252(std::string_view utf8)
{
    if (!ForaDoCp1252(utf8).empty())
        return std::nullopt;
    return Utf8ParaCp1252(utf8);
}

std::string CodigosUnicode(const std::vector<char32_t>& caracteres)
{
    std::string texto;
    for (const char32_t c : caracteres) {
        char codigo[16];
        std::snprintf(codigo, sizeof codigo, "U+%04X", static_cast<unsigned>(c));
        texto += (texto.empty() ? "" : " ") + std::string(codigo);
    }
    return texto;
}

} // namespace kvr
