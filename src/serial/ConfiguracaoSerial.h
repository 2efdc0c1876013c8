#pragma once
// Which device the link opens. The setting "Porta Serial" holds a number n and selects port n + 1
// (missing, empty or not a whole number: n = 0). On Windows it is read from the registry,
// HKEY_CURRENT_USER\Software\Lorvane; elsewhere from the user's Lorvane.conf
// ($XDG_CONFIG_HOME/Lorvane.conf, default ~/.config/Lorvane.conf), where the optional
// "Dispositivo Serial" names a device path that replaces the mapped one (a USB adapter such as
// /dev/ttyUSB0, or the handheld simulator's pseudo-terminal).
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

namespace kvr::serial {

#ifdef Q_OS_WIN
constexpr bool PortaSerialNoRegistro = true;
#else
constexpr bool PortaSerialNoRegistro = false;
#endif

struct ConfiguracaoSerial {
    int PortNum = 1;
    QString Dispositivo; // what is opened
    bool Definida = false; // the user's settings name a port (else Dispositivo is the default one)
};

// The number n of "Porta Serial": a whole decimal number, else 0.
int NumeroPortaSerial(const QVariant& valor);
// The device of port `portNum`: "COM%d" on Windows, /dev/ttyS(portNum-1) elsewhere (COM1 is /dev/ttyS0).
QString DispositivoDaPorta(int portNum);
// The configuration held in `settings`. In the registry "Porta Serial" must be a text (plain or
// expandable): a value of another type throws ErroLink "Invalid data type for 'Porta Serial'".
ConfiguracaoSerial LeConfiguracaoSerial(QSettings& settings);
// The n of "Porta Serial" that selects the Windows device `dispositivo` ("COM3": 2), if it is one.
std::optional<int> NumeroDaPortaCom(const QString& dispositivo);
// Keeps the user's choice of device as "Dispositivo Serial"; with `comPortaSerial` (the default on
// Windows) a COM device also goes into "Porta Serial", the value the registry always had. Returns
// false when the settings could not be written.
bool GravaDispositivoSerial(QSettings& settings, const QString& dispositivo,
                            bool comPortaSerial = PortaSerialNoRegistro);
// The settings of this user, where the program keeps "Porta Serial".
std::unique_ptr<QSettings> SettingsDoUsuario();
#ifdef Q_OS_WIN
// The registry key SettingsDoUsuario opens, HKEY_CURRENT_USER\Software\Lorvane (exactly that key: Qt's
// QSettings for an organisation alone would use its OrganizationDefaults subkey). Tests move it to a
// key of their own, as elsewhere they move the settings folder; an empty `chave` moves it back.
void DefineChaveDoUsuario(const QString& chave);
#endif

} // namespace kvr::serial
