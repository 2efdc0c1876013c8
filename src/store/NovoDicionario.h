#pragma once
// A new dictionary that is born with features (Duplicar, Importar as a new dictionary): it appears in Dic
// whole or not at all, under the rules of a new dictionary (never over an existing file in any letter
// case, never a 32nd).
#include <filesystem>
#include <string>
#include <string_view>

namespace kvr {

// Creates dictionary `nome` (Windows-1252) holding `conteudo`. Throws ErroES (code 80 when a file of that
// name exists in any letter case), or ErroDestino when it would be the 32nd; then nothing was made.
void CriaDicionarioCom(const std::filesystem::path& pasta, const std::string& nome, std::string_view conteudo);

} // namespace kvr
