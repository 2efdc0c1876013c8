#pragma once
// The port chooser: the serial ports present (device, description or Windows' friendly name,
// manufacturer, serial number and, on Linux, a USB adapter's stable /dev/serial/by-id/ name) and the
// device to open, which can also be typed (the handheld simulator's pseudo-terminal is in no list). The
// device field starts on the port in use, listed or not.
#include <QDialog>
#include <functional>
#include <vector>

#include "serial/ListaPortas.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kvr {

class TfEscolhaPorta : public QDialog {
    Q_OBJECT
public:
    // `atual`: the device in use (or, with none open, the one the settings name); its row is selected
    // when it is present.
    TfEscolhaPorta(serial::FontePortas& portas, const QString& atual, QWidget* pai = nullptr);

    // The device to open: a row's stable name when it has one, else its device; or what was typed.
    QString Escolhido() const;

    // What Abrir does with the chosen device: it returns why the device did not open (empty when it
    // did). The chooser closes only once it did; otherwise it stays open and shows the reason.
    using Tentativa = std::function<QString(const QString& dispositivo)>;
    void DefineTentativa(Tentativa tentativa) { tentativa_ = std::move(tentativa); }

    QTreeWidget* ListaPortas;
    QLabel* LbNenhuma;
    QLabel* LbFalha; // why the last choice did not open
    QLineEdit* EditDispositivo;
    QPushButton* BotaoAtualizar;
    QDialogButtonBox* Botoes;

public slots:
    void Atualiza(); // asks the system for the ports again (an adapter plugged in meanwhile)

private:
    void Abre();
    serial::FontePortas& portas_;
    Tentativa tentativa_;
    std::vector<serial::PortaListada> listadas_;
};

} // namespace kvr
