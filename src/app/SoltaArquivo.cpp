#include "app/SoltaArquivo.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace kvr {

SoltaArquivo::SoltaArquivo(QWidget* janela) : QObject(janela)
{
    janela->setAcceptDrops(true);
    Vigia(janela);
}

void SoltaArquivo::Vigia(QWidget* controle)
{
    controle->installEventFilter(this);
}

QString SoltaArquivo::ArquivoDe(const QMimeData* dados)
{
    if (!dados || !dados->hasUrls() || dados->urls().size() != 1 || !dados->urls().front().isLocalFile())
        return {};
    const QString arquivo = dados->urls().front().toLocalFile();
    const QString extensao = QFileInfo(arquivo).suffix();
    if (extensao.compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0
        && extensao.compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        return {};
    return arquivo;
}

bool SoltaArquivo::eventFilter(QObject* objeto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* arrasto = static_cast<QDragMoveEvent*>(evento);
        if (ArquivoDe(arrasto->mimeData()).isEmpty())
            break;
        arrasto->setDropAction(Qt::CopyAction);
        arrasto->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* soltura = static_cast<QDropEvent*>(evento);
        const QString arquivo = ArquivoDe(soltura->mimeData());
        if (arquivo.isEmpty())
            break;
        soltura->setDropAction(Qt::CopyAction);
        soltura->accept();
        emit Solto(arquivo);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(objeto, evento);
}

} // namespace kvr
