#include "ui/Texto.h"

#include "store/Cp1252.h"

namespace kvr::ui {

QString DeCp1252(const std::string& bytes)
{
    return QString::fromStdString(Cp1252ParaUtf8(bytes));
}

std::string ParaCp1252(const QString& texto)
{
    return Utf8ParaCp1252(texto.toStdString());
}

} // namespace kvr::ui
