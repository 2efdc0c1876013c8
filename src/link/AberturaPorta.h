#pragma once
// Opening and closing the program's serial port, with what the user is told when it fails.
class QSettings;
class QWidget;

namespace kvr::link {

class PortaSerial;

// Opens the port that the user's settings name. On failure beeps and shows "Erro abrindo porta
// serial !..." (typed error box); the program then goes on without the port. Once open, a port that
// is lost later (the other side hangs up, the adapter is pulled) is reported once, in a typed error
// box. Returns whether the port is open. Call once, when the main window is first shown.
bool AbrePortaSerial(PortaSerial& porta, QWidget* pai);
bool AbrePortaSerial(PortaSerial& porta, QWidget* pai, QSettings& settings);

// Closes the port when it is open.
void FechaPortaSerial(PortaSerial& porta);

} // namespace kvr::link
