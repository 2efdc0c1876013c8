#pragma once
// What the link needs from the window that hosts it (the main window in the program, a fake in tests).
#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace kvr::link {

class AnfitriaoLink {
public:
    virtual ~AnfitriaoLink() = default;

    // Parent of the progress dialog and of the link's message boxes.
    virtual QWidget* JanelaPai() = 0;
    // For "Salvar no Palm": true when the serial port is open; otherwise tells why not and returns false.
    virtual bool ExigePortaAberta() { return true; }
    // The dictionary folder; received files land here and nowhere else.
    virtual std::filesystem::path PastaDic() = 0;
    // The catalogue `Nome` (Windows-1252) of the dictionary selected in the drop-down right now, or
    // nothing when no dictionary is selected.
    virtual std::optional<std::string> NomeSelecionado() = 0;
    // For "Salvar no Palm": true when a dictionary is selected; otherwise refuses as the add command
    // does ("Primeiro selecione um dicionário" with the focus on the drop-down, or "Primeiro cadastre
    // um dicionário") and returns false.
    virtual bool ExigeDicionarioSelecionado() = 0;
    // After the handheld's code 255: refill the catalogue and the drop-down from the folder, select
    // every item equal to `nome` (exact, without running the drop-down's change handler), read that
    // dictionary into the feature table and show the list again. Errors go up to the caller.
    virtual void AtualizaAposRecepcao(const std::string& nome) = 0;
    // The handheld's code 6 has just replaced (or created) the file of dictionary `nome`: a table
    // read from that file is stale from now on.
    virtual void ArquivoRecebido(const std::string& nome) { (void)nome; }
    // How the last transfer ended, for the user to see without a click (UTF-8).
    virtual void MostraSituacao(const std::string& textoUtf8) { (void)textoUtf8; }
};

} // namespace kvr::link
