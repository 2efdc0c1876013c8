#pragma once
// The handheld link as a protocol engine: the link state, the port and clock it talks through, the view
// of the current communication, and the operations of both transfers. It asks nothing of the user and
// shows nothing itself: what it has to tell goes to its relator, the communication's progress to its
// view, both given by the program. Qt Core only; everything runs on the GUI thread.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "link/AnfitriaoLink.h"
#include "link/EstadoLink.h"
#include "link/PortaSerial.h"
#include "link/Relogio.h"
#include "link/VistaProgresso.h"

namespace kvr::link {

// A message for the user from the link: an error, or a refusal of what the handheld sent.
struct Relato {
    bool Recusa = false; // a refusal ("Informação" box); otherwise an error (the general error report)
    QString Texto;       // with its full stop
};

class LigacaoPalm : public QObject {
    Q_OBJECT
public:
    LigacaoPalm(PortaSerial& porta, Relogio& relogio, AnfitriaoLink& anfitriao, QObject* pai = nullptr);
    ~LigacaoPalm() override; // an unfinished download is dropped; the stored dictionary stays as it was

    EstadoLink& Estado() { return estado_; }
    const EstadoLink& Estado() const { return estado_; }
    PortaSerial& Porta() { return porta_; }
    Relogio& Clock() { return relogio_; }

    // --- framing ---
    void EnviaComando(std::uint8_t codigo);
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
    // "Salvar no Palm", once the user confirmed: opens a communication that asks the handheld to take the
    // dictionary selected when it accepts. False, and nothing done, while a communication is open.
    bool PedeEnvio();

    // What the view calls. Showing: command 0 goes out (throws).
    void ComunicacaoAberta();
    // Closing, whatever the cause: the communication ends; a download still unfinished is dropped and
    // what follows of it ignored; the status line tells how it ended. `cancelada`: the user pressed
    // Cancelar, and what waits in the port's input belongs to the communication it ends.
    void ComunicacaoFechada(bool cancelada);
    // One 200 ms tick of the view: command 1 once for a requested upload the handheld answered, and the
    // idle count. True when the idle time-out struck: the view then tells the user and closes.
    bool Tique();

    // --- receive side ---
    // One receive event: processes waiting window messages, then handles one portion of at most 1024
    // bytes, or what an earlier event left of its portion, for at most about 50 ms of work. A call made
    // while bytes are being handled (from a nested event loop) returns at once. Throws.
    void VaComm1RxChar();
    // Handles the first `count` bytes of BufferRx in order (1..1024; other counts do nothing). Throws.
    void EsvaziaBuf(int count);
    bool RecepcaoEmCurso() const { return tratamento_ == Tratamento::Bytes || tratamento_ == Tratamento::Envio; }
    // An upload is running now (it runs inside the receive event that carried the acceptance).
    bool EnvioEmCurso() const { return tratamento_ == Tratamento::Envio; }
    // Bytes still to be handled: left of a portion, or waiting in the port.
    bool BytesPorTratar() const;

    // --- upload ---
    // Sends dictionary `nome` (Windows-1252): frames 3, the name, 4, 5, its lines, 6 and 255, paced.
    // Refuses before any frame when the name or the file holds a byte 0xFF. Throws.
    void EnviaPCtoPalm(const std::string& nome);

    // The process-messages call made at the start of a receive event; the program's processes Qt's events.
    void DefineProcessaMensagens(std::function<void()> processa) { processaMensagens_ = std::move(processa); }
    // The window's turn inside an upload's pause: it may handle events until the given instant of the
    // link's clock, no later. The program's processes Qt's events; without one, the pauses only sleep.
    using AtendeJanela = std::function<void(std::chrono::nanoseconds ate)>;
    void DefineAtendeJanela(AtendeJanela atende) { atendeJanela_ = std::move(atende); }
    // Where the link's messages for the user go (one per communication); without one they go to the trace.
    void DefineRelator(std::function<void(const Relato&)> relator) { relator_ = std::move(relator); }

public slots:
    // Connect the port's receive notification here: runs VaComm1RxChar, reports its error (the first of
    // the communication only), and while bytes remain, comes back on the next turn of the event loop.
    void AoReceberBytes();

private slots:
    void AoPerderPorta();

private:
    // Where the receive handler is: running bytes, or an upload among them, or inside its
    // process-messages call (where a nested receive event runs whole), or not at all.
    enum class Tratamento { Livre, Mensagens, Bytes, Envio };

    void Avanca(EventoComunicacao evento) { estado_.Estado = Transicao(estado_.Estado, evento); }
    VistaProgresso* Abre(EventoComunicacao evento);
    void TempoEsgotado();

    void TrataByte(std::uint8_t byte);
    void Relata(bool recusa, const QString& texto);
    void RelataErro(const std::exception& erro);

    void NovaTroca();
    void IniciaNome();
    void RecebeNome(std::uint8_t byte);
    void IniciaArquivoRecebido();
    void IniciaConteudo();
    void GravaConteudo(std::uint8_t byte);
    void ConcluiArquivoRecebido();
    void GuardaRecebido();
    void FimDaTroca();
    // A frame out of the download's order (`codigo`), or its end before its content did: the download is
    // dropped, and the user told, when it concerns a download under way or an open communication.
    void ForaDeOrdem(std::uint8_t codigo);
    void RecusaRecepcao(const QString& texto, const std::string& situacaoUtf8);
    // The name of the download stands for something that is not a dictionary, or a 32nd one.
    void RecusaDestino(const std::string& nomeUtf8, const ErroDestino& erro);
    void DescartaRecepcao();
    void AbreProgressoSeFechado();
    std::string NomeDaRecepcao() const;
    // How the communication ended (UTF-8, without the time), on the status line at once; the first
    // outcome of a communication stands.
    void Desfecho(const std::string& textoUtf8);
    void DescartaEntrada();

    PortaSerial& porta_;
    Relogio& relogio_;
    AnfitriaoLink& anfitriao_;
    EstadoLink estado_;
    FabricaProgresso fabrica_;
    EventoComunicacao abertura_ = EventoComunicacao::Abre; // how the view being shown opens its communication
    VistaProgresso* progresso_ = nullptr;
    QPointer<QObject> objetoProgresso_; // null once the view has freed itself
    std::function<void()> processaMensagens_;
    AtendeJanela atendeJanela_;
    std::function<void(const Relato&)> relator_;
    Tratamento tratamento_ = Tratamento::Livre;
    QTimer continuacao_;          // a follow-up receive event, queued while bytes remain
    bool relatado_ = false;       // this communication (or this pause between two) has shown its message
    std::string desfecho_;        // the open communication's outcome, once one is known (UTF-8)
    int inicioRx_ = 0, fimRx_ = 0; // BufferRx[inicioRx_, fimRx_): read but not yet handled
};

} // namespace kvr::link
