#pragma once
// Opening, reopening and closing the program's serial port, with what the user is told when it fails,
// and the port's state as the status bar shows it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "link/PortaSerial.h"
#include "serial/FalhaAbertura.h"
#include "serial/ListaPortas.h"

class QSettings;
class QWidget;

namespace kvr {



struct SituacaoPorta {
    bool Aberta = false;
    QString Dispositivo;                 // as the settings name it; empty before the first open
    serial::PortaListada Detalhes;               // its USB description and stable name, while open
    std::optional<serial::FalhaAbertura> Falha;  // why it is not open
    bool Automatica = false;             // no port is set, and this is the one USB adapter present
};

// One per port. Once open, a port that is lost (the other side hangs up, the adapter is pulled) is
// reported once, in a typed error box, and the state says so.
class AberturaPorta : public QObject {
    Q_OBJECT
public:
    // `janela` parents the message boxes; `portas` describes the open device (null: no description).
    AberturaPorta(link::PortaSerial& porta, QWidget* janela, serial::FontePortas* portas = nullptr, QObject* pai = nullptr);

    // Opens the device the settings name, unless the port is open; when they name none and exactly one
    // USB serial adapter is present, that adapter (the settings are left as they are). On failure
    // beeps and shows "Erro abrindo porta serial !..." (typed error box) followed by the device and the
    // reason; the program then goes on without the port. Returns whether the port is open.
    bool Abre(QSettings& settings);
    // The user chose `dispositivo`: the port is opened on it at once (the same device, already open,
    // stays as it is) and then it goes into the settings. A device that does not open changes nothing:
    // the port open before is open again, the settings are as they were, and the reason is returned
    // for the chooser to show. A setting that cannot be written is told, and the choice then holds
    // until the program ends.
    std::optional<serial::FalhaAbertura> Troca(const QString& dispositivo, QSettings& settings);
    void Fecha();

    const SituacaoPorta& Situacao() const { return situacao_; }

signals:
    void SituacaoMudou();

private:
    std::optional<serial::FalhaAbertura> TentaAbrir(const QString& dispositivo);
    void AoPerder(const QString& motivo);

    link::PortaSerial& porta_;
    QPointer<QWidget> janela_;
    serial::FontePortas* portas_;
    SituacaoPorta situacao_;
};

} // namespace kvr
