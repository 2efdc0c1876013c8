#pragma once
// "Cópias guardadas": every dictionary that has kept copies (Dic/anteriores), deleted ones marked, and the
// copies of the one chosen, newest first, with when each was kept, how many features it holds and why it
// was kept; a copy's features and how the dictionary changed since it; and restoring one, which brings a
// deleted dictionary back. The file a restore replaces is kept as a copy itself, so a restore loses
// nothing. Copies kept while the dialog is open appear in it at once.
#include <QDialog>
#include <functional>

#include "sessao/SessaoDic.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace kvr {

class TfCopiasGuardadas : public QDialog {
    Q_OBJECT
public:
    explicit TfCopiasGuardadas(sessao::Copias copias, QWidget* pai = nullptr);

    // What Restaurar does with the chosen copy of the chosen dictionary; true when it was restored (the
    // dialog then closes).
    using Restauracao = std::function<bool(const std::string& dicionario, const sessao::CopiaMostrada& copia)>;
    void DefineRestauracao(Restauracao restauracao) { restauracao_ = std::move(restauracao); }
    // How the chosen copy compares with its dictionary now.
    using Comparacao = std::function<sessao::Comparacao(const std::string& dicionario, const sessao::CopiaMostrada& copia)>;
    void DefineComparacao(Comparacao comparacao);
    // The copies as they are now: the dictionary and the copy chosen stay chosen while they are there.
    void Atualiza(sessao::Copias copias);

    QComboBox* ComboDicionarios;
    QTreeWidget* ListaCopias;
    QLabel* LbNenhuma;
    QListWidget* FeicoesCopia;
    QLabel* LbComparacao; // the chosen copy against the dictionary now, in one sentence
    QListWidget* DiferencasCopia;
    QLabel* LbProblema; // why the chosen copy cannot be restored
    QPushButton* BotaoRestaurar;

private:
    void MostraDicionarios(const std::string& manter);
    void MostraLista(const std::filesystem::path& manter); // the chosen dictionary's copies
    void MostraCopia(); // the chosen copy's features, differences, and whether it can be restored
    void Restaura();
    const sessao::DicionarioComCopias* DicionarioEscolhido() const;
    const sessao::CopiaMostrada* Escolhida() const;

    sessao::Copias copias_;
    Restauracao restauracao_;
    Comparacao comparacao_;
};

} // namespace kvr
