#pragma once
// The serial ports of the machine, as the port chooser lists them, and what is known of the one in use.
// Behind an interface, so that tests and screenshots list made-up ports and never probe real ones.
#include <QString>
#include <vector>

namespace kvr::serial {

struct PortaListada {
    QString Dispositivo; // /dev/ttyUSB0, COM3
    QString Descricao;   // "FT232R USB UART"
    QString Fabricante;
    QString NumeroSerie;
    QString NomePorId;   // /dev/serial/by-id/...: stays the same whichever USB socket the adapter is in
    bool Usb = false;    // a USB serial adapter (or a USB modem-class device), not a port on the board

    // What the settings keep for it: the stable name when it has one.
    QString Escolha() const { return NomePorId.isEmpty() ? Dispositivo : NomePorId; }
};

class FontePortas {
public:
    virtual ~FontePortas() = default;
    // Whether its ports can have a stable name (Linux's /dev/serial/by-id/); Windows has none.
    virtual bool TemNomesEstaveis() const { return true; }
    // The ports present now, by device name.
    virtual std::vector<PortaListada> Portas() = 0;
    // What is known of one device (its USB description and stable name), without listing the others.
    virtual PortaListada Descreve(const QString& dispositivo) = 0;
    // The USB serial adapters present now; asks no device anything, so it may run at start-up.
    virtual std::vector<PortaListada> AdaptadoresUsb() = 0;
};

// The machine's ports. On Linux through QSerialPortInfo, which opens each /dev/ttyS* for a moment to
// see whether a UART sits behind it, so Portas() is called only when the user asks for the list;
// Descreve and AdaptadoresUsb read sysfs alone and never touch a device. On Windows from the registry's list of
// serial ports (HARDWARE\DEVICEMAP\SERIALCOMM), described by the device manager's names.
class PortasDoSistema : public FontePortas {
public:
    explicit PortasDoSistema(QString raizSys = QStringLiteral("/sys"),
                             QString pastaPorId = QStringLiteral("/dev/serial/by-id"),
                             QString pastaDev = QStringLiteral("/dev"));
    std::vector<PortaListada> Portas() override;
    PortaListada Descreve(const QString& dispositivo) override;
    std::vector<PortaListada> AdaptadoresUsb() override;
#ifdef Q_OS_WIN
    bool TemNomesEstaveis() const override { return false; }
#endif

private:
    QString raizSys_;
    QString pastaPorId_;
    QString pastaDev_;
};

// Gives each port the name under `pastaPorId` that leads to the same device (the first, by name).
void JuntaNomesPorId(std::vector<PortaListada>& portas, const QString& pastaPorId);

// A serial port as Windows' device manager knows it.
struct DispositivoDoGerenciador {
    QString NomePorta;    // "COM3" (its PortName)
    QString NomeAmigavel; // "USB Serial Port (COM3)", where the driver gave one
    QString Descricao;    // the device's description, when it has no friendly name
    QString Fabricante;
    QString Instancia;    // its instance ID: USB\VID_0403&PID_6001\A50285BI
};

// Describes each port by the device of the same port name: the friendly name the device manager shows
// ("USB Serial Port (COM3)"), else the device's description; the maker, the serial number a USB device
// carries in its instance ID, and whether a USB bus enumerated it.
void DescrevePeloGerenciador(std::vector<PortaListada>& portas, const std::vector<DispositivoDoGerenciador>& dispositivos);

} // namespace kvr::serial
