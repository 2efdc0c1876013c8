#include "serial/ConfiguracaoSerial.h"

#include <QRegularExpression>
#include <QSettings>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "link/ErroLink.h"

namespace kvr::serial {

using link::ErroLink;

namespace {
const QString ChavePorta = QStringLiteral("Porta Serial");
const QString ChaveDispositivo = QStringLiteral("Dispositivo Serial");

#ifdef Q_OS_WIN
const QString ChavePadrao = QStringLiteral("HKEY_CURRENT_USER\\Software\\Lorvane");

QString& ChaveDoUsuario()
{
    static QString chave = ChavePadrao;
    return chave;
}

// "Porta Serial" as the registry holds it, read past Qt, which takes a number or a binary value for a
// text as well: its text, or nothing when the key or the value is missing.
std::optional<QString> TextoPortaSerialDoRegistro(const QSettings& settings)
{
    const QString prefixo = QStringLiteral("\\HKEY_CURRENT_USER\\");
    const QString caminho = settings.fileName();
    if (!caminho.startsWith(prefixo, Qt::CaseInsensitive))
        return std::nullopt;
    const std::wstring subchave = caminho.mid(prefixo.size()).toStdWString();
    const std::wstring nome = ChavePorta.toStdWString();
    HKEY chave = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, subchave.c_str(), 0, KEY_QUERY_VALUE, &chave) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD tipo = 0, tamanho = 0;
    LONG r = ::RegQueryValueExW(chave, nome.c_str(), nullptr, &tipo, nullptr, &tamanho);
    std::wstring texto;
    if (r == ERROR_SUCCESS && (tipo == REG_SZ || tipo == REG_EXPAND_SZ)) {
        texto.assign(tamanho / sizeof(wchar_t) + 1, L'\0');
        r = ::RegQueryValueExW(chave, nome.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(texto.data()), &tamanho);
    }
    ::RegCloseKey(chave);
    if (r != ERROR_SUCCESS)
        return std::nullopt;
    if (tipo != REG_SZ && tipo != REG_EXPAND_SZ)
        throw ErroLink("Invalid data type for '" + ChavePorta.toStdString() + "'");
    return QString::fromWCharArray(texto.c_str()); // up to the first NUL, however the value ended
}
#endif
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
#ifdef Q_OS_WIN
    const int n = settings.format() == QSettings::NativeFormat
                      ? NumeroPortaSerial(TextoPortaSerialDoRegistro(settings).value_or(QString()))
                      : NumeroPortaSerial(settings.value(ChavePorta));
#else
    const int n = NumeroPortaSerial(settings.value(ChavePorta));
#endif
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
    return std::make_unique<QSettings>(ChaveDoUsuario(), QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Lorvane"));
#endif
}

#ifdef Q_OS_WIN
void DefineChaveDoUsuario(const QString& chave)
{
    ChaveDoUsuario() = chave.isEmpty() ? ChavePadrao : chave;
}
#endif

} // namespace kvr::serial
