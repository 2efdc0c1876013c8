#pragma once
// What the link needs from the program that hosts it (the window's session in the program, a fake in
// tests). Plain C++: the host needs no Qt to implement it.
#include <filesystem>
#include <optional>
#include <string>

namespace kvr::link {

class AnfitriaoLink {
public:
    virtual ~AnfitriaoLink() = default;

    // The dictionary folder; received files land here and nowhere else.
    virtual std::filesystem::path PastaDic() = 0;
    // The catalogue `Nome` (Windows-1252) of the dictionary selected right now, or nothing when no
    // dictionary is selected: the one an upload sends.
    virtual std::optional<std::string> NomeSelecionado() = 0;
    // After the handheld's code 255: refill the catalogue from the folder, show dictionary `nome` (the
    // one this communication stored; "" when none) and read it into the feature table. Errors go up to
    // the caller.
    virtual void AtualizaAposRecepcao(const std::string& nome) = 0;
    // The handheld's code 6 has just replaced (or created) the file of dictionary `nome`: a table read
    // from that file is stale from now on.
    virtual void ArquivoRecebido(const std::string& nome) { (void)nome; }
    // How the last communication ended, for the user to see without a click (UTF-8).
    virtual void MostraSituacao(const std::string& textoUtf8) { (void)textoUtf8; }
    // An upload begins (true) or has ended (false): in between, the program's commands wait, as under
    // a modal dialog, while its window repaints and answers.
    virtual void EnvioEmCurso(bool emCurso) { (void)emCurso; }
};

} // namespace kvr::link
