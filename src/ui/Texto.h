#pragma once
// The window's edge: store texts are Windows-1252 bytes, Qt takes QString.
#include <QString>
#include <string>

namespace kvr::ui {

QString DeCp1252(const std::string& bytes);
std::string ParaCp1252(const QString& texto); // characters outside Windows-1252 become '?'

} // namespace kvr::ui
