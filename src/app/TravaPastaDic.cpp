#include "app/TravaPastaDic.h"

#include <QDir>

namespace kvr {

namespace {
QString CaminhoTrava(const std::filesystem::path& pastaDic)
{
    // Not a *.TXT name and not a temporary file's prefix: neither the catalogue nor the clean-up takes it.
    return QString::fromStdString((pastaDic / ".kvr-desktop.lock").u8string());
}
} // namespace

TravaPastaDic::TravaPastaDic(const std::filesystem::path& pastaDic)
    : pasta_(QDir::toNativeSeparators(QString::fromStdString(pastaDic.u8string()))), trava_(CaminhoTrava(pastaDic))
{
    // Stale only when its copy is gone, never by age: a copy may run for days.
    trava_.setStaleLockTime(0);
}

bool TravaPastaDic::Adquire()
{
    outraCopia_ = false;
    if (trava_.tryLock(0))
        return true;
    outraCopia_ = trava_.error() == QLockFile::LockFailedError;
    return false;
}

QString TravaPastaDic::Motivo() const
{
    qint64 pid = 0;
    QString maquina, programa;
    QString quem;
    if (trava_.getLockInfo(&pid, &maquina, &programa))
        quem = QString::fromUtf8(" (processo %1 em %2)").arg(pid).arg(maquina);
    return QString::fromUtf8("O KVR Desktop já está aberto com esta pasta de dicionários%1:\n%2\n\n"
                             "Use a janela que já está aberta: duas cópias gravando os mesmos dicionários "
                             "perderiam as feições uma da outra.")
        .arg(quem, pasta_);
}

} // namespace kvr
