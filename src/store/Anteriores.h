#pragma once
// Copies of dictionaries that a download replaced or a delete removed, so that neither loses anything
// for good: Dic/anteriores/NOME-AAAAMMDD-HHMMSS.TXT, a folder the catalogue never lists, the last 20
// copies of each name. Restoring one is copying it back into Dic under the dictionary's name.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kvr {

constexpr const char* NomePastaAnteriores = "anteriores";
constexpr int MaxAnterioresPorNome = 20;

std::filesystem::path PastaAnteriores(const std::filesystem::path& pastaDic);

// Writes a copy of `arquivo`, the file of dictionary `nome` (Windows-1252), into the folder of copies
// in one atomic step. `agora` names the copy (a second copy within the same second gets "-2", "-3"
// ...). A copy identical to the newest one of that name is not written again: that one is the copy.
// Only a regular file of at most 1 MiB is copied. Returns the copy's path. Throws ErroES, and then
// nothing was kept. Drops nothing: the operation the copy was kept for prunes once it succeeded.
std::filesystem::path GuardaAnterior(const std::filesystem::path& pastaDic, const std::string& nome,
                                     const std::filesystem::path& arquivo,
                                     std::chrono::system_clock::time_point agora);
// Drops the oldest copies of `nome` beyond 20; one that will not go is only an extra copy. Never throws.
void PodaAnteriores(const std::filesystem::path& pastaDic, const std::string& nome);

// The copies kept of dictionary `nome`, oldest first.
std::vector<std::filesystem::path> Anteriores(const std::filesystem::path& pastaDic, const std::string& nome);

// A kept copy as a user picks one: when it was kept, as its name says ("14/12/2026", "17:03:22").
struct CopiaGuardada {
    std::filesystem::path Caminho;
    std::string Data, Hora;
};
// The copies kept of dictionary `nome`, newest first.
std::vector<CopiaGuardada> CopiasGuardadas(const std::filesystem::path& pastaDic, const std::string& nome);

} // namespace kvr
