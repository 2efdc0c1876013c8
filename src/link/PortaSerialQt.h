#pragma once
// The serial port of the program: a QSerialPort on the GUI thread behind the link's port interface.
// 115200 baud, 8N1, RTS/CTS handshake, DTR raised, opened for this program alone.
#include <QObject>
#include <QSerialPort>
#include <QString>

#include "link/PortaSerial.h"

namespace kvr::link {

class PortaSerialQt : public PortaSerial {
    Q_OBJECT
public:
    explicit PortaSerialQt(QObject* pai = nullptr);
    ~PortaSerialQt() override;

    void Abre(const QString& dispositivo) override;
    void Fecha() override;
    QString Dispositivo() const override { return dispositivo_; }

    bool Aberta() const override;
    int EscreveBloco(const std::uint8_t* dados, int n) override;
    bool EscreveByte(std::uint8_t byte) override;
    int Le(std::uint8_t* destino, int n) override;
    int BytesEsperando() const override;
    int EspacoLivreSaida() override;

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
