#pragma once
// "Cópias guardadas": the copies kept of the selected dictionary (Dic/anteriores), newest first, with
// when each was kept and how many features it holds; a copy's features; and restoring one. The file a
// restore replaces is kept as a copy itself, so a restore loses nothing.
#include <QDialog>
#include <functional>

#include "sessao/SessaoDic.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace kvr {

class TfCopiasGuardadas : public QDialog {
    Q_OBJECT
public:
    explicit TfCopiasGuardadas(sessao::Copias copias, QWidget* pai = nullptr);

    // What Restaurar does with the chosen copy; true when it was restored (the dialog then closes).
    using Restauracao = std::function<bool(const sessao::CopiaMostrada& copia)>;
    void DefineRestauracao(Restauracao restauracao) { restauracao_ = std::move(restauracao); }

    QTreeWidget* ListaCopias;
    QLabel* LbNenhuma;
    QListWidget* FeicoesCopia;
    QLabel* LbProblema; // why the chosen copy cannot be restored
    QPushButton* BotaoRestaurar;

private:
    void MostraCopia(); // the chosen copy's features, and whether it can be restored
    void Restaura();
    const sessao::CopiaMostrada* Escolhida() const;

    sessao::Copias copias_;
    Restauracao restauracao_;
};

} // namespace kvr
