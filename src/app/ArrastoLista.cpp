#include "app/ArrastoLista.h"

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>

namespace kvr {

ArrastoLista::ArrastoLista(QListWidget* lista) : QObject(lista), lista_(lista)
{
    lista_->viewport()->installEventFilter(this);
}

void ArrastoLista::Termina()
{
    origem_ = -1;
    arrastando_ = false;
    lista_->viewport()->unsetCursor();
}

bool ArrastoLista::eventFilter(QObject* objeto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(evento);
        Termina();
        const QListWidgetItem* item = lista_->itemAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && item && item->isSelected()) {
            origem_ = lista_->row(item);
            inicio_ = mouse->position().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        if (origem_ < 0)
            break;
        const auto* mouse = static_cast<QMouseEvent*>(evento);
        if (!(mouse->buttons() & Qt::LeftButton)) {
            Termina();
            break;
        }
        if (!arrastando_ && (mouse->position().toPoint() - inicio_).manhattanLength() >= QApplication::startDragDistance()) {
            arrastando_ = true;
            lista_->viewport()->setCursor(Qt::SizeVerCursor);
        }
        // The selection stays on the row being moved.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (origem_ < 0 || static_cast<QMouseEvent*>(evento)->button() != Qt::LeftButton)
            break;
        const auto* solta = static_cast<QMouseEvent*>(evento);
        const int de = origem_;
        const bool arrastou = arrastando_;
        const QPoint inicio = inicio_;
        Termina();
        if (!arrastou)
            break;
        // The list ends its press on the row pressed, as a click there (a release elsewhere would
        // select the row under it); then the move.
        QMouseEvent fim(QEvent::MouseButtonRelease, QPointF(inicio), lista_->viewport()->mapToGlobal(QPointF(inicio)),
                        Qt::LeftButton, solta->buttons(), solta->modifiers());
        QCoreApplication::sendEvent(objeto, &fim);
        const QPoint ponto = solta->position().toPoint();
        const QListWidgetItem* sobre = lista_->itemAt(ponto);
        // Past the rows: above the first goes first, below the last goes last.
        const int para = sobre ? lista_->row(sobre) : ponto.y() < 0 ? 0 : lista_->count() - 1;
        if (para != de && de < lista_->count())
            emit Move(lista_->item(de)->data(Qt::UserRole).toInt(), para);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(objeto, evento);
}

} // namespace kvr
