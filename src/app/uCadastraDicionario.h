#pragma once
// The dialog that asks for a new dictionary's name and creates it.
#include <QDialog>
#include <functional>
#include <string>

#include "sessao/SessaoDic.h"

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
    // What "Salvar" does with the name typed (Windows-1252); by default the session creates an empty
    // dictionary. "Duplicar…" asks its name in a dialog of this kind.
    using Criacao = std::function<sessao::Criacao(const std::string& digitado)>;
    void DefineCriacao(Criacao criacao) { criacao_ = std::move(criacao); }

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
    Criacao criacao_;
};

} // namespace kvr
