#pragma once
// Pseudo-terminals for tests, and the serial settings that make every test window open one: never
// the machine's ports, never the port the user configured.
#include <QString>
#include <string>

namespace kvr::teste {

struct ParPty {
    int Mestre = -1; // non-blocking; the caller closes it
    QString Escravo; // the path a port opens
};

// A new pseudo-terminal pair. Throws std::runtime_error saying why none could be had.
ParPty AbrePty();

// Points this process's serial settings at `dispositivo`: writes `pasta`/Lorvane.conf as a user
// would ("Dispositivo Serial" under [General]) and makes `pasta` the user's settings folder
// (XDG_CONFIG_HOME, and Qt's settings path, which Qt reads only once per process). On Windows the
// settings are a registry key of this process's own instead, removed when it ends.
void ApontaPortaSerial(const QString& pasta, const QString& dispositivo);

// The port of every test window in this process: a pty whose master stays open until the process
// ends, named by settings of the process's own. On Windows the COM port named by KVR_TESTE_COM, which
// wine maps to a pseudo-terminal held by a Linux program. Made on the first call, which must come before the
// first window reads the settings. Returns why it could not be made, or "" when it was.
const std::string& PortaDeTesteDoProcesso();

// Points the settings back at that pty, after a test pointed them at a handheld of its own.
void VoltaAPortaDeTeste();

} // namespace kvr::teste
