#pragma once
// A file written beside its target under a temporary name (never matching *.TXT), flushed to disk and
// renamed over the target only when complete: a crash leaves the old content or the new, never a part.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace kvr {

class GravacaoAtomica {
public:
    GravacaoAtomica() = default;
    // Opens a new temporary file in the target's folder. Throws ErroES.
    explicit GravacaoAtomica(std::filesystem::path destino);
    ~GravacaoAtomica(); // discards an unfinished file
    GravacaoAtomica(const GravacaoAtomica&) = delete;
    GravacaoAtomica& operator=(const GravacaoAtomica&) = delete;
    GravacaoAtomica(GravacaoAtomica&& outro) noexcept;
    GravacaoAtomica& operator=(GravacaoAtomica&& outro) noexcept;

    bool Aberta() const { return arquivo_ != nullptr; }
    // Fixed (Fixa): complete on disk under its temporary name, not yet in the target's place.
    bool Fixada() const { return fixada_; }
    const std::filesystem::path& Destino() const { return destino_; }
    const std::filesystem::path& Temporario() const { return temporario_; }
    void Grava(std::string_view bytes); // throws ErroES
    // Flush, sync and close: the temporary file now holds its whole content, which can be read and
    // checked before it replaces anything. Throws ErroES, and then the file is gone.
    void Fixa();
    void Instala();                     // rename a fixed file over the target; throws ErroES
    void Conclui();                     // Fixa, then Instala
    void Descarta();                    // removes the temporary file; never throws

private:
    std::FILE* arquivo_ = nullptr;
    bool fixada_ = false;
    std::filesystem::path destino_;
    std::filesystem::path temporario_;
};

// Prefix of every temporary file the store leaves in the dictionary folder.
constexpr std::string_view PrefixoTemporario = ".kvr-tmp-";

// Removes temporary files that a killed program left in `pasta`, when they are older than `idade`
// (a younger one may still belong to another running copy). Returns how many were removed; never throws.
int RemoveTemporariosAbandonados(const std::filesystem::path& pasta,
                                 std::chrono::seconds idade = std::chrono::hours(1));

} // namespace kvr
