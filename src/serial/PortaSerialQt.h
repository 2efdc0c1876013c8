#pragma once
// The serial port of the program: a QSerialPort on the GUI thread behind the link's port interface.
// 115200 baud, 8N1, RTS/CTS handshake, DTR raised, opened for this program alone.
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "link/PortaSerial.h"

namespace kvr::serial {

// The system calls a write goes through on Unix, and the clock they are timed by. The program uses
// the system's; tests interpose their own to play a UART whose handshake holds bytes back, which a
// pseudo-terminal never does.
class SistemaSerial {
public:
    virtual ~SistemaSerial() = default;
    virtual long Escreve(int fd, const void* dados, std::size_t n); // write(2); errno on failure
    virtual int NaFilaDeSaida(int fd); // bytes the driver (or the UART's shift register) still holds; -1 unknown
    virtual void EsperaEscrita(int fd, std::chrono::microseconds prazo); // until the driver takes more
    virtual void Dorme(std::chrono::microseconds tempo);
    virtual std::chrono::nanoseconds Agora();                        // monotonic
};

class PortaSerialQt : public kvr::link::PortaSerial {
    Q_OBJECT
public:
    explicit PortaSerialQt(QObject* pai = nullptr);
    ~PortaSerialQt() override;

    void Abre(const QString& dispositivo) override;
    void Fecha() override;
    QString Dispositivo() const override { return dispositivo_; }

    bool Aberta() const override;
    // Returns once the bytes have left the port (the driver's output queue is empty), or after 1000 ms
    // with 0: what the driver did not take by then goes out ahead of the next write.
    int EscreveBloco(const std::uint8_t* dados, int n) override;
    bool EscreveByte(std::uint8_t byte) override;
    std::chrono::nanoseconds TempoDesdeASaida() const override;
    int Le(std::uint8_t* destino, int n) override;
    int BytesEsperando() const override;
    int EspacoLivreSaida() override;
    void DescartaEntrada() override;

    // Replaces the system calls of the writes (tests); null goes back to the system's.
    void DefineSistema(SistemaSerial* sistema);

private slots:
    void AoProntoParaLer();
    void AoErro(QSerialPort::SerialPortError erro);

private:
    void VerificaEscrita() const;
    [[noreturn]] void FalhaEscrita(int codigo, const std::string& texto, bool linhaCaiu);
    void MarcaPerdida(const QString& motivo);

    QSerialPort porta_{this}; // a child, so tests can watch it
    QString dispositivo_;
    bool perdida_ = false;   // lost since the last open: writes fail at once instead of waiting
    bool escrevendo_ = false;
    bool avisoPendente_ = false;
    std::unique_ptr<SistemaSerial> sistemaProprio_;
    SistemaSerial* sistema_;
    std::string saidaPendente_; // bytes a write could not hand to the driver in its time
    std::chrono::nanoseconds saida_{}; // when the last write's bytes left, on the system's clock
};

} // namespace kvr::serial
