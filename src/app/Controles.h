#pragma once
// Controls that behave as the form's original toolkit controls do, where Qt's differ.
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace kvr {

// A list whose click event runs for every row the user selects, however (a click, a drag across rows,
// the keyboard), and for a click on the row already selected; never when code selects a row (code does
// so with the list's signals blocked). So the row shown selected is always the one that was loaded.
// Typing finds a row by the start of its text or of its second text (PapelBusca), in any letter case.
class CaixaLista : public QListWidget {
    Q_OBJECT
public:
    static constexpr int PapelBusca = Qt::UserRole + 1; // an item's data: another text typing finds it by

    explicit CaixaLista(QWidget* pai = nullptr);
    void keyboardSearch(const QString& texto) override;

signals:
    void Clique();

protected:
    void mousePressEvent(QMouseEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;

private:
    bool selecaoMudouNoClique_ = false;
    QString busca_;
    QElapsedTimer desdeUltimaTecla_;
};

// A titled group of radio items laid out in columns. Its click event runs whenever the chosen item
// changes, by the user or by code; asking for an item past the last chooses the last. Tab reaches it on
// the chosen item; the arrow keys choose the items in their order (down and right the next, up and left
// the one before), whichever column each stands in.
class GrupoRadio : public QGroupBox {
    Q_OBJECT
public:
    GrupoRadio(const QString& titulo, const QStringList& itens, int colunas, QWidget* pai = nullptr);

    int ItemIndex() const; // -1 when none is chosen
    void DefineItemIndex(int indice);
    QRadioButton* Item(int indice) const;
    int Quantidade() const;
    // The least width at which the title and every item's caption show whole.
    int LarguraNecessaria() const;

signals:
    void Clique();

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void AjustaTab();
    void PosicionaItens();
    int LarguraColuna(int coluna) const; // its widest item's, at least an even share of the width
    int PorColuna() const;
    QButtonGroup* grupo_;
    int colunas_;
};

// Gives `controle` a new name for screen readers and tells them it changed (they keep a name until
// told); nothing when it is the same.
void DefineNomeAcessivel(QWidget* controle, const QString& nome);

// A drop-down that screen readers name by what it is for and what it holds ("Dicionário: AGUA"), its
// chosen item being its value too. Qt on Linux names a drop-down by its current item and exposes no
// value; with a name of its own alone, a screen reader never heard which item was chosen.
class CaixaEscolha : public QComboBox {
    Q_OBJECT
public:
    explicit CaixaEscolha(QWidget* pai = nullptr);
    void DefineRotulo(const QString& rotulo);
    // Code that chose an item with the drop-down's signals blocked tells it here.
    void AnunciaEscolha();

private:
    QString rotulo_;
};

// A line editor in which the user types at most `limite` characters, while code may put in a longer
// text (shown whole); the user can shorten such a text but not lengthen it.
class EditorNome : public QLineEdit {
    Q_OBJECT
public:
    explicit EditorNome(int limite, QWidget* pai = nullptr);
    void DefineTexto(const QString& texto);

private:
    int limite_;
};

// One part of a time: two optional digits, its text the digits typed wherever they stand ("5" is 5).
// Reaching it (Tab, Shift+Tab, a click, its label's accelerator) selects its whole content, so what is
// typed replaces it: the mask writes over the digit under the cursor, and "5" typed over "00" was 50.
class EditorTempo : public QLineEdit {
    Q_OBJECT
public:
    explicit EditorTempo(QWidget* pai = nullptr);

protected:
    void focusInEvent(QFocusEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;

private:
    bool selecionaAoSoltar_ = false; // the click that brought the focus selects once it is released
};

} // namespace kvr
