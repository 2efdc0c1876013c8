#include "app/PastaDic.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "store/ArquivoDic.h"

namespace kvr {

std::filesystem::path PastaDicDoPrograma(const QString& pastaPrograma)
{
    QString base = pastaPrograma;
    if (QFileInfo(QDir(pastaPrograma).filePath(QString::fromLatin1(MarcaInstalacaoSistema))).isFile())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kvr-desktop");
    return DiretotioDic(std::filesystem::u8path(base.toStdString()));
}

} // namespace kvr
