#include "support/Pty.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "serial/ConfiguracaoSerial.h"
#else
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace kvr::teste {

ParPty AbrePty()
{
#ifdef _WIN32
    throw std::runtime_error("this system has no pseudo-terminals");
#else
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        const std::string erro = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("no pseudo-terminal: " + erro);
    }
    return {fd, QString::fromLocal8Bit(::ptsname(fd))};
#endif
}

#ifdef _WIN32
namespace {
// The registry key of this process's settings, under HKEY_CURRENT_USER\Software; gone when it ends.
const QString& SubchaveDoProcesso()
{
    static const QString subchave = QStringLiteral("Software\\Lorvane-teste-%1").arg(::GetCurrentProcessId());
    static const struct Limpeza {
        ~Limpeza() { ::RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(subchave.utf16())); }
    } limpeza;
    return subchave;
}
} // namespace

void ApontaPortaSerial(const QString&, const QString& dispositivo)
{
    const QString chave = QStringLiteral("HKEY_CURRENT_USER\\") + SubchaveDoProcesso();
    serial::DefineChaveDoUsuario(chave);
    QSettings settings(chave, QSettings::NativeFormat);
    settings.clear();
    settings.setValue(QStringLiteral("Dispositivo Serial"), dispositivo);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error("cannot write the registry key " + chave.toStdString());
}
#else
void ApontaPortaSerial(const QString& pasta, const QString& dispositivo)
{
    QDir().mkpath(pasta);
    QFile conf(QDir(pasta).filePath(QStringLiteral("Lorvane.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw std::runtime_error("cannot write " + conf.fileName().toStdString());
    conf.write("[General]\nDispositivo Serial=" + dispositivo.toLocal8Bit() + "\n");
    conf.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(pasta));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, pasta);
}
#endif

namespace {

struct PortaDeTeste {
    QTemporaryDir pasta;
    ParPty pty;
    std::string erro;

    PortaDeTeste()
    {
        try {
            if (!pasta.isValid())
                throw std::runtime_error("no temporary folder for the settings");
#ifdef _WIN32
            // A COM port that wine maps to a pseudo-terminal whose other side a Linux program holds
            // (scripts/test-windows.sh): never a port of the machine.
            pty.Escravo = qEnvironmentVariable("KVR_TESTE_COM");
            if (pty.Escravo.isEmpty())
                throw std::runtime_error("KVR_TESTE_COM names no COM port mapped to a pseudo-terminal "
                                         "(scripts/test-windows.sh sets it)");
#else
            pty = AbrePty(); // the master stays open for the process: a closed one fails the window's open
#endif
            ApontaPortaSerial(pasta.path(), pty.Escravo);
        } catch (const std::exception& e) {
            erro = e.what();
        }
    }
};

PortaDeTeste& DoProcesso()
{
    static PortaDeTeste porta;
    return porta;
}

} // namespace

const std::string& PortaDeTesteDoProcesso()
{
    return DoProcesso().erro;
}

void VoltaAPortaDeTeste()
{
    PortaDeTeste& porta = DoProcesso();
    if (porta.erro.empty())
        ApontaPortaSerial(porta.pasta.path(), porta.pty.Escravo);
}

} // namespace kvr::teste
