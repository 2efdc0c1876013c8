#pragma once
// The catalogue of dictionaries and the feature table of the selected one, with their counters and flags.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kvr {

constexpr int MaxDic = 31;
constexpr int MaxFei = 100;
constexpr std::size_t LarguraNomeFei = 60;
constexpr std::uint8_t NaoEncontrado = 200;

enum TipoFeicao : std::uint8_t { TipoNenhum = 0, TipoPM = 5, TipoLC = 9, TipoAC = 17, TipoMA = 129 };

// Field widths of a catalogue entry, counted in Windows-1252 bytes.
constexpr std::size_t LarguraNomeDic = 16;
constexpr std::size_t LarguraData = 10;
constexpr std::size_t LarguraHora = 8;
constexpr std::size_t LarguraTamanho = 8;
constexpr std::size_t LarguraNumFeicoes = 1;

// Writes at most `largura` bytes of `valor` into `campo`.
void DefineCampo(std::string& campo, std::string_view valor, std::size_t largura);

// Larger than any dictionary can be (100 lines of at most 255 characters): such a file is listed but
// never read.
constexpr std::uintmax_t MaiorArquivoDic = 1024 * 1024;

struct RegistroDic {
    std::string Nome = "*";
    std::string Data = "*";
    std::string Hora = "*";
    std::string Tamanho = "0";
    std::string NumFeicoes = "0";
    // Why this dictionary cannot be opened (unreadable, far too large); empty when it can (Windows-1252).
    std::string Problema;
    std::string Arquivo; // its file's whole name in the folder (Windows-1252), which Nome may cut
    bool GrandeDemais = false; // over MaiorArquivoDic: marked, not an error

    bool EmUso() const { return Data.empty() || Data[0] != '*'; }
    bool Legivel() const { return Problema.empty(); }
};

struct RegistroFei {
    std::uint8_t Tipo = TipoNenhum;
    std::string Nome = "*";
    std::uint16_t Tempo = 0;
    bool Oculto() const { return !Nome.empty() && Nome[0] == '*'; }
};

// The file a feature table was read from, as it was then. The table is written back only to that
// file, and only while it still holds those bytes: another program or a download may have changed it.
struct OrigemTabela {
    std::filesystem::path Caminho;
    std::uintmax_t Tamanho = 0;
    std::uint64_t Resumo = 0; // FNV-1a of every byte
    bool operator==(const OrigemTabela& outra) const
    {
        return Caminho == outra.Caminho && Tamanho == outra.Tamanho && Resumo == outra.Resumo;
    }
};

// FNV-1a, the digest of OrigemTabela: `resumo` carried over the bytes.
constexpr std::uint64_t ResumoInicial = 14695981039346656037ull;
std::uint64_t AcumulaResumo(std::uint64_t resumo, std::string_view bytes);

// Everything the store keeps in memory. One instance runs the program; tests make their own.
struct ArmazemDic {
    explicit ArmazemDic(std::filesystem::path pasta = {}) : Pasta(std::move(pasta)) {}

    std::filesystem::path Pasta; // the dictionary folder
    std::array<RegistroDic, MaxDic> BufferDic{};
    std::array<RegistroFei, MaxFei> BufferFei{};
    std::int32_t QtdDic = 0;
    std::int32_t QtdFei = 0;
    // True only after a read that took the whole file into BufferFei: nothing cut, nothing failed.
    bool TabelaFeiCompleta = false;
    // After a read that was not whole: the first thing that kept it so ("linha 7: ...", Windows-1252).
    std::string MotivoIncompleta;
    // Set by a read and by each write; a table without one was built by hand.
    std::optional<OrigemTabela> OrigemFei;
};

// Type code <-> the two letters of the file ("PM", ...) and the list prefix ("pm ", ...).
const char* TextoTipo(std::uint8_t tipo);        // "PM" ... or nullptr
const char* PrefixoTipo(std::uint8_t tipo);      // "pm " ... or ""
std::uint8_t TipoDeTexto(std::string_view campo); // by its first two characters; 0 if none

} // namespace kvr
