#pragma once
// What may happen to a whole dictionary file, each rule in one place: the 31 dictionaries the catalogue
// holds, a name that is the same dictionary in any letter case, only a regular file of a dictionary's
// size ever replaced, and a copy kept of whatever is replaced or deleted (Dic/anteriores). The name
// dialog, menu Excluir and a download from the handheld all go through here.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "store/Anteriores.h"
#include "store/ArquivoDic.h"
#include "store/Erros.h"
#include "store/GravacaoAtomica.h"

namespace kvr {

// True when one more dictionary file would be the 32nd the folder holds (listed or not).
bool SemLugarParaNovo(const std::filesystem::path& pasta);

// A dictionary file may not be written under this name: something that is not a dictionary stands there
// (a folder, a FIFO, a device, a file far too large), or a new one would be the 32nd.
class ErroDestino : public ErroStore {
public:
    enum Motivo { NaoDicionario, Limite };
    ErroDestino(Motivo motivo, const std::string& problema);
    Motivo Qual() const { return motivo_; }
    // For NaoDicionario: "X.TXT é uma pasta" ... (Windows-1252).
    const std::string& Problema() const { return problema_; }

private:
    Motivo motivo_;
    std::string problema_;
};

// Where dictionary `nome` (Windows-1252) is written: its existing file in any letter case (the exact name
// first; a symbolic link is written through), or a new file. `Nome` is the dictionary's name as the
// catalogue lists it. Throws ErroDestino.
struct DestinoDicionario {
    std::filesystem::path Caminho;
    std::string Nome;
    bool Existe = false;
};
DestinoDicionario DestinoParaGravar(const std::filesystem::path& pasta, const std::string& nome);

// Puts the complete (fixed) file of `gravacao` in the place of dictionary `nome`'s file at `destino`:
// the file there now is kept among the copies first (for `motivo`), and when that fails nothing is
// replaced. A file that already holds those very bytes loses nothing and gives no copy. Throws ErroES or
// ErroDestino (checked again: the folder may have changed since `destino` was found).
void InstalaDicionario(const std::filesystem::path& pasta, const DestinoDicionario& destino,
                       GravacaoAtomica& gravacao, MotivoCopia motivo, std::chrono::system_clock::time_point agora);

// Puts the kept copy `copia` back as dictionary `nome`'s file (made again when it was deleted): the file
// there now is kept among the copies first, so a restore loses nothing. Only a copy that reads whole as
// a dictionary is restored (ErroStore says why not). Throws ErroES or ErroDestino as a download would.
void RestauraCopia(const std::filesystem::path& pasta, const std::string& nome, const std::filesystem::path& copia,
                   std::chrono::system_clock::time_point agora);

// Deletes dictionary `nome` from Dic, keeping its copy first. When the copy cannot be kept, the
// dictionary stays as it was and ErroES says why.
void ExcluiDicionario(const std::filesystem::path& pasta, const std::string& nome,
                      std::chrono::system_clock::time_point agora);

} // namespace kvr
