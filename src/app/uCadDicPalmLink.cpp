// The main window's side of the serial link with the handheld.
#include "app/uCadDicPalm.h"

namespace kvr {

void TfCadDicPalm::AbrePortaSerial() {}

void TfCadDicPalm::FechaPortaSerial() {}

void TfCadDicPalm::Alterar1Click() {}

void TfCadDicPalm::VaComm1RxChar() {}

} // namespace kvr
