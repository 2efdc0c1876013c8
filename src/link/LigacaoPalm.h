#pragma once
// The handheld link as a protocol engine: the link state, the port and clock it talks through, the view
// of the current communication, and the operations of both transfers. It keeps no file and composes no
// sentence: the download's files are its host's (AnfitriaoLink), what it has to tell goes out as values
// (Desfecho) to its relator and its host, the communication's progress to its view. Qt Core only;
// everything runs on the GUI thread, from its event loop: the link never runs an event loop of its own.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/AnfitriaoLink.h"
#include "link/Desfecho.h"
#include "link/EstadoLink.h"
#include "link/PortaSerial.h"
#include "link/Relogio.h"
#include "link/VistaProgresso.h"

namespace kvr::link {

// What a view's tick came to.
enum class ResultadoTique : std::uint8_t {
    Continua,      // nothing ended
    TempoEsgotado, // the idle time-out struck: the communication has ended; the view tells the user, then closes
    Concluida,     // the idle time came after a stored download: the communication has ended with it; the view closes
};

class LigacaoPalm : public QObject {
    Q_OBJECT
public:
    LigacaoPalm(PortaSerial& porta, Relogio& relogio, AnfitriaoLink& anfitriao, QObject* pai = nullptr);
    ~LigacaoPalm() override; // an unfinished download is dropped; the stored dictionary stays as it was

    // Read-only: the state changes only by the link's own events, each through its table.
    const EstadoLink& Estado() const { return estado_; }
    PortaSerial& Porta() { return porta_; }
    Relogio& Clock() { return relogio_; }

    // --- framing ---
    // Writes the frame for `codigo`; returns how many of its bytes went out within the write's second.
    int EnviaComando(std::uint8_t codigo);
    // A command the communication sends of itself (0 at its showing, 1 on a tick). A lost line is
    // told once by the port, whose loss also ends the communication: no error of its own here.
    void EnviaNaComunicacao(std::uint8_t codigo);

    // --- the communication: the life of one progress view ---
    // Makes the view of a new communication (the program's is a dialog).
    using FabricaProgresso = std::function<VistaProgresso*(LigacaoPalm& ligacao)>;
    void DefineFabricaProgresso(FabricaProgresso fabrica) { fabrica_ = std::move(fabrica); }
    // The view of the open communication, or null when none is showing.
    VistaProgresso* fMSGProgress() const;
    // Creates and shows the view of a communication the handheld begins; its showing sends command 0.
    VistaProgresso* AbreProgresso();
    // "Salvar no Palm", once the user confirmed dictionary `nome` (Windows-1252): opens a communication
    // that sends that dictionary when the handheld accepts. False, and nothing done, while a
    // communication is open.
    bool PedeEnvio(const std::string& nome);

    // What the view calls. Showing: command 0 goes out (throws).
    void ComunicacaoAberta();
    // Closing view `vista`, whatever the cause: its communication ends (when it has not already); a
    // download still unfinished is dropped and what follows of it ignored; the status line tells how it
    // ended. `cancelada`: the user pressed Cancelar, and what waits in the port's input belongs to the
    // communication it ends.
    void ComunicacaoFechada(VistaProgresso* vista, bool cancelada);
    // One 200 ms tick of the view: command 1 once for a requested upload the handheld answered, and the
    // idle count. When the idle time-out strikes the communication ends at once, its download dropped,
    // whatever the view does next.
    ResultadoTique Tique();

    // --- receive side ---
    // One receive event: handles one portion of at most 1024 bytes, or what an earlier event left of
    // its portion, for at most about 50 ms of work. A call made while bytes are being handled, or while an
    // upload runs, returns at once: the bytes wait for them. Errors are told, never thrown.
    void VaComm1RxChar();
    // Handles the first `count` bytes of BufferRx in order (1..1024; other counts do nothing).
    void EsvaziaBuf(int count);
    bool RecepcaoEmCurso() const { return tratamento_ != Tratamento::Livre; }
    // An upload runs now: its steps come from the clock, and the handheld's bytes wait until its end.
    bool EnvioEmCurso() const { return tratamento_ == Tratamento::Envio; }
    // Bytes still to be handled: left of a portion, or waiting in the port.
    bool BytesPorTratar() const;

