#pragma once
// Copies of dictionaries kept so that no replace or delete loses anything for good, in a folder the
// catalogue never lists (Dic/anteriores): the versions of each name, the last 20 of them; and, apart in
// Dic/anteriores/recusados, what a download brought that could not be taken (damaged content), the
// last 10 of each name, which never push a version out.
//
// A copy's name says what it is: NOME-AAAAMMDD-HHMMSS-N-motivo.TXT. The date and time are the clock's,
// for people; N is the order of creation the program keeps (one more than any copy there), so the
// order never depends on the clock being right. Copies that older versions of the program kept,
// NOME-AAAAMMDD-HHMMSS.TXT and NOME-AAAAMMDD-HHMMSS-2.TXT ..., are older than any numbered one and go
// among themselves by their names.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvr {

constexpr const char* NomePastaAnteriores = "anteriores";
constexpr const char* NomePastaRecusados = "recusados";
constexpr int MaxAnterioresPorNome = 20;
constexpr int MaxRecusadosPorNome = 10;

// Why a copy was kept. The word each leaves in the copy's name: palm, excluido, restaurado,
// outro_programa, recusado; a copy from before there were reasons has none (Desconhecido).
enum class MotivoCopia { Desconhecido, Palm, Excluido, Restauracao, OutroPrograma, Recusado };

std::filesystem::path PastaAnteriores(const std::filesystem::path& pastaDic);
std::filesystem::path PastaRecusados(const std::filesystem::path& pastaDic);

// Keeps `arquivo`, the file of dictionary `nome` (Windows-1252), as its newest version, in one atomic
// step, and returns the copy's path. Nothing is kept of nothing: an empty file, or one identical to the
// newest version of that name, gives no copy (std::nullopt) and counts against no limit. Only a regular
// file of at most 1 MiB is copied. Throws ErroES, and then nothing was kept. Drops nothing: the
// operation the copy was kept for prunes once it succeeded (PodaAnteriores).
std::optional<std::filesystem::path> GuardaAnterior(const std::filesystem::path& pastaDic, const std::string& nome,
                                                    const std::filesystem::path& arquivo, MotivoCopia motivo,
                                                    std::chrono::system_clock::time_point agora);
// The same for content held in memory: a feature table as it stood when another program changed its
// file under it.
std::optional<std::filesystem::path> GuardaConteudoAnterior(const std::filesystem::path& pastaDic,
                                                            const std::string& nome, const std::string& conteudo,
                                                            MotivoCopia motivo,
                                                            std::chrono::system_clock::time_point agora);
// Drops the oldest versions of `nome` beyond 20, never `poupada` (the copy just made); one that will not
// go is only an extra copy. Never throws.
void PodaAnteriores(const std::filesystem::path& pastaDic, const std::string& nome,
                    const std::filesystem::path& poupada = {});

// Keeps what a download of `nome` brought and could not be taken, apart from the versions, and drops the
// oldest of those beyond 10 (never this one). The same content as the newest such copy is not kept
// twice. Returns where it is. Throws ErroES, and then nothing was kept.
std::filesystem::path GuardaRecusado(const std::filesystem::path& pastaDic, const std::string& nome,
                                     const std::filesystem::path& arquivo, std::chrono::system_clock::time_point agora);

// The versions kept of dictionary `nome`, oldest first (refused downloads not among them).
std::vector<std::filesystem::path> Anteriores(const std::filesystem::path& pastaDic, const std::string& nome);

// A kept copy as a user picks one: when it was kept as its name says ("14/12/2026", "17:03:22"), why,
// and whether it is a refused download rather than a version.
struct CopiaGuardada {
    std::filesystem::path Caminho;
    std::string Data, Hora;
    MotivoCopia Motivo = MotivoCopia::Desconhecido;
    bool Recusada = false;
};
// Every copy kept of dictionary `nome`, versions and refused downloads, newest first.
std::vector<CopiaGuardada> CopiasGuardadas(const std::filesystem::path& pastaDic, const std::string& nome);

// The names (Windows-1252) that have copies, each once, in name order, and for each the place of its
// newest copy in the order of creation (the highest is the copy kept last of all).
struct NomeComCopias {
    std::string Nome;
    std::int64_t UltimaOrdem = 0; // 0: only copies from before the order was kept
};
std::vector<NomeComCopias> NomesComCopias(const std::filesystem::path& pastaDic);

} // namespace kvr
