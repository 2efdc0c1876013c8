#pragma once
// The serial port of the program: a QSerialPort on the GUI thread behind the link's port interface.
// 115200 baud, 8N1, RTS/CTS handshake, DTR raised, opened for this program alone.
#include <QObject>
#include <QSerialPort>
#include <QString>

#include "link/PortaSerial.h"

namespace kvr::link {

class PortaSerialQt : public QObject, public PortaSerial {
    Q_OBJECT
public:
    explicit PortaSerialQt(QObject* pai = nullptr);
    ~PortaSerialQt() override;

    // Opens `dispositivo` (a name such as COM3 or a path such as /dev/ttyUSB0). Throws ErroLink with
    // Qt's text on failure, and then the port is closed.
    void Abre(const QString& dispositivo);
    void Fecha();
    QString Dispositivo() const { return dispositivo_; } // as given to Abre

    bool Aberta() const override;
    int EscreveBloco(const std::uint8_t* dados, int n) override;
    bool EscreveByte(std::uint8_t byte) override;
    int Le(std::uint8_t* destino, int n) override;
    int BytesEsperando() const override;
    int EspacoLivreSaida() override;

signals:
    // Bytes are waiting. Never raised from inside one of this port's own writes.
    void BytesRecebidos();
    // The other side hung up or the adapter was pulled: the port has been closed. Raised once per open.
    void PortaPerdida(const QString& motivo);

private slots:
    void AoProntoParaLer();
    void AoErro(QSerialPort::SerialPortError erro);

private:
    void VerificaEscrita() const;

    QSerialPort porta_{this}; // a child, so tests can watch it
    QString dispositivo_;
    bool perdida_ = false;   // lost since the last open: writes fail at once instead of waiting
    bool escrevendo_ = false;
    bool avisoPendente_ = false;
};

} // namespace kvr::link
