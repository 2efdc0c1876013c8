#include "serial/PortaSerialQt.h"

#include <QScopedValueRollback>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

#include "link/ErroLink.h"
#include "serial/FalhaAbertura.h"
#include "serial/LimitesPorta.h"
#include "link/RegistroLink.h"

namespace kvr::serial {

using link::ErroLink;
using link::ErroLinhaPerdida;
using link::PortaSerial;
using link::registroLink;

namespace {

// errno values by which a write tells that the other side or the device is gone.
bool LinhaCaiu(int codigo)
{
    return codigo == EIO || codigo == ENXIO || codigo == ENODEV || codigo == EPIPE;
}

// The text of an errno value, the same on every system.
std::string TextoDoErrno(int codigo)
{
    return std::generic_category().message(codigo);
}

} // namespace

long SistemaSerial::Escreve(int fd, const void* dados, std::size_t n)
{
#ifdef Q_OS_UNIX
    return static_cast<long>(::write(fd, dados, n));
#else
    (void)fd, (void)dados, (void)n;
    errno = ENOSYS;
    return -1;
#endif
}

int SistemaSerial::NaFilaDeSaida(int fd)
{
#ifdef Q_OS_UNIX
    int bytes = 0;
    if (::ioctl(fd, TIOCOUTQ, &bytes) != 0)
        return -1;
#ifdef TIOCSERGETLSR
    // A UART whose queue is empty may still be sending its last byte from the shift register.
    unsigned int lsr = 0;
    if (bytes == 0 && ::ioctl(fd, TIOCSERGETLSR, &lsr) == 0 && !(lsr & TIOCSER_TEMT))
        bytes = 1;
#endif
    return bytes;
#else
    (void)fd;
    return -1;
#endif
}

void SistemaSerial::EsperaEscrita(int fd, std::chrono::microseconds prazo)
{
#ifdef Q_OS_UNIX
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(std::max<long long>(1, (prazo.count() + 999) / 1000)));
#else
    (void)fd;
    std::this_thread::sleep_for(prazo);
#endif
}

void SistemaSerial::Dorme(std::chrono::microseconds tempo)
{
    std::this_thread::sleep_for(tempo);
}

std::chrono::nanoseconds SistemaSerial::Agora()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

PortaSerialQt::PortaSerialQt(QObject* pai)
    : PortaSerial(pai), sistemaProprio_(std::make_unique<SistemaSerial>()), sistema_(sistemaProprio_.get())
{
    porta_.setReadBufferSize(TamanhoBufferLeitura);
    porta_.setBaudRate(QSerialPort::Baud115200);
    porta_.setDataBits(QSerialPort::Data8);
    porta_.setParity(QSerialPort::NoParity);
    porta_.setStopBits(QSerialPort::OneStop);
    porta_.setFlowControl(QSerialPort::HardwareControl);
    connect(&porta_, &QSerialPort::readyRead, this, &PortaSerialQt::AoProntoParaLer);
    connect(&porta_, &QSerialPort::errorOccurred, this, &PortaSerialQt::AoErro);
    connect(&porta_, &QIODevice::aboutToClose, this, [this] { saidaPendente_.clear(); });
}

void PortaSerialQt::DefineSistema(SistemaSerial* sistema)
{
    sistema_ = sistema ? sistema : sistemaProprio_.get();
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
    if (!porta_.isOpen())
        throw ErroLink::Escrita(EBADF, TextoDoErrno(EBADF));
    if (perdida_)
        throw ErroLinhaPerdida(ErroLink::Escrita(EIO, TextoDoErrno(EIO)));
}

void PortaSerialQt::FalhaEscrita(int codigo, const std::string& texto, bool linhaCaiu)
{
    // The number and the text both come from the failed call, so they always agree.
    const ErroLink falha = ErroLink::Escrita(codigo, texto);
    qCDebug(registroLink) << "falha de escrita:" << falha.what();
    if (linhaCaiu) {
        MarcaPerdida(QString::fromStdString(texto));
        throw ErroLinhaPerdida(falha);
    }
    throw falha;
}

