#pragma once
// What the link needs of a serial port. The program uses a QSerialPort behind it; tests use a fake
// that records every byte with the time it was written.
#include <cstdint>

namespace kvr::link {

class PortaSerial {
public:
    virtual ~PortaSerial() = default;

    virtual bool Aberta() const = 0;
    // Writes `n` bytes and waits up to 1000 ms for them to go out; returns how many went out (0 when
    // the wait ran out). Throws ErroLink "Write error (%d), %s" when the write cannot be started.
    virtual int EscreveBloco(const std::uint8_t* dados, int n) = 0;
    // A block write of one byte; true when it went out.
    virtual bool EscreveByte(std::uint8_t byte) = 0;
    // Copies up to `n` bytes that are already waiting, without waiting for more; returns their number.
    // Throws ErroLink "Read error (%d), %s" when the port cannot be read.
    virtual int Le(std::uint8_t* destino, int n) = 0;
    virtual int BytesEsperando() const = 0;
    // Free space of the output queue; 0 when the port is closed.
    virtual int EspacoLivreSaida() = 0;
};

} // namespace kvr::link
