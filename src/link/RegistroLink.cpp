#include "link/RegistroLink.h"

#include <QTime>

namespace kvr::link {

Q_LOGGING_CATEGORY(registroLink, "kvr.link", QtWarningMsg)

std::string SituacaoComHora(const std::string& texto)
{
    return texto + " (" + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString() + ")";
}

} // namespace kvr::link
