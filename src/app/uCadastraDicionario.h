#pragma once
// The dialog that asks for a new dictionary's name and creates it.
#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvr {

class TfCadDicPalm;

class TfCadastraDicionario : public QDialog {
    Q_OBJECT
public:
    // Created hidden with the main window, whose tables and views it updates.
    explicit TfCadastraDicionario(TfCadDicPalm& fCadDicPalm);

    void FormShow();
    void Button1Click(); // "Salvar"
    void Button2Click(); // "Canelar"

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    TfCadDicPalm& fCadDicPalm_;
};

} // namespace kvr
