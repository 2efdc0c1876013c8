#include "serial/PortaSerialWin.h"

#include <QTimer>
#include <QWinEventNotifier>
#include <algorithm>
#include <thread>

#include <windows.h>

#include "link/ErroLink.h"
#include "serial/FalhaAbertura.h"
#include "serial/LimitesPorta.h"
#include "link/RegistroLink.h"

namespace kvr::serial {

using link::ErroLink;
using link::ErroLinhaPerdida;
using link::registroLink;

namespace {
constexpr DWORD TamanhoFilaEntrada = 4096;
constexpr auto LeituraAdiantada = static_cast<std::size_t>(TamanhoBufferLeitura);

HANDLE Alca(void* porta)
{
    return static_cast<HANDLE>(porta);
}

// Win32 error codes by which a read or a write tells that the device or the other side is gone: a
// pulled USB adapter; under wine a pseudo-terminal whose other side closed (the pending read ends with
// ERROR_BROKEN_PIPE, later writes fail with ERROR_NOT_READY or ERROR_INVALID_FUNCTION).
bool LinhaCaiu(DWORD codigo)
{
    switch (codigo) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NOT_READY:
    case ERROR_INVALID_FUNCTION:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_OPERATION_ABORTED:
    case ERROR_HANDLE_EOF:
        return true;
    default:
        return false;
    }
}

// "\\.\COM3" for "COM3"; a name that already is a path is left as it is.
QString CaminhoDoDispositivo(const QString& dispositivo)
{
    if (dispositivo.contains(QLatin1Char('\\')) || dispositivo.contains(QLatin1Char('/')))
        return dispositivo;
    return QStringLiteral("\\\\.\\") + dispositivo;
}

} // namespace

int FilaSaidaWin::NaFila(void* porta)
{
    DWORD erros = 0;
    COMSTAT estado{};
    if (!::ClearCommError(Alca(porta), &erros, &estado))
        return -1;
    return static_cast<int>(estado.cbOutQue);
}

void FilaSaidaWin::Dorme(std::chrono::microseconds tempo)
{
    std::this_thread::sleep_for(tempo);
}

std::chrono::nanoseconds FilaSaidaWin::Agora()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

// The pending read: its OVERLAPPED and the byte it reads into must stay put until it completes.
struct PortaSerialWin::Leitura {
    OVERLAPPED ov{};
    char byte = 0;
    bool cancelada = false; // by this program (DescartaEntrada, Fecha): not a lost line
};

