#include "serial/PortaSerialDoSistema.h"

#ifdef Q_OS_WIN
#include "serial/PortaSerialWin.h"
#else
#include "serial/PortaSerialQt.h"
#endif

namespace kvr::serial {

std::unique_ptr<link::PortaSerial> NovaPortaSerialDoSistema()
{
#ifdef Q_OS_WIN
    return std::make_unique<PortaSerialWin>();
#else
    return std::make_unique<PortaSerialQt>();
#endif
}

} // namespace kvr::serial
