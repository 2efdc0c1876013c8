#include "link/RegistroLink.h"

namespace kvr::link {

Q_LOGGING_CATEGORY(registroLink, "kvr.link", QtWarningMsg)

} // namespace kvr::link
