#pragma once
// Controls placed at fixed spots that follow the size of their container, as the form's anchors do:
// at the size the places were given for, everything stands exactly there; a larger container moves
// or stretches each control by the difference, as its anchors say. It never goes below that size.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace kvr {

class Ancoragem : public QObject {
    Q_OBJECT
public:
    enum Ancora {
        Fixa = 0,
        SegueDireita = 1,   // moves right by the extra width
        SegueBaixo = 2,     // moves down by the extra height
        CresceLargura = 4,  // widens by the extra width
        CresceAltura = 8,   // grows by the extra height
    };

    // The controls' places hold when `container` has the size `base`; it cannot be made smaller.
    Ancoragem(QWidget* container, QSize base);

    // `controle`'s place now is its place at the base size. A control that does not grow keeps the size
    // it has at each moment (a label that fits its text).
    void Ancora(QWidget* controle, int ancoras);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Aplica();

    struct Item {
        QPointer<QWidget> Controle;
        QRect Base;
        int Ancoras;
    };
    QWidget* container_;
    QSize base_;
    std::vector<Item> itens_;
};

} // namespace kvr
