#include "serial/ConfiguracaoSerial.h"

#include <QRegularExpression>
#include <QSettings>

namespace kvr::serial {

namespace {
const QString ChavePorta = QStringLiteral("Porta Serial");
const QString ChaveDispositivo = QStringLiteral("Dispositivo Serial");
} // namespace

int NumeroPortaSerial(const QVariant& valor)
{
    if (!valor.isValid())
        return 0;
    QString texto = valor.toString();
    // As the number conversion of the original reader: leading blanks allowed, nothing after the digits.
    while (!texto.isEmpty() && texto.front().isSpace())
        texto.remove(0, 1);
    bool ok = false;
    const int numero = texto.toInt(&ok, 10);
    return ok ? numero : 0;
}

QString DispositivoDaPorta(int portNum)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(portNum);
#else
    return QStringLiteral("/dev/ttyS%1").arg(portNum - 1);
#endif
}

ConfiguracaoSerial LeConfiguracaoSerial(QSettings& settings)
{
    ConfiguracaoSerial config;
    const int n = NumeroPortaSerial(settings.value(ChavePorta));
    config.PortNum = n + 1;
    const QString dispositivo = settings.value(ChaveDispositivo).toString().trimmed();
    config.Dispositivo = dispositivo.isEmpty() ? DispositivoDaPorta(config.PortNum) : dispositivo;
    config.Definida = !dispositivo.isEmpty() || settings.contains(ChavePorta);
    return config;
}

std::optional<int> NumeroDaPortaCom(const QString& dispositivo)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch achado = com.match(dispositivo.trimmed());
    if (!achado.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int numero = achado.captured(1).toInt(&ok);
    return ok ? std::optional<int>(numero - 1) : std::nullopt;
}

bool GravaDispositivoSerial(QSettings& settings, const QString& dispositivo, bool comPortaSerial)
{
    settings.setValue(ChaveDispositivo, dispositivo);
    if (comPortaSerial) {
        // A string, as the registry value always was.
        if (const std::optional<int> n = NumeroDaPortaCom(dispositivo))
            settings.setValue(ChavePorta, QString::number(*n));
    }
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::unique_ptr<QSettings> SettingsDoUsuario()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\Lorvane"),
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Lorvane"));
#endif
}

} // namespace kvr::serial
