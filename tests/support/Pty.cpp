#include "support/Pty.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifndef _WIN32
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
            pty = AbrePty(); // the master stays open for the process: a closed one fails the window's open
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
