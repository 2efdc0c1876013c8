#include "app/TravaPastaDic.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kvr {

namespace {
constexpr qint64 IdadeMinimaAbandono = 2000; // ms

QString CaminhoTrava(const std::filesystem::path& pastaDic)
{
    // Not a *.TXT name and not a temporary file's prefix: neither the catalogue nor the clean-up takes it.
    return QString::fromStdString((pastaDic / ".kvr-desktop.lock").u8string());
}
} // namespace

TravaPastaDic::TravaPastaDic(const std::filesystem::path& pastaDic)
    : pasta_(QDir::toNativeSeparators(QString::fromStdString(pastaDic.u8string()))), caminho_(CaminhoTrava(pastaDic)),
      trava_(caminho_)
{
    // Stale only when its copy is gone, never by age: a copy may run for days.
    trava_.setStaleLockTime(0);
}

bool TravaPastaDic::DonoVivo() const
{
#ifdef Q_OS_UNIX
    // A running copy holds an exclusive flock on its lock file for as long as it runs; the file's
    // content (process, machine) may be empty or wrong after a power cut and proves nothing.
    const int fd = ::open(QFile::encodeName(caminho_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool vivo = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return vivo;
#else
    // A running copy keeps its lock file open without delete sharing: only a file nobody holds goes.
    return QFileInfo::exists(caminho_) && !QFile::remove(caminho_);
#endif
}

bool TravaPastaDic::Adquire()
{
    outraCopia_ = false;
    falha_.clear();
    const QFileInfo info(caminho_);
    if (info.exists() && !info.isFile()) {
        falha_ = QString::fromUtf8("%1 existe e não é um arquivo").arg(QDir::toNativeSeparators(caminho_));
        return false;
    }
    // A copy that is starting right now has made its file but may not hold it yet: a young file that
    // nobody holds gets a moment before it is taken for abandoned.
    const QDeadlineTimer prazo(3000);
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        if (trava_.tryLock(0))
            return true;
        if (trava_.error() != QLockFile::LockFailedError)
            break;
        if (DonoVivo()) {
            outraCopia_ = true;
            return false;
        }
        const QDateTime feito = QFileInfo(caminho_).lastModified();
        if (feito.isValid() && qAbs(feito.msecsTo(QDateTime::currentDateTime())) < IdadeMinimaAbandono
            && !prazo.hasExpired()) {
            QThread::msleep(100);
            continue;
        }
        trava_.removeStaleLockFile();
    }
    if (falha_.isEmpty()) {
        const QString motivo = trava_.error() == QLockFile::PermissionError
                                   ? QString::fromUtf8("sem permissão para gravar na pasta")
                                   : QString::fromUtf8("erro desconhecido");
        falha_ = QString::fromUtf8("%1 não pôde ser criado (%2)").arg(QDir::toNativeSeparators(caminho_), motivo);
    }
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
