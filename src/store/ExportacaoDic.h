#pragma once
// "Exportar…": the loaded dictionary written outside Dic, as a spreadsheet's CSV (UTF-8 with a byte-order
// mark, ';' between the columns Tipo;Nome;Tempo as pt_BR spreadsheets expect, the time as hh:mm:ss) or
// as its dictionary file, byte for byte.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Registros.h"

namespace kvr {

enum class FormatoExportacao { Planilha, Dicionario }; // .csv, .txt

// By the file's extension, in any letter case; nothing for any other.
std::optional<FormatoExportacao> FormatoDeExportacao(const std::filesystem::path& arquivo);

// The CSV of `feicoes` (names Windows-1252), with its header line and CR LF line ends.
std::string PlanilhaDeFeicoes(const std::vector<RegistroFei>& feicoes);

// Writes `conteudo` at `destino` in one atomic replacement. Throws ErroES.
void GravaExportacao(const std::filesystem::path& destino, std::string_view conteudo);

// True when `caminho` lies in `pasta` or below it (both as they are on disk, links followed).
bool DentroDaPasta(const std::filesystem::path& caminho, const std::filesystem::path& pasta);

} // namespace kvr
