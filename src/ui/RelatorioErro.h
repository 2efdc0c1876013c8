#pragma once
// The general error report: no exception crosses Qt's event loop. Every handler body runs through
// Protege, which shows an uncaught error's text, ended by a full stop, in an error box captioned
// "KVR - Desktop", and lets the program go on.
#include <QString>
#include <exception>
#include <stdexcept>

class QWidget;

namespace kvr::ui {

QString TextoDoErro(const std::exception& erro); // the text with its full stop
void MostraErro(QWidget* pai, const std::exception& erro);

template <class Corpo>
bool Protege(QWidget* pai, Corpo&& corpo) noexcept
{
    try {
        corpo();
        return true;
    } catch (const std::exception& erro) {
        MostraErro(pai, erro);
    } catch (...) {
        MostraErro(pai, std::runtime_error("Erro desconhecido"));
    }
    return false;
}

} // namespace kvr::ui
