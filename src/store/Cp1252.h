#pragma once
// Windows-1252 <-> UTF-8. Store texts are Windows-1252 bytes; file names on disk and Qt take UTF-8.
#include <string>
#include <string_view>

namespace kvr {

std::string Cp1252ParaUtf8(std::string_view cp1252);
// Characters outside Windows-1252 become '?'; bytes that are not valid UTF-8 are kept as they are.
std::string Utf8ParaCp1252(std::string_view utf8);

} // namespace kvr