#ifdef Q_OS_UNIX
int PortaSerialQt::EscreveBloco(const std::uint8_t* dados, int n)
{
    using namespace std::chrono;
    VerificaEscrita();
    SistemaSerial& sistema = *sistema_;
    const int fd = static_cast<int>(porta_.handle());
    const nanoseconds inicio = sistema.Agora();
    const nanoseconds prazo = inicio + milliseconds(EsperaEscritaMs);
    bool esperou = !saidaPendente_.empty();
    // Straight to the driver: Qt's own write would return as soon as the driver took the bytes, and
    // its wait would read more input ahead while it waits.
    saidaPendente_.append(reinterpret_cast<const char*>(dados), static_cast<std::size_t>(n));
    while (!saidaPendente_.empty()) {
        const long escritos = sistema.Escreve(fd, saidaPendente_.data(), saidaPendente_.size());
        if (escritos > 0) {
            saidaPendente_.erase(0, static_cast<std::size_t>(escritos));
            continue;
        }
        const int erro = escritos < 0 ? errno : EIO;
        if (erro == EINTR)
            continue;
#if EAGAIN != EWOULDBLOCK
        const bool cheio = erro == EAGAIN || erro == EWOULDBLOCK;
#else
        const bool cheio = erro == EAGAIN;
#endif
        if (!cheio)
            FalhaEscrita(erro, TextoDoErrno(erro), LinhaCaiu(erro));
        const nanoseconds resta = prazo - sistema.Agora();
        if (resta <= nanoseconds::zero())
            return 0; // the driver's queue stays full (the handshake holds it)
        esperou = true;
        sistema.EsperaEscrita(fd, ceil<microseconds>(resta));
    }
    // The bytes have left only once the driver holds none: every pause after a write counts from
    // there, not from the moment the driver took them. A driver that never had to hold them (a
    // pseudo-terminal keeps no output queue) let them go as the write took them.
    for (;;) {
        const int naFila = sistema.NaFilaDeSaida(fd);
        if (naFila <= 0) {
            saida_ = esperou ? sistema.Agora() : inicio;
            return n;
        }
        const nanoseconds resta = prazo - sistema.Agora();
        if (resta <= nanoseconds::zero())
            return 0;
        esperou = true;
        sistema.Dorme(std::clamp(TempoPorByte * naFila, microseconds(100), ceil<microseconds>(resta)));
    }
}

std::chrono::nanoseconds PortaSerialQt::TempoDesdeASaida() const
{
    return sistema_->Agora() - saida_;
}
#else
int PortaSerialQt::EscreveBloco(const std::uint8_t* dados, int n)
{
    VerificaEscrita();
    const QScopedValueRollback<bool> marca(escrevendo_, true);
    // The system's code for a failed write, with the system's own text for it.
    auto falha = [this] {
#ifdef Q_OS_WIN
        const int codigo = static_cast<int>(::GetLastError());
        FalhaEscrita(codigo, std::error_code(codigo, std::system_category()).message(), false);
#else
        const int codigo = errno;
        FalhaEscrita(codigo, TextoDoErrno(codigo), LinhaCaiu(codigo));
#endif
    };
    const qint64 aceitos = porta_.write(reinterpret_cast<const char*>(dados), n);
    if (aceitos < 0)
        falha();
    // Wait for the bytes to leave, as a synchronous write does; the handshake may hold them back.
    const QDeadlineTimer prazo(EsperaEscritaMs);
    while (porta_.bytesToWrite() > 0 && !prazo.hasExpired() && !perdida_) {
        if (!porta_.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, prazo.remainingTime()))))
            break;
    }
    VerificaEscrita();
    const QSerialPort::SerialPortError erro = porta_.error();
    if (erro == QSerialPort::WriteError || erro == QSerialPort::ResourceError) {
        porta_.clearError();
        falha();
    }
    saida_ = sistema_->Agora();
    return porta_.bytesToWrite() > 0 ? 0 : static_cast<int>(aceitos);
}

std::chrono::nanoseconds PortaSerialQt::TempoDesdeASaida() const
{
    return sistema_->Agora() - saida_;
}
#endif

bool PortaSerialQt::EscreveByte(std::uint8_t byte)
{
    return EscreveBloco(&byte, 1) == 1;
}

int PortaSerialQt::Le(std::uint8_t* destino, int n)
{
    if (!porta_.isOpen())
        throw ErroLink::Leitura(EBADF, TextoDoErrno(EBADF));
    // Qt's buffer holds what was read ahead; a read can only fail for a device that is not readable.
    const qint64 lidos = porta_.read(reinterpret_cast<char*>(destino), n);
    if (lidos < 0)
        throw ErroLink::Leitura(EIO, TextoDoErrno(EIO));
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
    qint64 naFila = porta_.bytesToWrite() + static_cast<qint64>(saidaPendente_.size());
#ifdef Q_OS_UNIX
    naFila += std::max(0, sistema_->NaFilaDeSaida(static_cast<int>(porta_.handle())));
#endif
    return TamanhoFilaSaida - static_cast<int>(std::min<qint64>(naFila, TamanhoFilaSaida));
}

void PortaSerialQt::DescartaEntrada()
{
    if (porta_.isOpen())
        porta_.clear(QSerialPort::Input); // Qt's buffer and the driver's queue (tcflush)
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
    MarcaPerdida(porta_.errorString());
}

void PortaSerialQt::MarcaPerdida(const QString& motivo)
{
    if (perdida_)
        return;
    // Once the other side is gone, Qt reports the error again on every turn of the event loop: close
    // the port (outside Qt's notification, or the write, that is still running) and tell once.
    perdida_ = true;
    qCDebug(registroLink) << "linha perdida:" << motivo;
    QTimer::singleShot(0, this, [this, motivo] {
        Fecha();
        emit PortaPerdida(motivo);
    });
}

} // namespace kvr::serial
