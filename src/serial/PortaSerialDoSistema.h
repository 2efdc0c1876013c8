#pragma once
// The machine's serial port behind the link's interface: a QSerialPort on Linux, Win32 on Windows.
#include <memory>

#include "link/PortaSerial.h"

namespace kvr::serial {

std::unique_ptr<link::PortaSerial> NovaPortaSerialDoSistema();

} // namespace kvr::serial
