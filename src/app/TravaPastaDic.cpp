#include "app/TravaPastaDic.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "store/AcessoArquivo.h"
#include "store/Cp1252.h"
#include "store/Erros.h"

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
    : pastaDic_(pastaDic), pasta_(QDir::toNativeSeparators(QString::fromStdString(pastaDic.u8string()))),
      caminho_(CaminhoTrava(pastaDic)), trava_(caminho_)
{
    // Stale only when its copy is gone, never by age: a copy may run for days.
    trava_.setStaleLockTime(0);
}

TravaPastaDic::~TravaPastaDic()
{
#ifdef Q_OS_WIN
    if (objetoDaPasta_)
        ::CloseHandle(objetoDaPasta_);
#else
    if (descritorDaPasta_ >= 0)
        ::close(descritorDaPasta_);
#endif
}

TravaPastaDic::TravaDaPasta TravaPastaDic::TravaAPasta()
{
#ifdef Q_OS_WIN
    // A named object of this session, one name per folder: it needs no file, so a folder that cannot be
    // written still keeps a second copy out. The name ignores letter case, as Windows' paths do.
    const QString absoluto = QDir::cleanPath(QFileInfo(QString::fromStdString(pastaDic_.u8string())).absoluteFilePath());
    const QByteArray resumo =
        QCryptographicHash::hash(absoluto.toLower().toUtf8(), QCryptographicHash::Sha1).toHex();
    const std::wstring nome = L"Local\\KVR-Desktop-" + QString::fromLatin1(resumo).toStdWString();
    HANDLE objeto = ::CreateMutexW(nullptr, FALSE, nome.c_str());
    if (!objeto)
        return TravaDaPasta::Indisponivel;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(objeto);
        return TravaDaPasta::DeOutraCopia;
    }
    objetoDaPasta_ = objeto;
    return TravaDaPasta::Tomada;
#else
    // An exclusive flock on the folder itself, held for as long as this copy runs; it needs no right to
    // write and goes with the process, however it ends.
    const int fd = ::open(pastaDic_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return TravaDaPasta::Indisponivel;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int erro = errno;
        ::close(fd);
        return erro == EWOULDBLOCK ? TravaDaPasta::DeOutraCopia : TravaDaPasta::Indisponivel;
    }
    descritorDaPasta_ = fd;
    return TravaDaPasta::Tomada;
#endif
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

bool TravaPastaDic::TravaOArquivo()
{
    const QString onde = QDir::toNativeSeparators(caminho_);
    // What stands in the lock's place and holds nothing is replaced: an empty folder, a dangling link.
    QFileInfo info(caminho_);
    if (info.isSymbolicLink() && !info.exists())
        QFile::remove(caminho_);
    else if (info.isDir())
        QDir().rmdir(caminho_);
    info.refresh();
    if (info.exists() && !info.isFile()) {
        falhaArquivo_ = QString::fromUtf8("%1 existe e não é um arquivo (é uma pasta com arquivos dentro, ou outra "
                                          "coisa); apague-a ou mude-a de lugar e abra o programa de novo")
                            .arg(onde);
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
    const bool semPermissao =
        trava_.error() == QLockFile::PermissionError || !QFileInfo(QString::fromStdString(pastaDic_.u8string())).isWritable();
    falhaArquivo_ = semPermissao ? QString::fromUtf8("%1 não pôde ser criado: sem permissão para gravar na pasta %2, ou "
                                                     "ela está num disco somente leitura; dê a você permissão de "
                                                     "gravar nela ou ponha o programa numa pasta sua")
                                       .arg(onde, pasta_)
                                 : QString::fromUtf8("%1 não pôde ser criado (erro desconhecido)").arg(onde);
    return false;
}

bool TravaPastaDic::Adquire()
{
    outraCopia_ = false;
    falha_.clear();
    falhaArquivo_.clear();
    // Both locks live in Dic: a folder that cannot be made says why, and what to do.
    try {
        CriaPasta(pastaDic_);
    } catch (const ErroES& erro) {
        falha_ = QString::fromUtf8("a pasta de dicionários não existe e não pôde ser criada (%1); ponha o programa "
                                   "numa pasta onde você pode gravar")
                     .arg(QString::fromStdString(Cp1252ParaUtf8(erro.what())));
        return false;
    }
    switch (TravaAPasta()) {
    case TravaDaPasta::DeOutraCopia:
        outraCopia_ = true;
        return false;
    case TravaDaPasta::Tomada:
        pastaTravada_ = true;
        break;
    case TravaDaPasta::Indisponivel:
        break;
    }
    // The lock file also where the folder's lock was had: it tells who holds the folder, and a copy of
    // an older program, which knows only the file, still keeps out and is kept out.
    const bool arquivo = TravaOArquivo();
    if (outraCopia_)
        return false;
    if (arquivo || pastaTravada_)
        return true;
    falha_ = falhaArquivo_;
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
