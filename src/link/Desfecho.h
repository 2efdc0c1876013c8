#pragma once
// What the link has to tell about a transfer and a communication, as values: how a download or an
// upload ended, what was refused and why, what failed. The link composes no sentence; the program turns
// these into the user's words in one place (sessao/TextosLigacao). Plain C++, like the host interface.
#include <cstdint>
#include <string>

namespace kvr::link {

// Why the host refused a download (decided where the files are: the session and the store).
enum class MotivoRecusa : std::uint8_t {
    SemNome,       // no name came, or nothing of it was usable
    NomeInvalido,  // a name no dictionary may have (only dots and blanks, a '*' first)
    Limite,        // a new dictionary would be the 32nd
    NaoDicionario, // something that is not a dictionary stands in its place; Detalhe says what
    Tamanho,       // the content passed 1 MiB
    Ilegivel,      // the content does not read whole as a dictionary; Detalhe says why, Guardado where it was kept
    ForaDaForma,   // the content reads, but a line is not in the form a writer makes; as Ilegivel
};

struct Recusa {
    MotivoRecusa Motivo = MotivoRecusa::SemNome;
    std::string Detalhe;  // Windows-1252: the store's own words for the problem
    std::string Guardado; // UTF-8: where the received bytes were kept, relative to the program's folder
    bool Substituiria = false; // a dictionary of that name is stored (and stays as it was)
};

// Why an upload did not go, or stopped.
enum class MotivoEnvio : std::uint8_t {
    EscritaEsgotada, // a write did not complete within its second (0 bytes or fewer than asked)
    ErroEscrita,     // the port refused a write; Texto holds its error
    ByteFFNome,      // its name holds a byte 0xFF, which the handheld cannot receive
    ByteFFLinha,     // line Linha of its file holds a byte 0xFF
};

struct Desfecho {
    enum class Tipo : std::uint8_t {
        Recebido,       // Nome was stored
        RecebidoSemFim, // Nome was stored, and the handheld fell silent without ending the exchange
        NadaRecebido,   // the handheld ended the exchange with nothing stored
        Recusado,       // the host refused the download of Nome: Motivos
        ForaDeOrdem,    // code Codigo broke the download's order: nothing stored
        Incompleto,     // the exchange ended before the download's content did
        Cancelada,      // Cancelar; Nome: the download it cut (empty: none)
        TempoEsgotado,  // the idle time-out; Nome: the download it cut
        ConexaoPerdida, // the line went away; Nome: the download it cut
        Encerrada,      // the communication closed, nothing else to tell
        Enviado,        // the upload of Nome went whole
        NaoEnviado,     // the upload of Nome did not go, or stopped: Envio
        Erro,           // a failure: Texto
    };
    Tipo Qual = Tipo::Encerrada;
    std::string Nome;   // the dictionary concerned (Windows-1252); empty when none
    int Codigo = 0;     // ForaDeOrdem: the code that came out of order
    Recusa Motivos;     // Recusado
    MotivoEnvio Envio = MotivoEnvio::EscritaEsgotada; // NaoEnviado
    int Linha = 0;      // NaoEnviado by ByteFFLinha
    std::string Texto;  // Erro and NaoEnviado: the failure's own text (UTF-8), as the error gave it

    static Desfecho De(Tipo qual, std::string nome = {})
    {
        Desfecho d;
        d.Qual = qual;
        d.Nome = std::move(nome);
        return d;
    }
};

} // namespace kvr::link
