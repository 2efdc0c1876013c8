#pragma once
// What the program takes from the desktop it runs on: Qt's own translations, its icon, a place on
// the screen.
#include <QIcon>
#include <QLocale>
#include <QPoint>
#include <QRect>

class QCoreApplication;

namespace kvr {

// Loads Qt's translations for `local` (the standard buttons: Sim/Não on a Portuguese desktop, Yes/No
// on an English one). The program's own texts are Portuguese whatever the locale. False when Qt has
// no translation for it, which leaves Qt's English.
bool InstalaTraducoesQt(QCoreApplication& aplicacao, const QLocale& local = QLocale::system());

// The program's icon, built into the executable.
QIcon IconePrograma();

// Where a window whose outer rectangle would be `desejado` goes: there, when it lies within
// `disponivel`; otherwise moved in as little as needed, and to the area's top left in a direction
// it is too large for, so its title bar stays reachable.
QPoint LugarNaTela(const QRect& desejado, const QRect& disponivel);

} // namespace kvr
