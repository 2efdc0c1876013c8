#pragma once
// The link's state: the receive classifier's position in a frame, the state of the current communication
// and of its download, and the buffers of the receive side. One instance lives for the whole run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvr::link {

constexpr int TamanhoBufferRx = 1024;
constexpr int TamanhoNomeRecebido = 16;
constexpr int TicksTempoEsgotado = 30; // 30 ticks of 200 ms without traffic end a communication
// No dictionary comes near this (100 lines of at most 255 bytes): a download past it is stopped.
constexpr std::size_t TamanhoMaximoRecepcao = 1024 * 1024;

// A communication is the life of one progress view, from its showing to its closing.
enum class Comunicacao : std::uint8_t {
    Fechada,    // none open
    Aberta,     // open, nothing asked of the handheld (a communication the handheld began)
    PedidoEnvio,// the user asked for an upload; the handheld has not answered yet
    Respondida, // it answered: command 1 goes out on the next tick
    Oferecida,  // command 1 went out; waiting for the acceptance (code 2)
    Aceita,     // it accepted, with no upload to make: the countdown stops
    Enviando,   // an upload began (and may have failed): no second one in this communication
};

// What happens to a communication.
enum class EventoComunicacao : std::uint8_t {
    Abre,            // a view shows for the handheld
    PedeEnvio,       // a view shows for the user's "Salvar no Palm"
    Resposta,        // the handheld answered (the first 0xFF of any frame)
    Tique,           // a tick finds it answered: command 1 goes out
    AceiteComEnvio,  // its code 2 frame, for the upload the user confirmed
    AceiteSemEnvio,  // its code 2 frame, with nothing to upload
    Fecha,           // the view closed (Cancelar, the time-out, the end, a lost line)
};

// The state after `evento`; an event that does not apply leaves the state as it is. The table is the
// whole of the communication's rules (command 1 at most once, one upload at most, only one the user
// asked for).
constexpr Comunicacao Transicao(Comunicacao atual, EventoComunicacao evento)
{
    using C = Comunicacao;
    using E = EventoComunicacao;
    if (evento == E::Fecha)
        return C::Fechada;
    switch (atual) {
    case C::Fechada:
        return evento == E::Abre ? C::Aberta : evento == E::PedeEnvio ? C::PedidoEnvio : atual;
    case C::Aberta:
        return evento == E::AceiteComEnvio || evento == E::AceiteSemEnvio ? C::Aceita : atual;
    case C::PedidoEnvio:
    case C::Respondida:
    case C::Oferecida:
        if (evento == E::AceiteComEnvio)
            return C::Enviando;
        if (evento == E::AceiteSemEnvio)
            return C::Aceita;
        if (atual == C::PedidoEnvio && evento == E::Resposta)
            return C::Respondida;
        if (atual == C::Respondida && evento == E::Tique)
            return C::Oferecida;
        return atual;
    case C::Aceita:
    case C::Enviando:
        return atual;
    }
    return atual;
}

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

// What happens to a download.
enum class EventoRecepcao : std::uint8_t {
    NovaTroca, // the handheld's code 1: a new exchange, nothing of an earlier download carries over
    Nome,      // a code 3 frame: a name begins
    Abre,      // the host opened the file for the name (code 4)
    Conteudo,  // a code 5 frame with the file open
    Grava,     // the host stored the complete file (code 6)
    Descarta,  // refused, out of order, cut off, a failed write: nothing of it stays
    Encerra,   // its communication ended, or an end of exchange came between communications
};

// The state after `evento`; an event that does not apply leaves the state as it is.
constexpr FaseRecepcao Transicao(FaseRecepcao atual, EventoRecepcao evento)
{
    using F = FaseRecepcao;
    using E = EventoRecepcao;
    switch (evento) {
    case E::NovaTroca: return F::Nenhuma;
    case E::Nome: return F::Nome;
    case E::Abre: return atual == F::Nome ? F::Aberta : atual;
    case E::Conteudo: return atual == F::Aberta ? F::Conteudo : atual;
    case E::Grava: return atual == F::Conteudo ? F::Gravada : atual;
    case E::Descarta: return F::Descartada;
    case E::Encerra:
        // What was dropped stays dropped until a new name or offer: its rest is still ignored.
        return atual == F::Aberta || atual == F::Conteudo || atual == F::Descartada ? F::Descartada : F::Nenhuma;
    }
    return atual;
}

// The link's state, as the link changes it (each state only through its table); the program and the
// tests read it.
struct EstadoLink {
    // Receive classification; nothing resets these, so a frame may span any number of receive events.
    std::uint8_t EstadoRx = 0;     // 0xFF bytes of a prefix seen in a row (4 = the next byte is the code)
    std::uint8_t ComandoAtual = 0; // last command code received; data bytes are classified under it

    Comunicacao Estado = Comunicacao::Fechada;
    std::uint8_t TicksOcioso = 0; // view ticks since the link was last busy

    // The communication's state as the link's flags tell it.
    bool ProgressoAtivo() const { return Estado != Comunicacao::Fechada; }
    bool EnvioSolicitado() const
    {
        return Estado == Comunicacao::PedidoEnvio || Estado == Comunicacao::Respondida
               || Estado == Comunicacao::Oferecida;
    }
    bool PalmRespondeu() const { return Estado == Comunicacao::Respondida || Estado == Comunicacao::Oferecida; }
    bool InicioEnviado() const { return Estado == Comunicacao::Oferecida; }
    bool ContagemParada() const { return Estado == Comunicacao::Aceita || Estado == Comunicacao::Enviando; }
    bool Enviando() const { return Estado == Comunicacao::Enviando; }

    std::array<std::uint8_t, TamanhoBufferRx> BufferRx{};
    // Name of the dictionary being received, padded with 0 bytes; 16 characters leave no terminator.
    // It belongs to one communication: gone when that ends, so a download never takes an earlier name.
    std::array<char, TamanhoNomeRecebido> NomeRecebido{};
    FaseRecepcao Recepcao = FaseRecepcao::Nenhuma;
    // The host holds a file open for the download (from its code 4 to its code 6).
    bool RecepcaoAberta() const { return Recepcao == FaseRecepcao::Aberta || Recepcao == FaseRecepcao::Conteudo; }
    std::string Destino;             // the dictionary the open download goes to, as the host named it
    std::size_t TamanhoRecebido = 0; // content bytes received so far
    int LinhasRecebidas = 0;         // of them, line ends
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
