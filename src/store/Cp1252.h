#pragma once
// Windows-1252 <-> UTF-8. Store texts are Windows-1252 bytes; file names on disk and Qt take UTF-8.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvr {

std::string Cp1252ParaUtf8(std::string_view cp1252);
// Characters outside Windows-1252 become '?'; bytes that are not valid UTF-8 are kept as they are.
std::string Utf8ParaCp1252(std::string_view utf8);
// The characters of `utf8` that have no Windows-1252 form, in order (none: Utf8ParaCp1252 loses nothing).
// A name with any is never taken for another: both ŁĄKA and ŁĘKA would read "??KA".
std::vector<char32_t> ForaDoCp1252(std::string_view utf8);
// The Windows-1252 form of a UTF-8 name, or nothing when a character of it has none.
std::optional<std::string> NomeCp1252(std::string_view utf8);
// "U+0141 U+0104": those characters as a user can tell them apart in a Windows-1252 text.
std::string CodigosUnicode(const std::vector<char32_t>& caracteres);

// The UTF-8 sequence at `i`: its code point in `c` and its length, or 0 when it is not valid UTF-8.
std::size_t DecodificaUtf8(std::string_view utf8, std::size_t i, char32_t& c);
// Appends code point `c` (below U+110000) to `saida` as UTF-8.
void AnexaUtf8(std::string& saida, char32_t c);
// The Windows-1252 byte of a code point, or -1 when it has none.
int ByteCp1252(char32_t c);

} // namespace kvr
