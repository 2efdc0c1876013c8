#pragma once
// The program's serial port on Windows, in Win32 directly (Qt's serial module is not built for
// Windows here): \\.\COMn opened for this program alone, 115200 baud, 8N1, RTS/CTS handshake, DTR
// raised, queues of 4096 (input) and 2048 (output) bytes.
//
// One overlapped ReadFile of one byte stays pending; its event reaches the event loop through a
// QWinEventNotifier, and then what else waits in the driver is taken at once, up to 4 KiB read ahead
// (the rest stays in the driver, whose full queue lowers RTS and so holds the handheld back).
// WaitCommEvent is not used: under wine, on a pseudo-terminal, it returns at once with no event.
#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "link/PortaSerial.h"

class QWinEventNotifier;

namespace kvr::serial {

// What a write waits on once the driver has its bytes, and the clock it is timed by. The program
// asks the driver (ClearCommError); tests play a UART whose handshake holds bytes back, which a
// pseudo-terminal under wine never does.
class FilaSaidaWin {
public:
    virtual ~FilaSaidaWin() = default;
    virtual int NaFila(void* porta); // bytes the driver still has to send; -1 when it cannot say
    virtual void Dorme(std::chrono::microseconds tempo);
    virtual std::chrono::nanoseconds Agora(); // monotonic
};

class PortaSerialWin : public kvr::link::PortaSerial {
    Q_OBJECT
public:
    explicit PortaSerialWin(QObject* pai = nullptr);
    ~PortaSerialWin() override;

    // `dispositivo` is a name such as COM3 (opened as \\.\COM3) or a full Win32 device path.
    void Abre(const QString& dispositivo) override;
    void Fecha() override;
    QString Dispositivo() const override { return dispositivo_; }

    bool Aberta() const override;
    // Returns once the bytes have left the port (the driver's output queue is empty), or after 1000 ms
    // with 0: what the driver did not send by then goes out ahead of the next write.
    int EscreveBloco(const std::uint8_t* dados, int n) override;
    bool EscreveByte(std::uint8_t byte) override;
    std::chrono::nanoseconds TempoDesdeASaida() const override;
    int Le(std::uint8_t* destino, int n) override;
    int BytesEsperando() const override;
    int EspacoLivreSaida() override;
    void DescartaEntrada() override;

    // Replaces the driver's output queue and the clock of the writes (tests); null goes back to the real ones.
    void DefineFilaSaida(FilaSaidaWin* fila);

private:
    struct Escrita;

    void IniciaLeitura();
    void AoLer();
    void Avisa();
    bool TomaResultadoLeitura(unsigned long& lidos, unsigned long& erro);
    void CancelaLeitura();
    void RecolheEscritas(bool esperaPrazo, std::chrono::nanoseconds prazo, bool& completas);
    void VerificaEscrita() const;
    [[noreturn]] void FalhaEscrita(unsigned long codigo);
    void MarcaPerdida(const QString& motivo);

    QString dispositivo_;
    void* porta_;          // HANDLE; INVALID_HANDLE_VALUE when closed
    void* eventoLeitura_ = nullptr;
    struct Leitura;
    std::unique_ptr<Leitura> leitura_;
    QWinEventNotifier* aviso_ = nullptr;
    bool lendo_ = false;   // a ReadFile is pending
    bool avisoPendente_ = false; // BytesRecebidos is on its way
    bool perdida_ = false; // lost since the last open: writes fail at once instead of waiting
    std::string entrada_;  // read ahead, not yet taken by Le
    std::deque<std::unique_ptr<Escrita>> escritas_; // handed to the driver, not yet completed
    std::unique_ptr<Escrita> reserva_;              // a completed one, kept for the next write
    std::unique_ptr<FilaSaidaWin> filaPropria_;
    FilaSaidaWin* fila_;
    std::chrono::nanoseconds saida_{}; // when the last write's bytes left, on the queue's clock
};

} // namespace kvr::serial