// A write the driver has not completed yet, with the bytes it writes from.
struct PortaSerialWin::Escrita {
    OVERLAPPED ov{};
    std::string bytes;
    Escrita() { ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Escrita()
    {
        if (ov.hEvent)
            ::CloseHandle(ov.hEvent);
    }
    Escrita(const Escrita&) = delete;
    Escrita& operator=(const Escrita&) = delete;
};

PortaSerialWin::PortaSerialWin(QObject* pai)
    : PortaSerial(pai), porta_(INVALID_HANDLE_VALUE), leitura_(std::make_unique<Leitura>()),
      filaPropria_(std::make_unique<FilaSaidaWin>()), fila_(filaPropria_.get())
{
}

PortaSerialWin::~PortaSerialWin()
{
    Fecha();
}

void PortaSerialWin::DefineFilaSaida(FilaSaidaWin* fila)
{
    fila_ = fila ? fila : filaPropria_.get();
}

bool PortaSerialWin::Aberta() const
{
    return porta_ != INVALID_HANDLE_VALUE;
}

void PortaSerialWin::Abre(const QString& dispositivo)
{
    Fecha();
    dispositivo_ = dispositivo;
    const std::wstring caminho = CaminhoDoDispositivo(dispositivo).toStdWString();
    // No sharing: a port another program holds answers ERROR_ACCESS_DENIED.
    HANDLE porta = ::CreateFileW(caminho.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr);
    if (porta == INVALID_HANDLE_VALUE) {
        const DWORD codigo = ::GetLastError();
        throw ErroAbertura(ClassificaFalhaWindows(dispositivo, codigo, TextoDoErroWindows(codigo)));
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    COMMTIMEOUTS tempos{}; // all zero: a read waits for the bytes it asks for, a write for its end
    bool configurada = ::SetupComm(porta, TamanhoFilaEntrada, static_cast<DWORD>(TamanhoFilaSaida))
                       && ::GetCommState(porta, &dcb);
    if (configurada) {
        dcb.BaudRate = CBR_115200;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fParity = FALSE;
        dcb.fOutxCtsFlow = TRUE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fTXContinueOnXoff = TRUE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
        // A framing or overrun error only garbles bytes, which the protocol survives; aborting every
        // read and write until the error is read would stall the link instead.
        dcb.fAbortOnError = FALSE;
        dcb.XonLim = 1024;
        dcb.XoffLim = 1024;
        configurada = ::SetCommState(porta, &dcb) && ::SetCommTimeouts(porta, &tempos);
    }
    if (!configurada) {
        const DWORD codigo = ::GetLastError();
        ::CloseHandle(porta);
        throw ErroAbertura(ClassificaFalhaWindows(dispositivo, codigo, TextoDoErroWindows(codigo)));
    }
    porta_ = porta;
    perdida_ = false;
    saida_ = {};
    eventoLeitura_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    aviso_ = new QWinEventNotifier(static_cast<HANDLE>(eventoLeitura_), this);
    connect(aviso_, &QWinEventNotifier::activated, this, &PortaSerialWin::AoLer);
    IniciaLeitura();
}

void PortaSerialWin::Fecha()
{
    if (!Aberta())
        return;
    HANDLE porta = Alca(porta_);
    // Queued input and output are dropped; reads and writes under way end now.
    ::PurgeComm(porta, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    CancelaLeitura();
    ::CancelIoEx(porta, nullptr);
    for (auto& escrita : escritas_) {
        if (::WaitForSingleObject(escrita->ov.hEvent, EsperaEscritaMs) != WAIT_OBJECT_0)
            (void)escrita.release(); // the driver still holds it: its memory must outlive the handle
    }
    escritas_.clear();
    delete aviso_;
    aviso_ = nullptr;
    ::CloseHandle(static_cast<HANDLE>(eventoLeitura_));
    eventoLeitura_ = nullptr;
    ::CloseHandle(porta);
    porta_ = INVALID_HANDLE_VALUE;
    entrada_.clear();
}

void PortaSerialWin::IniciaLeitura()
{
    if (!Aberta() || perdida_ || lendo_ || entrada_.size() >= LeituraAdiantada)
        return;
    Leitura& leitura = *leitura_;
    leitura.ov = OVERLAPPED{};
    leitura.ov.hEvent = static_cast<HANDLE>(eventoLeitura_);
    leitura.cancelada = false;
    // Done at once or pending, the event is signalled when the byte is there.
    if (!::ReadFile(Alca(porta_), &leitura.byte, 1, nullptr, &leitura.ov) && ::GetLastError() != ERROR_IO_PENDING) {
        const DWORD codigo = ::GetLastError();
        MarcaPerdida(TextoDoErroWindows(codigo));
        return;
    }
    lendo_ = true;
}

bool PortaSerialWin::TomaResultadoLeitura(unsigned long& lidos, unsigned long& erro)
{
    DWORD n = 0;
    erro = 0;
    const BOOL ok = ::GetOverlappedResult(Alca(porta_), &leitura_->ov, &n, FALSE);
    if (!ok) {
        erro = ::GetLastError();
        if (erro == ERROR_IO_INCOMPLETE)
            return false;
    }
    lidos = n;
    lendo_ = false;
    ::ResetEvent(static_cast<HANDLE>(eventoLeitura_)); // the notifier would fire again for a signalled event
    return true;
}

void PortaSerialWin::AoLer()
{
    if (!Aberta() || !lendo_)
        return;
    unsigned long lidos = 0, erro = 0;
    if (!TomaResultadoLeitura(lidos, erro))
        return;
    if (erro != 0 || lidos == 0) {
        if (!leitura_->cancelada && !perdida_)
            MarcaPerdida(erro != 0 ? TextoDoErroWindows(erro) : QStringLiteral("fim da linha"));
        return;
    }
    entrada_.push_back(leitura_->byte);
    // What else arrived is in the driver already: take it without waiting, within the read-ahead.
    DWORD erros = 0;
    COMSTAT estado{};
    if (::ClearCommError(Alca(porta_), &erros, &estado) && estado.cbInQue > 0) {
        const std::size_t livre = LeituraAdiantada - std::min(entrada_.size(), LeituraAdiantada);
        const DWORD pedir = static_cast<DWORD>(std::min<std::size_t>(estado.cbInQue, livre));
        if (pedir > 0) {
            const std::size_t antes = entrada_.size();
            entrada_.resize(antes + pedir);
            OVERLAPPED ov{};
            ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
            DWORD n = 0;
            BOOL ok = ::ReadFile(Alca(porta_), &entrada_[antes], pedir, nullptr, &ov);
            if (ok || ::GetLastError() == ERROR_IO_PENDING)
                ok = ::GetOverlappedResult(Alca(porta_), &ov, &n, TRUE);
            const DWORD codigo = ok ? 0 : ::GetLastError();
            ::CloseHandle(ov.hEvent);
            entrada_.resize(antes + n);
            if (!ok) {
                Avisa();
                MarcaPerdida(TextoDoErroWindows(codigo));
                return;
            }
        }
    }
    IniciaLeitura();
    Avisa();
}

void PortaSerialWin::Avisa()
{
    // From the event loop, not from inside this notification: Qt watches the read's event again only
    // once the notification has returned, and a receive handler may open a message box meanwhile,
    // whose event loop must go on hearing the port.
    if (avisoPendente_)
        return;
    avisoPendente_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            avisoPendente_ = false;
            if (BytesEsperando() > 0)
                emit BytesRecebidos();
        },
        Qt::QueuedConnection);
}

void PortaSerialWin::CancelaLeitura()
{
    if (!lendo_)
        return;
    leitura_->cancelada = true;
    ::CancelIoEx(Alca(porta_), &leitura_->ov);
    // A byte it still got is dropped. A read the driver does not give back keeps its memory for good.
    if (::WaitForSingleObject(static_cast<HANDLE>(eventoLeitura_), EsperaEscritaMs) != WAIT_OBJECT_0) {
        (void)leitura_.release();
        leitura_ = std::make_unique<Leitura>();
    }
    lendo_ = false;
    ::ResetEvent(static_cast<HANDLE>(eventoLeitura_));
}

int PortaSerialWin::Le(std::uint8_t* destino, int n)
{
    if (!Aberta())
        throw ErroLink::Leitura(ERROR_INVALID_HANDLE, TextoDoErroWindows(ERROR_INVALID_HANDLE).toStdString());
    const std::size_t quantos = std::min<std::size_t>(entrada_.size(), static_cast<std::size_t>(std::max(0, n)));
    std::copy_n(entrada_.data(), quantos, reinterpret_cast<char*>(destino));
    entrada_.erase(0, quantos);
    IniciaLeitura(); // room again: the driver's queue may go on
    return static_cast<int>(quantos);
}

int PortaSerialWin::BytesEsperando() const
{
    return Aberta() ? static_cast<int>(entrada_.size()) : 0;
}

void PortaSerialWin::DescartaEntrada()
{
    if (!Aberta())
        return;
    CancelaLeitura();
    ::PurgeComm(Alca(porta_), PURGE_RXCLEAR);
    entrada_.clear();
    IniciaLeitura();
}

void PortaSerialWin::VerificaEscrita() const
{
    if (!Aberta())
        throw ErroLink::Escrita(ERROR_INVALID_HANDLE, TextoDoErroWindows(ERROR_INVALID_HANDLE).toStdString());
    if (perdida_)
        throw ErroLinhaPerdida(ErroLink::Escrita(ERROR_BROKEN_PIPE, TextoDoErroWindows(ERROR_BROKEN_PIPE).toStdString()));
}

void PortaSerialWin::FalhaEscrita(unsigned long codigo)
{
    // The number and the text both come from the failed call, so they always agree.
    const QString texto = TextoDoErroWindows(codigo);
    const ErroLink falha = ErroLink::Escrita(static_cast<int>(codigo), texto.toStdString());
    qCDebug(registroLink) << "falha de escrita:" << falha.what();
    if (LinhaCaiu(codigo)) {
        MarcaPerdida(texto);
        throw ErroLinhaPerdida(falha);
    }
    throw falha;
}

// Drops the writes the driver has completed, oldest first; with `esperaPrazo`, waits for them until
// `prazo`. `completas` tells whether none is left.
void PortaSerialWin::RecolheEscritas(bool esperaPrazo, std::chrono::nanoseconds prazo, bool& completas)
{
    using namespace std::chrono;
    while (!escritas_.empty()) {
        Escrita& escrita = *escritas_.front();
        DWORD espera = 0;
        if (esperaPrazo) {
            const nanoseconds resta = prazo - fila_->Agora();
            espera = resta > nanoseconds::zero() ? static_cast<DWORD>(ceil<milliseconds>(resta).count()) : 0;
        }
        if (::WaitForSingleObject(escrita.ov.hEvent, espera) != WAIT_OBJECT_0)
            break;
        DWORD feitos = 0;
        const BOOL ok = ::GetOverlappedResult(Alca(porta_), &escrita.ov, &feitos, FALSE);
        const DWORD codigo = ok ? 0 : ::GetLastError();
        reserva_ = std::move(escritas_.front()); // its event serves the next write
        escritas_.pop_front();
        if (!ok)
            FalhaEscrita(codigo);
    }
    completas = escritas_.empty();
}

int PortaSerialWin::EscreveBloco(const std::uint8_t* dados, int n)
{
    using namespace std::chrono;
    VerificaEscrita();
    const nanoseconds inicio = fila_->Agora();
    const nanoseconds prazo = inicio + milliseconds(EsperaEscritaMs);
    bool completas = false;
    RecolheEscritas(false, prazo, completas);
    bool esperou = !completas;

    std::unique_ptr<Escrita> escrita = reserva_ ? std::move(reserva_) : std::make_unique<Escrita>();
    HANDLE evento = escrita->ov.hEvent;
    ::ResetEvent(evento);
    escrita->ov = OVERLAPPED{};
    escrita->ov.hEvent = evento;
    escrita->bytes.assign(reinterpret_cast<const char*>(dados), static_cast<std::size_t>(std::max(0, n)));
    if (!::WriteFile(Alca(porta_), escrita->bytes.data(), static_cast<DWORD>(escrita->bytes.size()), nullptr,
                     &escrita->ov)) {
        const DWORD codigo = ::GetLastError();
        if (codigo != ERROR_IO_PENDING)
            FalhaEscrita(codigo);
        esperou = true;
    }
    escritas_.push_back(std::move(escrita));
    // The driver takes the bytes (a handshake held low keeps them in its queue) ...
    RecolheEscritas(true, prazo, completas);
    if (!completas)
        return 0;
    // ... and they have left only once its queue is empty: every pause after a write counts from there.
    // A driver that never had to hold them (a pseudo-terminal under wine) let them go as it took them.
    for (;;) {
        const int naFila = fila_->NaFila(porta_);
        if (naFila <= 0) {
            saida_ = esperou ? fila_->Agora() : inicio;
            return n;
        }
        const nanoseconds resta = prazo - fila_->Agora();
        if (resta <= nanoseconds::zero())
            return 0;
        esperou = true;
        fila_->Dorme(std::clamp(TempoPorByte * naFila, microseconds(100), ceil<microseconds>(resta)));
    }
}

bool PortaSerialWin::EscreveByte(std::uint8_t byte)
{
    return EscreveBloco(&byte, 1) == 1;
}

std::chrono::nanoseconds PortaSerialWin::TempoDesdeASaida() const
{
    return fila_->Agora() - saida_;
}

int PortaSerialWin::EspacoLivreSaida()
{
    if (!Aberta())
        return 0;
    // Reading the status also clears a line error the driver noted.
    DWORD erros = 0;
    COMSTAT estado{};
    long naFila = ::ClearCommError(Alca(porta_), &erros, &estado) ? static_cast<long>(estado.cbOutQue) : 0;
    for (const auto& escrita : escritas_)
        if (::WaitForSingleObject(escrita->ov.hEvent, 0) != WAIT_OBJECT_0)
            naFila += static_cast<long>(escrita->bytes.size());
    return TamanhoFilaSaida - static_cast<int>(std::min<long>(naFila, TamanhoFilaSaida));
}

void PortaSerialWin::MarcaPerdida(const QString& motivo)
{
    if (perdida_)
        return;
    // Close outside the notification or the write that found it, and tell once.
    perdida_ = true;
    qCDebug(registroLink) << "linha perdida:" << motivo;
    QTimer::singleShot(0, this, [this, motivo] {
        if (!perdida_)
            return; // opened again meanwhile
        Fecha();
        emit PortaPerdida(motivo);
    });
}

} // namespace kvr::serial
