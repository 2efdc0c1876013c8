#include "serial/FalhaAbertura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kvr::serial {

using link::ErroLink;


namespace {

class SondaReal : public SondaDispositivo {
public:
    bool Existe(const QString& dispositivo) const override
    {
#ifdef Q_OS_WIN
        (void)dispositivo;
        return true; // COM names are no files; Qt's own error tells a missing one
#else
        return QFileInfo::exists(dispositivo);
#endif
    }

    int ErroDeAcesso(const QString& dispositivo) const override
    {
#ifdef Q_OS_UNIX
        if (::access(QFile::encodeName(dispositivo).constData(), R_OK | W_OK) != 0)
            return errno;
#else
        (void)dispositivo;
#endif
        return 0;
    }

    QStringList Detentores(const QString& dispositivo) const override
    {
        QStringList detentores;
#ifdef Q_OS_LINUX
        const QString alvo = QFileInfo(dispositivo).canonicalFilePath();
        if (alvo.isEmpty())
            return detentores;
        // Only the processes this user may look into show up; root sees them all.
        const QDir proc(QStringLiteral("/proc"));
        for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool numero = false;
            pid.toLongLong(&numero);
            if (!numero)
                continue;
            const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
            for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                if (fd.symLinkTarget() != alvo)
                    continue;
                QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
                QString nome = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                                               : QString();
                if (nome.isEmpty())
                    nome = QStringLiteral("?");
                detentores << QStringLiteral("%1 (PID %2)").arg(nome, pid);
                break;
            }
        }
#else
        (void)dispositivo;
#endif
        return detentores;
    }
};

} // namespace

const SondaDispositivo& SondaDoSistema()
{
    static const SondaReal sonda;
    return sonda;
}

FalhaAbertura ClassificaFalha(const QString& dispositivo, QSerialPort::SerialPortError erro,
                              const QString& textoQt, const SondaDispositivo& sonda)
{
    FalhaAbertura falha;
    falha.Dispositivo = dispositivo;
    falha.TextoSistema = textoQt;
    if (erro == QSerialPort::DeviceNotFoundError || !sonda.Existe(dispositivo)) {
        falha.Motivo = MotivoFalha::Ausente;
    } else if (erro == QSerialPort::PermissionError) {
        // Qt says PermissionError for EACCES, for EBUSY and for a lock file held by another program.
        const int acesso = sonda.ErroDeAcesso(dispositivo);
        if (acesso == EACCES || acesso == EPERM) {
            falha.Motivo = MotivoFalha::Permissao;
        } else {
            falha.Motivo = MotivoFalha::Ocupada;
            falha.Detentores = sonda.Detentores(dispositivo);
        }
    } else {
        falha.Motivo = MotivoFalha::Outro;
    }
    return falha;
}

QString TextoFalha(const FalhaAbertura& falha)
{
    const QString& d = falha.Dispositivo;
    switch (falha.Motivo) {
    case MotivoFalha::Ausente:
        return QString::fromUtf8("O dispositivo %1 não existe. Verifique se o cabo ou o adaptador está conectado.")
            .arg(d);
    case MotivoFalha::Permissao:
        return QString::fromUtf8("Sem permissão para abrir %1. Acrescente o usuário ao grupo dialout "
                                 "(sudo adduser $USER dialout) e entre de novo na sessão.")
            .arg(d);
    case MotivoFalha::Ocupada:
        if (falha.Detentores.isEmpty())
            return QString::fromUtf8("%1 está em uso por outro programa.").arg(d);
        return QString::fromUtf8("%1 está em uso por outro programa: %2.")
            .arg(d, falha.Detentores.join(QStringLiteral(", ")));
    case MotivoFalha::Perdida:
        if (falha.TextoSistema.isEmpty())
            return QString::fromUtf8("A conexão com %1 foi perdida.").arg(d);
        return QString::fromUtf8("A conexão com %1 foi perdida: %2.").arg(d, falha.TextoSistema);
    case MotivoFalha::Outro:
        break;
    }
    return QString::fromUtf8("Não foi possível abrir %1: %2.").arg(d, falha.TextoSistema);
}

QString TextoCurtoFalha(const FalhaAbertura& falha)
{
    switch (falha.Motivo) {
    case MotivoFalha::Ausente:
        return QString::fromUtf8("não existe");
    case MotivoFalha::Permissao:
        return QString::fromUtf8("sem permissão (grupo dialout)");
    case MotivoFalha::Ocupada:
        if (falha.Detentores.isEmpty())
            return QString::fromUtf8("em uso por outro programa");
        return QString::fromUtf8("em uso por %1").arg(falha.Detentores.join(QStringLiteral(", ")));
    case MotivoFalha::Perdida:
        return QString::fromUtf8("conexão perdida");
    case MotivoFalha::Outro:
        break;
    }
    return falha.TextoSistema.isEmpty() ? QString::fromUtf8("erro ao abrir") : falha.TextoSistema;
}

ErroAbertura::ErroAbertura(FalhaAbertura falha)
    : ErroLink("Can't open device " + falha.Dispositivo.toStdString() + ": " + falha.TextoSistema.toStdString()),
      falha_(std::move(falha))
{
}

} // namespace kvr::serial
