// Why a port did not open, in the words the user reads: each reason from the system's answers, and the
// real adapter's reasons on a pseudo-terminal.
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

#include "serial/FalhaAbertura.h"
#include "support/Pty.h"

#ifdef Q_OS_UNIX
#include <unistd.h>

#include "serial/PortaSerialQt.h"
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kvr::teste {
namespace {

using serial::MotivoFalha;

class SondaFalsa : public serial::SondaDispositivo {
public:
    bool Existe(const QString&) const override { return existe; }
    int ErroDeAcesso(const QString&) const override { return erroAcesso; }
    QStringList Detentores(const QString&) const override { return detentores; }
    bool existe = true;
    int erroAcesso = 0;
    QStringList detentores;
};

#ifdef Q_OS_WIN
TEST(FalhaAbertura, EachReasonFromWhatWindowsSays)
{
    const QString d = QStringLiteral("COM3");
    struct Caso {
        unsigned long codigo;
        MotivoFalha motivo;
        const char* texto;
        const char* curto;
    } casos[] = {
        {ERROR_FILE_NOT_FOUND, MotivoFalha::Ausente,
         "O dispositivo COM3 não existe. Verifique se o cabo ou o adaptador está conectado.", "não existe"},
        {ERROR_PATH_NOT_FOUND, MotivoFalha::Ausente,
         "O dispositivo COM3 não existe. Verifique se o cabo ou o adaptador está conectado.", "não existe"},
        {ERROR_ACCESS_DENIED, MotivoFalha::Ocupada, "COM3 está em uso por outro programa.", "em uso por outro programa"},
        {ERROR_SHARING_VIOLATION, MotivoFalha::Ocupada, "COM3 está em uso por outro programa.",
         "em uso por outro programa"},
        {ERROR_INVALID_PARAMETER, MotivoFalha::Outro, nullptr, nullptr}, // settings refused: the system's words
        {ERROR_GEN_FAILURE, MotivoFalha::Outro, nullptr, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        const QString textoSistema = serial::TextoDoErroWindows(caso.codigo);
        EXPECT_FALSE(textoSistema.isEmpty());
        EXPECT_FALSE(textoSistema.endsWith(QLatin1Char('.')));
        const serial::FalhaAbertura falha = serial::ClassificaFalhaWindows(d, caso.codigo, textoSistema);
        EXPECT_EQ(falha.Motivo, caso.motivo);
        EXPECT_EQ(falha.Dispositivo, d);
        EXPECT_TRUE(falha.Detentores.isEmpty()); // Windows does not say who holds a port
        if (caso.texto) {
            EXPECT_EQ(serial::TextoFalha(falha).toStdString(), caso.texto);
            EXPECT_EQ(serial::TextoCurtoFalha(falha).toStdString(), caso.curto);
        } else {
            EXPECT_EQ(serial::TextoFalha(falha), QString::fromUtf8("Não foi possível abrir COM3: %1.").arg(textoSistema));
            EXPECT_EQ(serial::TextoCurtoFalha(falha), textoSistema);
        }
    }
}
#else
TEST(FalhaAbertura, EachReasonFromWhatTheSystemSays)
{
    const QString d = QStringLiteral("/dev/ttyUSB0");
    struct Caso {
        const char* descricao;
        QSerialPort::SerialPortError erro;
        const char* textoQt;
        bool existe;
        int erroAcesso;
        QStringList detentores;
        MotivoFalha motivo;
        const char* texto;
        const char* curto;
    } casos[] = {
        {"missing", QSerialPort::DeviceNotFoundError, "No such file or directory", false, ENOENT, {},
         MotivoFalha::Ausente,
         "O dispositivo /dev/ttyUSB0 não existe. Verifique se o cabo ou o adaptador está conectado.", "não existe"},
        {"unplugged before the probe looked", QSerialPort::PermissionError, "Permission denied", false, ENOENT, {},
         MotivoFalha::Ausente,
         "O dispositivo /dev/ttyUSB0 não existe. Verifique se o cabo ou o adaptador está conectado.", "não existe"},
        {"no permission", QSerialPort::PermissionError, "Permission denied", true, EACCES, {},
         MotivoFalha::Permissao,
         "Sem permissão para abrir /dev/ttyUSB0. Acrescente o usuário ao grupo dialout (sudo adduser $USER dialout) "
         "e entre de novo na sessão.",
         "sem permissão (grupo dialout)"},
        {"not permitted", QSerialPort::PermissionError, "Operation not permitted", true, EPERM, {},
         MotivoFalha::Permissao,
         "Sem permissão para abrir /dev/ttyUSB0. Acrescente o usuário ao grupo dialout (sudo adduser $USER dialout) "
         "e entre de novo na sessão.",
         "sem permissão (grupo dialout)"},
        {"busy, holder known", QSerialPort::PermissionError, "Permission error while locking the device", true, 0,
         {QStringLiteral("minicom (PID 1234)")}, MotivoFalha::Ocupada,
         "/dev/ttyUSB0 está em uso por outro programa: minicom (PID 1234).", "em uso por minicom (PID 1234)"},
        {"busy, two holders", QSerialPort::PermissionError, "Device or resource busy", true, 0,
         {QStringLiteral("minicom (PID 1234)"), QStringLiteral("cat (PID 99)")}, MotivoFalha::Ocupada,
         "/dev/ttyUSB0 está em uso por outro programa: minicom (PID 1234), cat (PID 99).",
         "em uso por minicom (PID 1234), cat (PID 99)"},
        {"busy, holder not told", QSerialPort::PermissionError, "Device or resource busy", true, 0, {},
         MotivoFalha::Ocupada, "/dev/ttyUSB0 está em uso por outro programa.", "em uso por outro programa"},
        {"anything else", QSerialPort::ResourceError, "Input/output error", true, 0, {}, MotivoFalha::Outro,
         "Não foi possível abrir /dev/ttyUSB0: Input/output error.", "Input/output error"},
        {"DTR refused", QSerialPort::UnsupportedOperationError, "Unsupported operation", true, 0, {},
         MotivoFalha::Outro, "Não foi possível abrir /dev/ttyUSB0: Unsupported operation.", "Unsupported operation"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        SondaFalsa sonda;
        sonda.existe = caso.existe;
        sonda.erroAcesso = caso.erroAcesso;
        sonda.detentores = caso.detentores;
        const serial::FalhaAbertura falha = serial::ClassificaFalha(d, caso.erro, QString::fromUtf8(caso.textoQt), sonda);
        EXPECT_EQ(falha.Motivo, caso.motivo);
        EXPECT_EQ(falha.Dispositivo, d);
        EXPECT_EQ(serial::TextoFalha(falha).toStdString(), caso.texto);
        EXPECT_EQ(serial::TextoCurtoFalha(falha).toStdString(), caso.curto);
    }
}
#endif

TEST(FalhaAbertura, ALostPortSaysSoWithTheSystemsWordsWhenThereAreAny)
{
    serial::FalhaAbertura falha{MotivoFalha::Perdida, QStringLiteral("/dev/ttyUSB0"), QString(), {}};
    EXPECT_EQ(serial::TextoFalha(falha).toStdString(), "A conexão com /dev/ttyUSB0 foi perdida.");
    falha.TextoSistema = QStringLiteral("Input/output error");
    EXPECT_EQ(serial::TextoFalha(falha).toStdString(), "A conexão com /dev/ttyUSB0 foi perdida: Input/output error.");
    EXPECT_EQ(serial::TextoCurtoFalha(falha).toStdString(), "conexão perdida");
}

#ifdef Q_OS_UNIX

TEST(FalhaAbertura, TheRealPortTellsAMissingDevice)
{
    QTemporaryDir dir;
    const QString nenhum = dir.filePath(QStringLiteral("ttyUSB9"));
    serial::PortaSerialQt porta;
    try {
        porta.Abre(nenhum);
        FAIL() << "opened a device that does not exist";
    } catch (const serial::ErroAbertura& erro) {
        EXPECT_EQ(erro.Falha().Motivo, MotivoFalha::Ausente);
        EXPECT_EQ(erro.Falha().Dispositivo, nenhum);
        EXPECT_NE(std::string(erro.what()).find("Can't open device"), std::string::npos);
    }
    EXPECT_FALSE(porta.Aberta());
}

TEST(FalhaAbertura, TheRealPortNamesTheProcessThatHoldsIt)
{
    ParPty pty;
    ASSERT_NO_THROW(pty = AbrePty());
    const QString& escravo = pty.Escravo;
    serial::PortaSerialQt primeira, segunda;
    ASSERT_NO_THROW(primeira.Abre(escravo));
    try {
        segunda.Abre(escravo);
        ADD_FAILURE() << "the same device opened twice";
    } catch (const serial::ErroAbertura& erro) {
        EXPECT_EQ(erro.Falha().Motivo, MotivoFalha::Ocupada);
        // This very process holds it, and /proc says so.
        EXPECT_TRUE(erro.Falha().Detentores.join(',').contains(QStringLiteral("(PID %1)").arg(::getpid())))
            << erro.Falha().Detentores.join(',').toStdString();
    }
    EXPECT_TRUE(primeira.Aberta());
    EXPECT_FALSE(segunda.Aberta());
    primeira.Fecha();
    ::close(pty.Mestre);
}

#endif

} // namespace
} // namespace kvr::teste