    // --- upload ---
    // Starts the upload of dictionary `nome` (Windows-1252): frames 3, the name, 4, 5, its lines, 6 and
    // 255, each byte and pause a step the clock runs. Refuses before any frame when its file cannot be
    // read or its name or lines hold a byte 0xFF; stops at the first write that does not complete.
    void EnviaPCtoPalm(const std::string& nome);

    // Where the link's messages for the user go (the first of each communication), as values; without
    // one they go to the trace.
    void DefineRelator(std::function<void(const Desfecho&)> relator) { relator_ = std::move(relator); }

public slots:
    // Connect the port's receive notification here. The bytes are handled from the event loop's next
    // turn, after the window's events already waiting (a tick, Cancelar, a command), and while bytes
    // remain, one portion a turn.
    void AoReceberBytes();

private slots:
    void AoPerderPorta();
    void Continua();

private:
    // Where the receive side is: handling bytes, running an upload, or neither.
    enum class Tratamento { Livre, Bytes, Envio };
    // One step of an upload: bytes written, then a pause counted from the moment they left the port.
    struct Passo {
        int Quadro = -1;       // a frame's code, written in one block; -1: the single byte below
        std::uint8_t Byte = 0; // a name or line character, CR or LF
        int PausaMs = 0;
        int Barra = -1;        // the bar's position once a line's first byte is written; -1: none
    };

    void Avanca(EventoComunicacao evento) { estado_.Estado = Transicao(estado_.Estado, evento); }
    void Avanca(EventoRecepcao evento) { estado_.Recepcao = Transicao(estado_.Recepcao, evento); }
    VistaProgresso* Abre(EventoComunicacao evento);
    // Ends the open communication: its download dropped (unless stored), its name gone, its outcome told.
    void Encerra(const Desfecho& desfecho);

    void TrataByte(std::uint8_t byte);
    void ContinuaMaisTarde();
    // The user is told `desfecho` in a box, the first of the communication only; its status line too.
    void Relata(const Desfecho& desfecho);
    void RelataErro(const std::exception& erro);

    void NovaTroca();
    void IniciaNome();
    void RecebeNome(std::uint8_t byte);
    void IniciaArquivoRecebido();
    void IniciaConteudo();
    void GravaConteudo(std::uint8_t byte);
    void ConcluiArquivoRecebido();
    void FimDaTroca();
    void MostraRecebidos();
    // A frame out of the download's order (`codigo`), or its end before its content did: the download is
    // dropped, and the user told, when it concerns a download under way or an open communication.
    void ForaDeOrdem(std::uint8_t codigo);
    void RecusaRecepcao(const Recusa& recusa);
    void DescartaRecepcao();
    void AbreProgressoSeFechado();
    std::string NomeDaRecepcao() const;
    // How the communication ended, on the status line at once; the first outcome of a communication stands.
    void Desfecha(const Desfecho& desfecho);
    void DescartaEntrada();

    void ExecutaPasso();
    // The upload stops: its steps, its fine pauses and the window's wait end; the handheld's bytes that
    // waited are taken up.
    void ParaEnvio();
    // The upload ended: whole (no `falha`) or stopped by it; the communication closes with it.
    void TerminaEnvio(const Desfecho* falha);

    PortaSerial& porta_;
    Relogio& relogio_;
    AnfitriaoLink& anfitriao_;
    EstadoLink estado_;
    FabricaProgresso fabrica_;
    EventoComunicacao abertura_ = EventoComunicacao::Abre; // how the view being shown opens its communication
    VistaProgresso* progresso_ = nullptr;
    QPointer<QObject> objetoProgresso_; // null once the view has freed itself
    std::function<void(const Desfecho&)> relator_;
    Tratamento tratamento_ = Tratamento::Livre;
    QTimer continuacao_;           // the next receive event, queued behind the window's waiting events
    bool relatado_ = false;        // this communication (or this pause between two) has shown its message
    bool desfechado_ = false;      // the open communication's outcome is on the status line
    int inicioRx_ = 0, fimRx_ = 0; // BufferRx[inicioRx_, fimRx_): read but not yet handled
    std::string nomeEnvio_;        // the dictionary the user confirmed for this communication's upload

    // The upload under way.
    std::string nomeEnviado_;
    std::vector<Passo> passos_;
    std::size_t proximoPasso_ = 0;
    int maximoBarra_ = 0;
    std::unique_ptr<link::Tique> agendado_;
    std::unique_ptr<PausasFinas> pausasFinas_;
};

} // namespace kvr::link
