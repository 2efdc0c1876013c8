#pragma once
// Windows-1252 <-> UTF-8. Store texts are Windows-1252 bytes; file names on disk and Qt take UTF-8.
#include <string>
#include <string_view>

namespace kvr {

std::string Cp1252ParaUtf8(std::string_view cp1252);
// Characters outside Windows-1252 become '?'; bytes that are not valid UTF-8 are kept as they are.
std::string Utf8ParaCp1252(std::string_view utf8);

// The UTF-8 sequence at `i`: its code point in `c` and its length, or 0 when it is not valid UTF-8.
std::size_t DecodificaUtf8(std::string_view utf8, std::size_t i, char32_t& c);
// Appends code point `c` (below U+110000) to `saida` as UTF-8.
void AnexaUtf8(std::string& saida, char32_t c);
// The Windows-1252 byte of a code point, or -1 when it has none.
int ByteCp1252(char32_t c);

} // namespace kvr
