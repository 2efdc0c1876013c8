#pragma once
// The store's door to the file system: every call that can fail goes through here. It is the one
// place for Windows' wide-character paths, and a seam where tests make the Nth call of a kind fail
// (CI runs as root, where permissions cannot make a file unreadable). The program sets no injector.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "store/Erros.h"

namespace kvr {

// Sincronizar: a file's written bytes forced to the disk; SincronizarPasta: a folder's names (a rename in
// it) forced to the disk. Tests record the calls to see a rewrite's order, not only make them fail.
enum class OperacaoArquivo { Abrir, Ler, Escrever, Renomear, Remover, Listar, CriarPasta, Sincronizar, SincronizarPasta };

// Gives the errno value a call must fail with, or 0 to let it run.
using InjetorFalhas = std::function<int(OperacaoArquivo, const std::filesystem::path&)>;
void DefineInjetorFalhas(InjetorFalhas injetor); // an empty one: no failures

// The errno value an injector wants this call to fail with, or 0.
int FalhaInjetada(OperacaoArquivo operacao, const std::filesystem::path& caminho);
// Throws ErroES when an injector wants this call to fail.
void PontoDeFalha(OperacaoArquivo operacao, const std::filesystem::path& caminho);

// The error of a call on `caminho` that failed with errno `numero`. Where the cause is a folder's (a disk
// mounted read-only, a file standing where a folder should, no right to make a folder), it says so in
// Portuguese and names the place; other causes keep the system's texts (ErroES::DeErrno).
ErroES ErroDoSistema(OperacaoArquivo operacao, int numero, const std::filesystem::path& caminho);
// The same for a new file that could not be made at `caminho`: no right to write in its folder, or no
// such folder, is the folder's cause too.
ErroES ErroAoCriarArquivo(int numero, const std::filesystem::path& caminho);
// A path as the user knows it (the system's separators), UTF-8.
std::string CaminhoParaUsuario(const std::filesystem::path& caminho);

// std::fopen for any path; nullptr with errno set on failure (injected failures included).
std::FILE* AbreArquivo(const std::filesystem::path& caminho, const char* modo);
// Opens a regular file for reading. A FIFO or a device is never opened for good (it could block the
// window or never end): ErroES::NaoComum. A folder: "File access denied". Other failures: ErroES.
std::FILE* AbreParaLer(const std::filesystem::path& caminho);
// Creates `pasta` with its parents when missing; throws ErroES with the reason when it cannot.
void CriaPasta(const std::filesystem::path& pasta);
// Up to `n` bytes; fewer only at the end of the file. Throws ErroES on a read error.
std::size_t LeBloco(std::FILE* arquivo, char* destino, std::size_t n, const std::filesystem::path& caminho);
// The whole of a regular file of at most `maximo` bytes; a larger one is never read whole
// (ErroES::GrandeDemais). Throws ErroES.
std::string LeInteiro(const std::filesystem::path& caminho, std::uintmax_t maximo);
// Moves `de` over `para`, replacing it in one step. Throws ErroES.
void Renomeia(const std::filesystem::path& de, const std::filesystem::path& para);
// Removes a file (or a link, never what it points to). Throws ErroES.
void RemoveArquivo(const std::filesystem::path& caminho);
// Forces what was written to `arquivo` (open at `caminho`) onto the disk, so that a rename after it
// never puts an empty or partial file in the target's place after a power cut. Throws ErroES.
void SincronizaArquivo(std::FILE* arquivo, const std::filesystem::path& caminho);
// Forces the names of `pasta` (a rename just done in it) onto the disk. Never throws: the rename has
// happened; Windows' write-through rename needs nothing more.
void SincronizaPasta(const std::filesystem::path& pasta);

} // namespace kvr
