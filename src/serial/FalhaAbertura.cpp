#include "serial/FalhaAbertura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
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

#ifdef Q_OS_WIN
FalhaAbertura ClassificaFalhaWindows(const QString& dispositivo, unsigned long codigo, const QString& textoSistema)
{
    FalhaAbertura falha;
    falha.Dispositivo = dispositivo;
    falha.TextoSistema = textoSistema;
    switch (codigo) {
    case ERROR_FILE_NOT_FOUND: // no such COM name
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
        falha.Motivo = MotivoFalha::Ausente;
        break;
    case ERROR_ACCESS_DENIED: // Windows opens a COM port for one program: another one has it
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        falha.Motivo = MotivoFalha::Ocupada; // Windows does not say which program
        break;
    default: // the line settings refused, a device that is no serial port ...: the system's text says it
        falha.Motivo = MotivoFalha::Outro;
        break;
    }
    return falha;
}

QString TextoDoErroWindows(unsigned long codigo)
{
    wchar_t* texto = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                         | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, codigo, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
    QString resultado = n && texto ? QString::fromWCharArray(texto, static_cast<int>(n)).trimmed() : QString();
    if (texto)
        ::LocalFree(texto);
    while (resultado.endsWith(QLatin1Char('.')))
        resultado.chop(1);
    if (resultado.isEmpty())
        resultado = QStringLiteral("erro %1 do Windows").arg(codigo);
    return resultado;
}
#else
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
#endif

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
