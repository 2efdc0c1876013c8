#include "link/PortaSerialDoSistema.h"

#ifdef Q_OS_WIN
#include "link/PortaSerialWin.h"
#else
#include "link/PortaSerialQt.h"
#endif

namespace kvr::link {

std::unique_ptr<PortaSerial> NovaPortaSerialDoSistema()
{
#ifdef Q_OS_WIN
    return std::make_unique<PortaSerialWin>();
#else
    return std::make_unique<PortaSerialQt>();
#endif
}

} // namespace kvr::link
