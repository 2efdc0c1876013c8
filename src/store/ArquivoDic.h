#pragma once
// The dictionary folder and the dictionary files: create, write, read, count, measure.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/GravacaoAtomica.h"
#include "store/Registros.h"

namespace kvr {

// The folder `Dic` inside `pastaPrograma`, created with its parents when missing (a failure is left
// for the next file operation to report).
std::filesystem::path DiretotioDic(const std::filesystem::path& pastaPrograma);
// Creates `pasta` with its parents when missing; never throws.
void GarantePasta(const std::filesystem::path& pasta);

// Two Windows-1252 names equal but for letter case (accented letters included), as a file system that
// ignores letter case compares them.
bool IguaisSemCaixa(std::string_view a, std::string_view b);

// The file of dictionary `nome` (Windows-1252): an existing NOME.TXT whose extension is in any letter
// case, else pasta/NOME.TXT.
std::filesystem::path CaminhoArqDicionario(const std::filesystem::path& pasta, const std::string& nome);
// True when a file of that name exists, the whole name compared without letter case, as a file
// system that ignores it would.
bool ExisteArqDicionario(const std::filesystem::path& pasta, const std::string& nome);

// Creates an empty dictionary file. Never empties an existing one: if one exists (in any letter case)
// it throws ErroES (code 80, "I/O error 80").
void CriaArqDicionario(const std::filesystem::path& pasta, const std::string& nome);

// Writes BufferFei to the file of `nome` in one atomic replacement. Throws ErroTabelaIncompleta when
// the table does not hold the whole file it came from.
void GravaArqDicionario(ArmazemDic& armazem, const std::string& nome);
// The bytes GravaArqDicionario writes for the table: one line per feature, CR LF after each.
std::string ConteudoArqDicionario(const ArmazemDic& armazem);
// Writes `conteudo` as the file of `nome`, as GravaArqDicionario writes the table: one atomic
// replacement, only while the file is still what the table was read from (ErroTabelaDesatualizada).
// The table's origin becomes the new file; the table itself is not read again.
void GravaConteudoArqDicionario(ArmazemDic& armazem, const std::string& nome, std::string_view conteudo);

// Reads the file of `nome` into BufferFei (reset beforehand by the caller). Sets TabelaFeiCompleta
// only when the whole file was taken. Throws ErroES or ErroConversao, leaving what was read.
void LerRegistroLinha(ArmazemDic& armazem, const std::string& nome);

// Why the dictionary file `arquivo` cannot be read whole into a feature table (the first reason, as an
// edit refused on it would say), or nothing when it can. Never throws.
std::optional<std::string> ProblemaDeLeitura(const std::filesystem::path& arquivo);

// A dictionary file outside the catalogue (a kept copy): the features it holds, as a read shows them,
// and why it does not read whole (Windows-1252; empty when it does). Never throws: a file that cannot
// be read holds no features, and says why.
struct LeituraAvulsa {
    std::vector<RegistroFei> Feicoes;
    std::string Problema;
};
LeituraAvulsa LeArquivoAvulso(const std::filesystem::path& arquivo);

std::int32_t NumFeicoesArq(const std::filesystem::path& caminho);
std::int32_t TamanhoArq(const std::filesystem::path& caminho); // "Cannot open file %s" on failure

// A dictionary's file found by its whole name without letter case, as a file system that ignores case
// would open it: the path and the dictionary's name as the catalogue lists it (Windows-1252).
struct ArquivoExistente {
    std::filesystem::path Caminho;
    std::string Nome;
};
// The regular file whose name is `nome` + ".TXT" in any letter case; an exact match of `nome` wins,
// then the first in name order. Nothing when there is none.
std::optional<ArquivoExistente> LocalizaArqDicionarioSemCaixa(const std::filesystem::path& pasta,
                                                              const std::string& nome);

} // namespace kvr
