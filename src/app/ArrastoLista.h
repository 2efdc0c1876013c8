#pragma once
// Dragging a row of the feature list moves it: pressed on the row already selected (the one the editor
// shows) and released over another, it asks for the move. A press on any other row drags the selection
// as before, loading each row it passes. Done with the mouse events themselves, not Qt's drag and drop,
// whose own event loop would hold the window while the pointer moves.
#include <QObject>
#include <QPoint>

class QListWidget;

namespace kvr {

class ArrastoLista : public QObject {
    Q_OBJECT
public:
    explicit ArrastoLista(QListWidget* lista);

signals:
    // The feature record shown at row `de` goes to row `para`.
    void Move(int registro, int para);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Termina();

    QListWidget* lista_;
    int origem_ = -1; // the row pressed, while the button is held on a selected row
    QPoint inicio_;
    bool arrastando_ = false;
};

} // namespace kvr
