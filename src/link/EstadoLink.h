#pragma once
// The link's state: the receive classifier's position in a frame, the flags of the current
// communication and the buffers of the receive side. One instance lives for the whole run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "store/GravacaoAtomica.h"

namespace kvr::link {

constexpr int TamanhoBufferRx = 1024;
constexpr int TamanhoNomeRecebido = 16;
constexpr int TicksTempoEsgotado = 30; // 30 ticks of 200 ms without traffic end a communication
// No dictionary comes near this (100 lines of at most 255 bytes): a download past it is stopped.
constexpr std::size_t TamanhoMaximoRecepcao = 1024 * 1024;

// Where the download of the current communication stands. A download is the name (code 3), the open
// (4), the content (5), the close (6) and the end of exchange (255), in that order; a frame out of that
// order drops it, so one damaged frame can never empty, cut or misplace a stored dictionary.
enum class FaseRecepcao : std::uint8_t {
    Nenhuma,    // nothing under way: a download begins with its name (code 3)
    Nome,       // the name's characters are coming
    Aberta,     // the file is open, waiting for the content (code 5)
    Conteudo,   // content bytes go into the file
    Gravada,    // the file was stored (code 6), waiting for the end of exchange
    Descartada, // refused, out of order or cut off: the rest of it is ignored until a new name or offer
};

struct EstadoLink {
    // Receive classification; nothing resets these, so a frame may span any number of receive events.
    std::uint8_t EstadoRx = 0;     // 0xFF bytes of a prefix seen in a row (4 = the next byte is the code)
    std::uint8_t ComandoAtual = 0; // last command code received; data bytes are handled under it

    // The current communication (the life of one progress dialog); closing the dialog resets them.
    bool ProgressoAtivo = false;  // a progress dialog is showing
    bool EnvioSolicitado = false; // the user confirmed "Salvar no Palm"
    bool InicioEnviado = false;   // command 1 went out in this communication
    bool PalmRespondeu = false;   // the handheld has answered in this communication
    bool ContagemParada = false;  // the handheld accepted an upload (its code 2)
    bool Enviando = false;        // an upload began in this communication
    std::uint8_t TicksOcioso = 0; // dialog ticks since the link was last busy

    std::array<std::uint8_t, TamanhoBufferRx> BufferRx{};
    // Name of the dictionary being received, padded with 0 bytes; 16 characters leave no terminator.
    // It belongs to one communication: gone when that ends, so a download never takes an earlier name.
    std::array<char, TamanhoNomeRecebido> NomeRecebido{};
    FaseRecepcao Recepcao = FaseRecepcao::Nenhuma;
    // The download's content goes to a temporary file that replaces the dictionary's file only on the
    // handheld's code 6; an unfinished one is dropped when its communication ends.
    GravacaoAtomica ArqDicionario;
    // The dictionary the download replaces (an existing one whose name differs from the received one in
    // letter case only, or the received name); empty until a code 4 took a name.
    std::string NomeDestino;
    std::size_t TamanhoRecebido = 0; // content bytes written so far
    std::string Recebido; // the dictionary this communication stored (Windows-1252); empty: none

    // NomeRecebido as a string: its bytes up to the first 0, 16 at most (Windows-1252).
    std::string NomeRecebidoTexto() const
    {
        std::string nome;
        for (char c : NomeRecebido) {
            if (c == 0)
                break;
            nome += c;
        }
        return nome;
    }
};

} // namespace kvr::link
