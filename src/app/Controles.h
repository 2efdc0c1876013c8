#pragma once
// Three controls that behave as the form's original toolkit controls do, where Qt's differ.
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
class CaixaLista : public QListWidget {
    Q_OBJECT
public:
    explicit CaixaLista(QWidget* pai = nullptr);

signals:
    void Clique();

protected:
    void mousePressEvent(QMouseEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;

private:
    bool selecaoMudouNoClique_ = false;
};

// A titled group of radio items laid out in columns. Its click event runs whenever the chosen item
// changes, by the user or by code; asking for an item past the last chooses the last.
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

private:
    void PosicionaItens();
    int LarguraColuna(int coluna) const; // its widest item's, at least an even share of the width
    int PorColuna() const;
    QButtonGroup* grupo_;
    int colunas_;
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

} // namespace kvr
