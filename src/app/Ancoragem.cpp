#include "app/Ancoragem.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace kvr {

Ancoragem::Ancoragem(QWidget* container, QSize base) : QObject(container), container_(container), base_(base)
{
    container_->setMinimumSize(base_);
    container_->installEventFilter(this);
}

void Ancoragem::Ancora(QWidget* controle, int ancoras)
{
    itens_.push_back({controle, controle->geometry(), ancoras});
}

bool Ancoragem::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == container_ && evento->type() == QEvent::Resize)
        Aplica();
    return QObject::eventFilter(objeto, evento);
}

void Ancoragem::Aplica()
{
    const int dx = std::max(0, container_->width() - base_.width());
    const int dy = std::max(0, container_->height() - base_.height());
    for (const Item& item : itens_) {
        if (!item.Controle)
            continue;
        const QSize agora = item.Controle->size();
        item.Controle->setGeometry(item.Base.x() + (item.Ancoras & SegueDireita ? dx : 0),
                                   item.Base.y() + (item.Ancoras & SegueBaixo ? dy : 0),
                                   item.Ancoras & CresceLargura ? item.Base.width() + dx : agora.width(),
                                   item.Ancoras & CresceAltura ? item.Base.height() + dy : agora.height());
    }
}

} // namespace kvr
