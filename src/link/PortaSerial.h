#pragma once
// What the link needs of a serial port. The program uses a QSerialPort behind it; tests use a fake
// that records every byte with the time it was written.
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>

namespace kvr::link {

class PortaSerial : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens `dispositivo` (a name such as COM3 or a path such as /dev/ttyUSB0). Throws ErroLink with
    // the reason on failure, and then the port is closed.
    virtual void Abre(const QString& dispositivo) = 0;
    virtual void Fecha() = 0;
    virtual QString Dispositivo() const = 0; // as given to Abre

    virtual bool Aberta() const = 0;
    // Writes `n` bytes and waits up to 1000 ms for them to go out; returns how many went out (0 when
    // the wait ran out). Throws ErroLink "Write error (%d), %s" when the write cannot be started.
    virtual int EscreveBloco(const std::uint8_t* dados, int n) = 0;
    // A block write of one byte; true when it went out.
    virtual bool EscreveByte(std::uint8_t byte) = 0;
    // How long ago the bytes of the last write left the port; a pause after a write counts from then.
    virtual std::chrono::nanoseconds TempoDesdeASaida() const { return {}; }
    // Copies up to `n` bytes that are already waiting, without waiting for more; returns their number.
    // Throws ErroLink "Read error (%d), %s" when the port cannot be read.
    virtual int Le(std::uint8_t* destino, int n) = 0;
    virtual int BytesEsperando() const = 0;
    // Free space of the output queue; 0 when the port is closed.
    virtual int EspacoLivreSaida() = 0;
    // Drops every byte received and not yet read (in the program's buffer and in the driver's queue).
    virtual void DescartaEntrada() = 0;

signals:
    // Bytes are waiting. Never raised from inside one of this port's own writes.
    void BytesRecebidos();
    // The other side hung up or the adapter was pulled: the port has been closed. Raised once per open.
    void PortaPerdida(const QString& motivo);
};

} // namespace kvr::link
