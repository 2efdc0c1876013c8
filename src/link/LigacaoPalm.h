#pragma once
// The handheld link as the main window owns it: the link state, the port and clock it talks through,
// the current progress view, and the operations of both transfers. Everything runs on the GUI thread.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "link/AnfitriaoLink.h"
#include "link/EstadoLink.h"
#include "link/PortaSerial.h"
#include "link/Relogio.h"
#include "link/VistaProgresso.h"

class QWidget;

namespace kvr::link {

// A message for the user from the receive path: an error or a refusal of what the handheld sent.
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
    PortaSerial& Porta() { return porta_; }
    Relogio& Clock() { return relogio_; }

    // --- framing ---
    void EnviaComando(std::uint8_t codigo);
    // A command the communication sends of itself (0 at its showing, 1 on a tick). A lost line is
    // told once by the port, whose loss also ends the communication: no error of its own here.
    void EnviaNaComunicacao(std::uint8_t codigo);

    // --- the communication: the life of one progress view ---
    // Makes the view of a new communication; the program's is a TfMSGProgress child of `pai`.
    using FabricaProgresso = std::function<VistaProgresso*(LigacaoPalm& ligacao, QWidget* pai)>;
    void DefineFabricaProgresso(FabricaProgresso fabrica) { fabrica_ = std::move(fabrica); }
    // The view of the open communication, or null when none is showing.
    VistaProgresso* fMSGProgress() const;
    // Creates and shows a view; its showing sends command 0 (which may throw).
    VistaProgresso* AbreProgresso();
    // "Salvar no Palm": refuses without a selected dictionary or while a communication is open, asks
    // for confirmation, then opens a communication that asks the handheld to take the dictionary.
    void SalvarNoPalm();

    // What the view calls. Showing: ProgressoAtivo set, PalmRespondeu cleared, command 0 sent (throws).
    void ComunicacaoAberta();
    // Closing, whatever the cause: every flag back to rest; a download still unfinished is dropped and
    // what follows of it ignored; the status line tells how the communication ended. `cancelada`: the
    // user pressed Cancelar, and what waits in the port's input belongs to the communication it ends.
    void ComunicacaoFechada(bool cancelada);
    // The idle time-out struck (its box is the view's): what waits in the port's input is dropped.
    void TempoEsgotado();

    // --- receive side ---
    // One receive event: processes waiting window messages, then handles one portion of at most 1024
    // bytes, or what an earlier event left of its portion, for at most about 50 ms of work. A call made
    // while bytes are being handled (from a nested event loop) returns at once. Throws.
    void VaComm1RxChar();
    // Handles the first `count` bytes of BufferRx in order (1..1024; other counts do nothing). Throws.
    void EsvaziaBuf(int count);
    bool RecepcaoEmCurso() const { return recebendo_; }
    // Bytes still to be handled: left of a portion, or waiting in the port.
    bool BytesPorTratar() const;

    // --- upload ---
    // Sends dictionary `nome` (Windows-1252): frames 3, the name, 4, 5, its lines, 6 and 255, paced.
    // Refuses before any frame when the name or the file holds a byte 0xFF. Throws.
    void EnviaPCtoPalm(const std::string& nome);

    // The process-messages call made at the start of a receive event; tests replace it.
    void DefineProcessaMensagens(std::function<void()> processa) { processaMensagens_ = std::move(processa); }
    // Where the receive path's messages go; by default a box, shown from the event loop so that reading
    // goes on while it is open. Tests replace it.
    void DefineRelator(std::function<void(const Relato&)> relator) { relator_ = std::move(relator); }

public slots:
    // Connect the port's receive notification here: runs VaComm1RxChar, reports its error (the first of
    // the communication only), and while bytes remain, comes back on the next turn of the event loop.
    void AoReceberBytes();

private slots:
    void AoPerderPorta();

private:
    void TrataByte(std::uint8_t byte);
    void Relata(bool recusa, const QString& texto);
    void RelataErro(const std::exception& erro);
    void AgendaContinuacao();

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
    // The name of the download stands for something that is not a dictionary (`problema`, Windows-1252).
    void RecusaDestino(const std::string& nomeUtf8, const std::string& problema);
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
    VistaProgresso* progresso_ = nullptr;
    QPointer<QObject> objetoProgresso_; // null once the view has freed itself
    std::function<void()> processaMensagens_;
    std::function<void(const Relato&)> relator_;
    bool recebendo_ = false;      // bytes are being handled
    bool processando_ = false;    // inside the process-messages call of a receive event
    bool continuacao_ = false;    // a follow-up receive event is queued
    bool erroRelatado_ = false;   // this communication (or this pause between two) has shown its message
    std::string desfecho_;        // the open communication's outcome, once one is known (UTF-8)
    int inicioRx_ = 0, fimRx_ = 0; // BufferRx[inicioRx_, fimRx_): read but not yet handled
};

} // namespace kvr::link
