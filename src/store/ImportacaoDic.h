#pragma once
// Reading a file from anywhere for "Importar…": a dictionary file (.TXT, the program's line format) or a
// spreadsheet's CSV (Tipo;Nome;Tempo, the time as hh:mm:ss), in Windows-1252, UTF-8 or UTF-16. Each line
// gives a feature under the rules of Incluir (the name rule, the time's limits) or the reason it cannot
// be used; then the features are weighed against the dictionary they would go into (a name it already
// has, a name twice in the file, more than 100 features).
//
// The features are Windows-1252, as the store keeps them; the reasons and a line's text are UTF-8, since
// they may have to show a character that Windows-1252 has no form for.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Registros.h"

namespace kvr {

enum class FormatoImportacao { Dicionario, Planilha }; // .TXT, .CSV

// By the file's extension, in any letter case; nothing for any other.
std::optional<FormatoImportacao> FormatoDeImportacao(const std::filesystem::path& arquivo);

struct FeicaoLida {
    int Linha = 0;        // 1-based, as an editor counts lines
    RegistroFei Feicao;   // as it would be stored
    std::string NomeLido; // the name as the file has it (UTF-8), when the name rule changed it; else empty
    std::string Texto;    // the line as the file has it (UTF-8)
};

struct LinhaRecusada {
    int Linha = 0;
    std::string Motivo; // UTF-8
    std::string Texto;  // the line as the file has it (UTF-8)
};

struct LeituraImportacao {
    FormatoImportacao Formato = FormatoImportacao::Dicionario;
    std::string Codificacao;         // "UTF-8", "UTF-8 com BOM", "UTF-16 LE", "UTF-16 BE", "Windows-1252"
    std::vector<FeicaoLida> Feicoes; // in the file's order
    std::vector<LinhaRecusada> Recusadas;
};

// Decodes and reads `bytes` as a file of format `formato`. Never throws.
LeituraImportacao LeImportacao(std::string_view bytes, FormatoImportacao formato);
// Reads the file at `arquivo` (at most 1 MiB, a regular file; the format by its extension). Throws
// ErroES when it cannot be read, ErroStore when its extension is neither .TXT nor .CSV.
LeituraImportacao LeImportacao(const std::filesystem::path& arquivo);

// What would go into a dictionary that holds `existentes` (its features in order; `nomeDicionario`
// Windows-1252, for the reasons): the features it takes, in the file's order, and every line it does not,
// by line number, the reading's refusals included.
struct ClassificacaoImportacao {
    std::vector<FeicaoLida> Incluidas;
    std::vector<LinhaRecusada> Recusadas;
};
ClassificacaoImportacao ClassificaImportacao(const LeituraImportacao& leitura, const std::vector<RegistroFei>& existentes,
                                             const std::string& nomeDicionario);

} // namespace kvr
