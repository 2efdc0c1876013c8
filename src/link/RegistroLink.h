#pragma once
// The link's trace, off by default: QT_LOGGING_RULES="kvr.link.debug=true" switches it on, so a user
// can send what a failing transfer did (frames with their times, the port opened and closed, errors).
#include <QLoggingCategory>

namespace kvr::link {

Q_DECLARE_LOGGING_CATEGORY(registroLink)

} // namespace kvr::link
