#pragma once
// The handheld link as the main window owns it: the link state, the port and clock it talks through,
// the current progress dialog, and the operations of both transfers. Everything runs on the GUI thread.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "link/AnfitriaoLink.h"
#include "link/EstadoLink.h"
#include "link/PortaSerial.h"
#include "link/Relogio.h"

namespace kvr::link {

class TfMSGProgress;

class LigacaoPalm : public QObject {
    Q_OBJECT
public:
    LigacaoPalm(PortaSerial& porta, Relogio& relogio, AnfitriaoLink& anfitriao, QObject* pai = nullptr);
    ~LigacaoPalm() override; // an unfinished download is dropped; the stored dictionary stays as it was

    EstadoLink& Estado() { return estado_; }
    PortaSerial& Porta() { return porta_; }
    Relogio& Clock() { return relogio_; }
    AnfitriaoLink& Anfitriao() { return anfitriao_; }
    // The progress dialog of the open communication, or null when none is showing.
    TfMSGProgress* fMSGProgress() const;

    // --- framing ---
    void EnviaComando(std::uint8_t codigo);

    // --- the communication ---
    // Creates and shows a progress dialog; its showing sends command 0 (which may throw).
    TfMSGProgress* AbreProgresso();
    // "Salvar no Palm": refuses without a selected dictionary or while a communication is open, asks
    // for confirmation, then opens a communication that asks the handheld to take the dictionary.
    void SalvarNoPalm();

    // --- receive side ---
    // The receive event: processes waiting window messages, then takes every waiting byte in portions
    // of at most 1024 through EsvaziaBuf, until none waits. A call made while one is running (from a
    // nested event loop) returns at once and leaves the bytes, in order, to the running one. Throws.
    void VaComm1RxChar();
    // Handles the first `count` bytes of BufferRx in order (1..1024; other counts do nothing). Throws.
    void EsvaziaBuf(int count);
    bool RecepcaoEmCurso() const { return recebendo_; }

    // --- upload ---
    // Sends dictionary `nome` (Windows-1252): frames 3, the name, 4, 5, its lines, 6 and 255, paced.
    // Refuses before any frame when the name or the file holds a byte 0xFF. Throws.
    void EnviaPCtoPalm(const std::string& nome);

    // The process-messages call made at the start of a receive event; tests replace it.
    void DefineProcessaMensagens(std::function<void()> processa) { processaMensagens_ = std::move(processa); }

public slots:
    // Connect the port's receive notification here: runs VaComm1RxChar under the general error
    // report, and when an error left bytes waiting, takes them up on the next turn of the event loop.
    void AoReceberBytes();

private:
    void RecebeNome(std::uint8_t byte);
    void IniciaArquivoRecebido();
    void AbreProgressoSeFechado();

    PortaSerial& porta_;
    Relogio& relogio_;
    AnfitriaoLink& anfitriao_;
    EstadoLink estado_;
    QPointer<TfMSGProgress> progresso_;
    std::function<void()> processaMensagens_;
    bool recebendo_ = false;
    long long bytesTratados_ = 0;
};

} // namespace kvr::link
