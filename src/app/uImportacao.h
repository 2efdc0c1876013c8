#pragma once
// "Importar…": what a file would do before anything is written. It shows where the features go (into
// the dictionary shown, or a new dictionary under a name to type), the features it adds as the list will
// show them, and every line it does not use with its number and why. Importar writes, once; Cancelar
// and the close box write nothing.
#include <QDialog>
#include <functional>
#include <string>

#include "sessao/SessaoDic.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kvr {

class TfImportacao : public QDialog {
    Q_OBJECT
public:
    // What the file adds to each destination (the session's preview).
    using Previsao = std::function<sessao::PreviaImportacao(sessao::DestinoImportacao)>;
    TfImportacao(const sessao::PedidoImportacao& pedido, Previsao previsao, QWidget* pai = nullptr);

    // What Importar does; true when written (the dialog then closes). `nome`: the new dictionary's name
    // as typed (Windows-1252); the dialog then shows it as the name rule made it (NomeNoEditor).
    using Importacao = std::function<bool(sessao::DestinoImportacao destino, const std::string& nome)>;
    void DefineImportacao(Importacao importacao) { importacao_ = std::move(importacao); }
    void MostraNome(const QString& nome);

    sessao::DestinoImportacao Destino() const;

    QLabel* LbArquivo;
    QRadioButton* RbCarregado;
    QRadioButton* RbNovo;
    QLineEdit* EdNome;
    QLabel* LbIncluidas;
    QTreeWidget* ListaIncluidas;
    QLabel* LbRecusadas;
    QTreeWidget* ListaRecusadas;
    QPushButton* BotaoImportar;

private:
    void Mostra(); // the preview for the destination chosen
    void Importa();

    Previsao previsao_;
    Importacao importacao_;
};

} // namespace kvr
