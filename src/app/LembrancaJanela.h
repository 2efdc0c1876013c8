#pragma once
// What the main window leaves for the next start, in the program's settings beside the serial port's
// (Lorvane.conf on Linux, HKEY_CURRENT_USER\Software\Lorvane on Windows): its size and place, and the
// dictionary that was selected.
#include <QString>

class QSettings;
class QWidget;

namespace kvr {

// The size and place left by the last run, if any; Qt keeps a window so placed on a screen present now.
// False when there is none (the form's place stands).
bool RestauraJanela(QSettings& settings, QWidget& janela);
// The dictionary selected at the last close (as the drop-down shows it); empty when none was.
QString DicionarioLembrado(QSettings& settings);
// At close: `dicionario` empty when none is selected.
void LembraJanela(QSettings& settings, const QWidget& janela, const QString& dicionario);
// Nothing left for the next start (tests begin so).
void EsqueceJanela(QSettings& settings);

} // namespace kvr
