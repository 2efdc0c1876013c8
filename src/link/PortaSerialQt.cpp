#include "link/PortaSerialQt.h"

#include <QScopedValueRollback>
#include <QDeadlineTimer>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "link/ErroLink.h"
#include "link/FalhaAbertura.h"

namespace kvr::link {

namespace {
constexpr int EsperaEscritaMs = 1000;
constexpr int TamanhoFilaSaida = 2048;

} // namespace

PortaSerialQt::PortaSerialQt(QObject* pai) : PortaSerial(pai)
{
    porta_.setBaudRate(QSerialPort::Baud115200);
    porta_.setDataBits(QSerialPort::Data8);
    porta_.setParity(QSerialPort::NoParity);
    porta_.setStopBits(QSerialPort::OneStop);
    porta_.setFlowControl(QSerialPort::HardwareControl);
    connect(&porta_, &QSerialPort::readyRead, this, &PortaSerialQt::AoProntoParaLer);
    connect(&porta_, &QSerialPort::errorOccurred, this, &PortaSerialQt::AoErro);
}

PortaSerialQt::~PortaSerialQt()
{
    Fecha();
}

void PortaSerialQt::Abre(const QString& dispositivo)
{
    Fecha();
    dispositivo_ = dispositivo;
    porta_.setPortName(dispositivo);
    // Qt opens a serial device exclusively (a lock file and TIOCEXCL on Unix, no sharing on Windows).
    if (!porta_.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError erro = porta_.error();
        const QString texto = porta_.errorString();
        porta_.clearError();
        throw ErroAbertura(ClassificaFalha(dispositivo, erro, texto, SondaDoSistema()));
    }
    perdida_ = false;
    if (!porta_.setDataTerminalReady(true)) {
        // A pseudo-terminal has no modem lines; anything else that refuses DTR is not a usable port.
        if (porta_.error() == QSerialPort::UnsupportedOperationError) {
            porta_.clearError();
        } else {
            const QSerialPort::SerialPortError erro = porta_.error();
            const QString texto = porta_.errorString();
            porta_.close();
            porta_.clearError();
            throw ErroAbertura(ClassificaFalha(dispositivo, erro, texto, SondaDoSistema()));
        }
    }
}

void PortaSerialQt::Fecha()
{
    if (porta_.isOpen())
        porta_.close();
    porta_.clearError();
}

bool PortaSerialQt::Aberta() const
{
    return porta_.isOpen();
}

void PortaSerialQt::VerificaEscrita() const
{
    if (!porta_.isOpen() || perdida_)
        throw ErroLink::Escrita(EBADF, std::strerror(EBADF));
}

int PortaSerialQt::EscreveBloco(const std::uint8_t* dados, int n)
{
    VerificaEscrita();
    const QScopedValueRollback<bool> marca(escrevendo_, true);
    const qint64 aceitos = porta_.write(reinterpret_cast<const char*>(dados), n);
    if (aceitos < 0)
        throw ErroLink::Escrita(static_cast<int>(porta_.error()), porta_.errorString().toStdString());
    // Wait for the bytes to leave, as a synchronous write does; the handshake may hold them back.
    const QDeadlineTimer prazo(EsperaEscritaMs);
    while (porta_.bytesToWrite() > 0 && !prazo.hasExpired() && !perdida_) {
        if (!porta_.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, prazo.remainingTime()))))
            break;
    }
    const QSerialPort::SerialPortError erro = porta_.error();
    if (perdida_ || erro == QSerialPort::WriteError || erro == QSerialPort::ResourceError) {
        const std::string texto = porta_.errorString().toStdString();
        if (!perdida_)
            porta_.clearError();
        throw ErroLink::Escrita(static_cast<int>(erro), texto);
    }
    return porta_.bytesToWrite() > 0 ? 0 : static_cast<int>(aceitos);
}

bool PortaSerialQt::EscreveByte(std::uint8_t byte)
{
    return EscreveBloco(&byte, 1) == 1;
}

int PortaSerialQt::Le(std::uint8_t* destino, int n)
{
    if (!porta_.isOpen())
        throw ErroLink::Leitura(EBADF, std::strerror(EBADF));
    const qint64 lidos = porta_.read(reinterpret_cast<char*>(destino), n);
    if (lidos < 0)
        throw ErroLink::Leitura(static_cast<int>(porta_.error()), porta_.errorString().toStdString());
    return static_cast<int>(lidos);
}

int PortaSerialQt::BytesEsperando() const
{
    return porta_.isOpen() ? static_cast<int>(porta_.bytesAvailable()) : 0;
}

int PortaSerialQt::EspacoLivreSaida()
{
    if (!porta_.isOpen())
        return 0;
    if (!perdida_)
        porta_.clearError();
    return TamanhoFilaSaida - static_cast<int>(std::min<qint64>(porta_.bytesToWrite(), TamanhoFilaSaida));
}

void PortaSerialQt::AoProntoParaLer()
{
    if (escrevendo_) {
        // Bytes read while waiting for a write to finish: announce them after the write, on the next
        // turn of the event loop, so no receive handler runs inside a write.
        if (!avisoPendente_) {
            avisoPendente_ = true;
            QTimer::singleShot(0, this, [this] {
                avisoPendente_ = false;
                if (BytesEsperando() > 0)
                    emit BytesRecebidos();
            });
        }
        return;
    }
    emit BytesRecebidos();
}

void PortaSerialQt::AoErro(QSerialPort::SerialPortError erro)
{
    if (erro != QSerialPort::ReadError && erro != QSerialPort::ResourceError)
        return;
    if (perdida_ || !porta_.isOpen())
        return;
    // Once the other side is gone, Qt reports the error again on every turn of the event loop: close
    // the port (outside Qt's notification, which is still running) and tell once.
    perdida_ = true;
    const QString motivo = porta_.errorString();
    QTimer::singleShot(0, this, [this, motivo] {
        Fecha();
        emit PortaPerdida(motivo);
    });
}

} // namespace kvr::link
