#pragma once
// The progress dialog's controls, found by their designer names as a user sees them.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "app/uMSGProgress.h"

namespace kvr::teste {

inline QLabel* LbMSG(const QWidget* dialogo)
{
    return dialogo->findChild<QLabel*>(QStringLiteral("LbMSG"));
}
inline QProgressBar* ProgressBar1(const QWidget* dialogo)
{
    return dialogo->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
}
inline QPushButton* Button1(const QWidget* dialogo)
{
    return dialogo->findChild<QPushButton*>(QStringLiteral("Button1"));
}
// The label's text, or nothing when there is no dialog.
inline QString TextoDe(const link::VistaProgresso* vista)
{
    const auto* dialogo = dynamic_cast<const TfMSGProgress*>(vista);
    return dialogo ? LbMSG(dialogo)->text() : QString();
}

} // namespace kvr::teste
