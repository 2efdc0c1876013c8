#pragma once
// Why a serial device could not be opened, in words a user can act on. The system is asked through a
// small probe, so every reason can be shown in tests (which run as root, where no file mode refuses).
#include <QString>
#include <QStringList>
#ifndef Q_OS_WIN
#include <QSerialPort>
#endif

#include "link/ErroLink.h"

namespace kvr::serial {

using link::ErroLink;


enum class MotivoFalha {
    Ausente,   // no such device
    Permissao, // the user may not open it (not in the dialout group)
    Ocupada,   // another program holds it
    Perdida,   // it was open, and the other side hung up or the adapter was pulled
    Outro,     // anything else: the system's own text says what
};

struct FalhaAbertura {
    MotivoFalha Motivo = MotivoFalha::Outro;
    QString Dispositivo;
    QString TextoSistema;   // the system's (or Qt's) text for it
    QStringList Detentores; // "minicom (PID 1234)" for each process holding the device, when known
};

// What the system can tell about a device that refused to open.
class SondaDispositivo {
public:
    virtual ~SondaDispositivo() = default;
    virtual bool Existe(const QString& dispositivo) const = 0;
    // errno of a read-write access check (0: allowed). Root is always allowed.
    virtual int ErroDeAcesso(const QString& dispositivo) const = 0;
    // The processes that have the device open, as "name (PID n)".
    virtual QStringList Detentores(const QString& dispositivo) const = 0;
};

// The machine's probe: file checks and, on Linux, /proc. It never opens the device.
const SondaDispositivo& SondaDoSistema();

#ifdef Q_OS_WIN
// The reason behind a failed open of a COM port, from the Win32 error code (GetLastError) and the
// system's text for it (TextoDoErroWindows).
FalhaAbertura ClassificaFalhaWindows(const QString& dispositivo, unsigned long codigo, const QString& textoSistema);
// The system's text for a Win32 error code, in the system's language, without the final full stop.
QString TextoDoErroWindows(unsigned long codigo);
#else
// The reason behind a failed QSerialPort::open (`erro`, `textoQt`), asking `sonda` what Qt does not say:
// Qt reports a missing permission and a device held elsewhere both as PermissionError.
FalhaAbertura ClassificaFalha(const QString& dispositivo, QSerialPort::SerialPortError erro,
                              const QString& textoQt, const SondaDispositivo& sonda);
#endif

// One sentence for a message box: "O dispositivo /dev/ttyUSB0 não existe. ..."
QString TextoFalha(const FalhaAbertura& falha);
// A few words for the status bar: "não existe", "em uso por minicom (PID 1234)" ...
QString TextoCurtoFalha(const FalhaAbertura& falha);

// The open of a serial device failed; what() keeps the device and Qt's text.
class ErroAbertura : public ErroLink {
public:
    explicit ErroAbertura(FalhaAbertura falha);
    const FalhaAbertura& Falha() const { return falha_; }

private:
    FalhaAbertura falha_;
};

} // namespace kvr::serial
