#pragma once
// The main window's status bar: the serial port in use, as a flat button that opens the port chooser
// (a click, or Tab to it and Space), beside the button that opens the selected dictionary's kept
// copies, and below them, on a line of its own, how the last transfer ended.
#include <QStatusBar>
#include <QString>

#include "app/AberturaPorta.h"

class QLabel;
class QPushButton;

namespace kvr {

class BarraSituacao : public QStatusBar {
    Q_OBJECT
public:
    explicit BarraSituacao(QWidget* pai = nullptr);

    void MostraPorta(const SituacaoPorta& situacao);
    void MostraTransferencia(const QString& texto);

    QLabel* LbSituacao;
    QPushButton* BotaoPorta;
    QPushButton* BotaoCopias;

signals:
    void EscolhaPedida();
    void CopiasPedidas();

protected:
    void changeEvent(QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void AjustaBotoes(); // the port's words within the room the line has
    void AjustaAlturaSituacao(); // the outcome's line as tall as its font needs
    QString textoPorta_;
};

// The port button's words: "Porta: /dev/ttyUSB0 (FT232R USB UART)", "Nenhuma porta aberta (...)".
QString TextoPorta(const SituacaoPorta& situacao);
// Its name for screen readers: the port and its state, whole ("Porta serial /dev/ttyUSB0 aberta").
QString NomeAcessivelPorta(const SituacaoPorta& situacao);
// Its tooltip: everything known of the port, or the whole reason it is not open.
QString DicaPorta(const SituacaoPorta& situacao);

} // namespace kvr
