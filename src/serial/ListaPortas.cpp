#include "serial/ListaPortas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#ifndef Q_OS_WIN
#include <QSerialPortInfo>
#endif

namespace kvr::serial {

namespace {

#ifndef Q_OS_WIN
QString LeLinha(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.readAll()).trimmed();
}
#endif

// Canonical device path -> its first name under `pasta`.
QHash<QString, QString> NomesPorId(const QString& pasta)
{
    QHash<QString, QString> nomes;
    const QFileInfoList entradas =
        QDir(pasta).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entrada : entradas) {
        const QString alvo = entrada.canonicalFilePath();
        if (!alvo.isEmpty() && !nomes.contains(alvo))
            nomes.insert(alvo, entrada.absoluteFilePath());
    }
    return nomes;
}

#ifndef Q_OS_WIN
// sysfs: class/tty/<tty>/device leads into the USB tree; the USB device itself (the one with an idVendor)
// is one or two levels up, depending on the driver (cdc-acm or a usb-serial converter). False for a
// tty that is no USB device (a port on the board, a pseudo-terminal).
bool DescreveUsb(const QString& raizSys, const QString& tty, PortaListada& porta)
{
    QString no = QFileInfo(raizSys + QStringLiteral("/class/tty/") + tty + QStringLiteral("/device")).canonicalFilePath();
    for (int nivel = 0; nivel < 4 && !no.isEmpty(); ++nivel) {
        if (QFileInfo::exists(no + QStringLiteral("/idVendor"))) {
            porta.Descricao = LeLinha(no + QStringLiteral("/product"));
            porta.Fabricante = LeLinha(no + QStringLiteral("/manufacturer"));
            porta.NumeroSerie = LeLinha(no + QStringLiteral("/serial"));
            porta.Usb = true;
            return true;
        }
        no = QFileInfo(no).path();
    }
    return false;
}
#endif

} // namespace

void JuntaNomesPorId(std::vector<PortaListada>& portas, const QString& pastaPorId)
{
    const QHash<QString, QString> nomes = NomesPorId(pastaPorId);
    for (PortaListada& porta : portas) {
        const QString alvo = QFileInfo(porta.Dispositivo).canonicalFilePath();
        if (!alvo.isEmpty())
            porta.NomePorId = nomes.value(alvo);
    }
}

namespace {

// A USB device that has a serial number carries it as the last part of its instance ID
// (USB\VID_0403&PID_6001\A50285BI); one that has none gets a made-up part with "&" in it.
QString NumeroSerieDaInstancia(const QString& instancia)
{
    const QStringList partes = instancia.split(QLatin1Char('\\'));
    if (partes.size() != 3 || !partes[0].startsWith(QLatin1String("USB"), Qt::CaseInsensitive)
        || partes[2].contains(QLatin1Char('&')))
        return {};
    return partes[2];
}

// A port a USB bus driver enumerated (a USB adapter or modem), not one on the board: its instance ID
// begins with the bus, USB\ for most drivers and FTDIBUS\ for FTDI's own.
bool EnumeradaPorUsb(const QString& instancia)
{
    return instancia.startsWith(QLatin1String("USB\\"), Qt::CaseInsensitive)
           || instancia.startsWith(QLatin1String("FTDIBUS\\"), Qt::CaseInsensitive);
}

} // namespace

void DescrevePeloGerenciador(std::vector<PortaListada>& portas, const std::vector<DispositivoDoGerenciador>& dispositivos)
{
    for (PortaListada& porta : portas) {
        for (const DispositivoDoGerenciador& d : dispositivos) {
            if (d.NomePorta.trimmed().compare(porta.Dispositivo, Qt::CaseInsensitive) != 0)
                continue;
            porta.Descricao = d.NomeAmigavel.trimmed().isEmpty() ? d.Descricao.trimmed() : d.NomeAmigavel.trimmed();
            porta.Fabricante = d.Fabricante.trimmed();
            porta.NumeroSerie = NumeroSerieDaInstancia(d.Instancia);
            porta.Usb = EnumeradaPorUsb(d.Instancia);
            break;
        }
    }
}

PortasDoSistema::PortasDoSistema(QString raizSys, QString pastaPorId, QString pastaDev)
    : raizSys_(std::move(raizSys)), pastaPorId_(std::move(pastaPorId)), pastaDev_(std::move(pastaDev))
{
}

#ifndef Q_OS_WIN
// (Windows: ListaPortasWin.cpp.)
std::vector<PortaListada> PortasDoSistema::Portas()
{
    std::vector<PortaListada> portas;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        portas.push_back({info.systemLocation(), info.description(), info.manufacturer(), info.serialNumber(), {},
                          info.hasVendorIdentifier()});
    JuntaNomesPorId(portas, pastaPorId_);
    std::sort(portas.begin(), portas.end(),
              [](const PortaListada& a, const PortaListada& b) { return a.Dispositivo < b.Dispositivo; });
    return portas;
}

PortaListada PortasDoSistema::Descreve(const QString& dispositivo)
{
    PortaListada porta;
    porta.Dispositivo = dispositivo;
    const QString real = QFileInfo(dispositivo).canonicalFilePath();
    if (real.isEmpty())
        return porta;
    porta.NomePorId = NomesPorId(pastaPorId_).value(real);
    DescreveUsb(raizSys_, QFileInfo(real).fileName(), porta);
    return porta;
}
#endif

std::vector<PortaListada> PortasDoSistema::AdaptadoresUsb()
{
    std::vector<PortaListada> adaptadores;
#ifdef Q_OS_WIN
    for (PortaListada& porta : Portas())
        if (porta.Usb)
            adaptadores.push_back(std::move(porta));
#else
    const QStringList ttys = QDir(raizSys_ + QStringLiteral("/class/tty"))
                                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& tty : ttys) {
        PortaListada porta;
        porta.Dispositivo = pastaDev_ + QLatin1Char('/') + tty;
        if (DescreveUsb(raizSys_, tty, porta))
            adaptadores.push_back(std::move(porta));
    }
    JuntaNomesPorId(adaptadores, pastaPorId_);
#endif
    return adaptadores;
}

} // namespace kvr::serial
