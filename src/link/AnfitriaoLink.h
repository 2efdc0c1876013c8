#pragma once
// What the link needs from the program that hosts it (the window's session in the program, a fake in
// tests). The link speaks the protocol; the host keeps the files: it decides where a download goes, writes
// its content, installs or refuses it, and gives the lines an upload sends. Plain C++: the host needs no
// Qt to implement it.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "link/Desfecho.h"

namespace kvr::link {

// What an upload sends: the lines of a dictionary's file without their line ends, and how many features
// the file holds (the progress bar's maximum).
struct ConteudoEnvio {
    std::vector<std::string> Linhas;
    int Feicoes = 0;
};

class AnfitriaoLink {
public:
    virtual ~AnfitriaoLink() = default;

    // --- a download: name (code 3), open (4), content (5), close (6) ---
    // Code 4 for the received name `nome` (Windows-1252, already free of control and path bytes): the
    // download's temporary file is open, and the name of the dictionary it goes to (as the catalogue
    // lists it); or why it is refused, and then nothing was made. Store errors go up.
    virtual std::variant<std::string, Recusa> AbreRecepcao(const std::string& nome) = 0;
    // Content bytes, in the order received. Store errors go up; the link then drops the download.
    virtual void GravaRecepcao(std::string_view bytes) = 0;
    // Code 6: the content is complete. The name of the dictionary stored (as the catalogue lists it), or
    // why it was refused. Store errors go up, and then nothing was replaced.
    virtual std::variant<std::string, Recusa> ConcluiRecepcao() = 0;
    // The download ends unfinished (cut off, out of order, refused, too large): nothing of it stays.
    // Never throws.
    virtual void DescartaRecepcao() = 0;

    // After the end of an exchange: refill the catalogue from the folder, show dictionary `nome` (the
    // one this communication stored; "" when none) and read it into the feature table. Errors go up.
    virtual void AtualizaAposRecepcao(const std::string& nome) = 0;
    // A download has just replaced (or created) the file of dictionary `nome`: a table read from that
    // file is stale from now on.
    virtual void ArquivoRecebido(const std::string& nome) { (void)nome; }

    // --- an upload ---
    // The dictionary `nome`'s lines as its file holds them now, read whole. Store errors go up (a
    // missing file, one that cannot be read or is far larger than a dictionary): nothing is sent.
    virtual ConteudoEnvio ConteudoParaEnvio(const std::string& nome) = 0;
    // An upload begins (true) or has ended (false): in between, the program's commands wait, as under
    // a modal dialog, while its window repaints and answers.
    virtual void EnvioEmCurso(bool emCurso) { (void)emCurso; }

    // How the last communication ended, for the user to see without a click.
    virtual void MostraDesfecho(const Desfecho& desfecho) { (void)desfecho; }
};

} // namespace kvr::link
