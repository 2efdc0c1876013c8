#pragma once
// The files of the handheld's transfers, as the session hosts the link. A download: where the dictionary
// goes (its file in any letter case, or a new one), the temporary file its content goes into, and at its
// close whether it replaces the dictionary (kept among the copies first) or is kept aside as damaged. An
// upload: the lines of the file it sends. The link says when; this decides what, with the store's rules.
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "link/AnfitriaoLink.h"
#include "link/Desfecho.h"
#include "store/Dicionarios.h"
#include "store/GravacaoAtomica.h"

namespace kvr::sessao {

class RecepcaoDic {
public:
    explicit RecepcaoDic(std::filesystem::path pastaDic) : pasta_(std::move(pastaDic)) {}

    // The download of `nome` (Windows-1252) begins: the dictionary's name as listed, its temporary file
    // open; or why not, with nothing made. Throws ErroStore when the file cannot be made.
    std::variant<std::string, link::Recusa> Abre(const std::string& nome);
    void Grava(std::string_view bytes); // throws ErroES
    // The content is complete: the dictionary's name once installed, or why it was refused (unreadable
    // or not in a writer's form: kept among the copies). Throws ErroStore, and then nothing was replaced.
    std::variant<std::string, link::Recusa> Conclui();
    void Descarta(); // never throws
    bool Aberta() const { return arquivo_.Aberta() || arquivo_.Fixada(); }

private:
    link::Recusa RecusaDestino(const ErroDestino& erro) const;

    std::filesystem::path pasta_;
    DestinoDicionario destino_;
    GravacaoAtomica arquivo_;
};

// The lines of dictionary `nome`'s file in `pastaDic` as an upload sends them, read whole, and its
// feature count. Throws ErroStore: a missing file ("File not found"), one that cannot be read, or one far
// larger than any dictionary (which took its place): nothing is sent.
link::ConteudoEnvio ConteudoParaEnvio(const std::filesystem::path& pastaDic, const std::string& nome);

} // namespace kvr::sessao
