#pragma once
// The handheld's side of the link protocol, without any I/O: bytes from the desktop go in through
// Recebe, bytes for the desktop come out through the output function. The simulator runs it on a
// pseudo-terminal; tests use it as the peer of the desktop's link.
//
// It takes an upload (answers command 0 with a frame 0, replies 2 to command 1, stores the received
// dictionary in its folder on command 6) and can start a download (frame 1, then on the desktop's
// command 2: frame 3, the name, frame 4, frame 5, the content, frame 6, frame 255).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvr::sim {

class PalmSimulado {
public:
    using Saida = std::function<void(std::string_view bytes)>;
    using Registro = std::function<void(const std::string& texto)>; // one event per call, UTF-8

    PalmSimulado(std::filesystem::path pastaRecebidos, Saida saida, Registro registro = {});

    // Bytes that arrived from the desktop, in order, in any split.
    void Recebe(std::string_view bytes);

    // Offers dictionary `nome` (Windows-1252) with the file content `conteudo`: sends frame 1 and
    // waits for the desktop's command 2. Throws std::invalid_argument when the name or the content
    // holds a byte 0xFF, which the protocol cannot carry.
    void IniciaDownload(std::string nome, std::string conteudo);
    // Sends frame 1 again while the desktop has not answered it.
    void RepeteOferta();
    bool DownloadPendente() const { return downloadPendente_; }

    // What was received.
    struct Dicionario {
        std::string Nome;     // Windows-1252, as received
        std::string Conteudo; // the bytes between frames 5 and 6
        std::filesystem::path Arquivo;
    };
    const std::vector<Dicionario>& Recebidos() const { return recebidos_; }
    int DownloadsEnviados() const { return downloadsEnviados_; }
    int FinsRecebidos() const { return finsRecebidos_; } // frames 255 from the desktop

    static std::string Quadro(std::uint8_t codigo);

private:
    void TrataComando(std::uint8_t codigo);
    void TrataDado(std::uint8_t byte);
    void EnviaQuadro(std::uint8_t codigo, const char* significado);
    void Envia(std::string_view bytes);
    void Anota(const std::string& texto);
    void GuardaRecebido();

    std::filesystem::path pasta_;
    Saida saida_;
    Registro registro_;

    int prefixo_ = 0;
    int comando_ = -1;
    std::string nome_;
    std::string conteudo_;
    bool nomeAnunciado_ = false;

    bool downloadPendente_ = false;
    std::string nomeDownload_;
    std::string conteudoDownload_;

    std::vector<Dicionario> recebidos_;
    int downloadsEnviados_ = 0;
    int finsRecebidos_ = 0;
};

} // namespace kvr::sim
