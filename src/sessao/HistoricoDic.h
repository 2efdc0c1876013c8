#pragma once
// The states of the loaded dictionary's file, oldest first, as the user's changes made them, and where
// the file stands among them: Desfazer goes back one state, Refazer forward one. A new change drops the
// states ahead (they were undone) and becomes the newest. The history belongs to one dictionary and
// lasts while its file holds the state the history says it does; anything else ends it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvr::sessao {

class HistoricoDic {
public:
    // More states than a day's work: the oldest go first.
    static constexpr std::size_t MaxEstados = 500;

    struct Estado {
        std::string Conteudo;  // the file's bytes
        std::string Mudanca;   // the change that made it from the state before (UTF-8); empty for the first
    };

    // The history of dictionary `dicionario`, when it has one.
    bool De(const std::string& dicionario) const { return dicionario_ && *dicionario_ == dicionario; }
    bool Vazio() const { return estados_.empty(); }
    // Starts the history of `dicionario` at `conteudo`, as the file holds it before the first change.
    void Inicia(const std::string& dicionario, std::string conteudo);
    // A change written: `conteudo` is the file now. The states ahead are dropped.
    void Registra(std::string mudanca, std::string conteudo);
    void Encerra();

    bool PodeDesfazer() const { return posicao_ > 0; }
    bool PodeRefazer() const { return posicao_ + 1 < estados_.size(); }
    // What Desfazer and Refazer would undo or redo (UTF-8), and the file they would write.
    const Estado& Atual() const { return estados_.at(posicao_); }
    const Estado& Anterior() const { return estados_.at(posicao_ - 1); }
    const Estado& Seguinte() const { return estados_.at(posicao_ + 1); }
    // The file was written back one state, or forward one.
    void Volta() { --posicao_; }
    void Avanca() { ++posicao_; }

    // Whether the file holding `tamanho` bytes with digest `resumo` is the state the history stands on.
    bool Confere(std::uintmax_t tamanho, std::uint64_t resumo) const;

private:
    std::optional<std::string> dicionario_;
    std::vector<Estado> estados_;
    std::size_t posicao_ = 0;
};

} // namespace kvr::sessao
