#include "support/LadoPalm.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace kvr::teste {

namespace {
// Short, so that a byte's arrival is known to within about a millisecond, yet no busy loop.
constexpr int EsperaMs = 1;
} // namespace

LadoPalm::LadoPalm()
{
    const ParPty pty = AbrePty();
    escravo_ = pty.Escravo;
    mestre_ = pty.Mestre;
    fio_ = std::thread([this] { Serve(); });
}

LadoPalm::~LadoPalm()
{
    Desliga();
}

void LadoPalm::Desliga()
{
    parar_ = true;
    if (std::this_thread::get_id() == fio_.get_id())
        return; // the peer's own call: Serve closes the line when it returns
    if (fio_.joinable())
        fio_.join();
    Fecha();
}

void LadoPalm::Fecha()
{
    const int fd = mestre_.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void LadoPalm::Escreve(std::string_view bytes)
{
    const std::lock_guard<std::mutex> trava(registro_);
    saida_.append(bytes);
}

bool LadoPalm::SaidaPendente() const
{
    const std::lock_guard<std::mutex> trava(registro_);
    return !saida_.empty() || fonte_;
}

std::size_t LadoPalm::BytesEscritos() const
{
    const std::lock_guard<std::mutex> trava(registro_);
    return escritos_;
}

void LadoPalm::Transmite(Fonte fonte)
{
    const std::lock_guard<std::mutex> trava(registro_);
    fonte_ = std::move(fonte);
    transmissaoTerminou_ = false;
}

bool LadoPalm::TransmissaoTerminou() const
{
    const std::lock_guard<std::mutex> trava(registro_);
    return transmissaoTerminou_;
}

RelogioE2e::time_point LadoPalm::UltimoEscrito() const
{
    const std::lock_guard<std::mutex> trava(registro_);
    return ultimoEscrito_;
}

RelogioE2e::time_point LadoPalm::PrimeiroEscrito() const
{
    const std::lock_guard<std::mutex> trava(registro_);
    return primeiroEscrito_;
}

std::vector<ByteChegado> LadoPalm::Chegados() const
{
    const std::lock_guard<std::mutex> trava(registro_);
    return chegados_;
}

std::string LadoPalm::Bytes() const
{
    const std::lock_guard<std::mutex> trava(registro_);
    std::string bytes;
    bytes.reserve(chegados_.size());
    for (const ByteChegado& b : chegados_)
        bytes += static_cast<char>(b.Byte);
    return bytes;
}

std::size_t LadoPalm::Quantos() const
{
    const std::lock_guard<std::mutex> trava(registro_);
    return chegados_.size();
}

void LadoPalm::EsqueceChegados()
{
    const std::lock_guard<std::mutex> trava(registro_);
    chegados_.clear();
}

void LadoPalm::DefinePar(Par par)
{
    const std::lock_guard<std::mutex> trava(parMutex_);
    palm_.reset();
    par_ = std::move(par);
}

void LadoPalm::UsaPalmSimulado(const std::filesystem::path& pasta)
{
    const std::lock_guard<std::mutex> trava(parMutex_);
    par_ = nullptr;
    palm_ = std::make_unique<sim::PalmSimulado>(pasta, [this](std::string_view bytes) { Escreve(bytes); });
}

void LadoPalm::ComPalm(const std::function<void(sim::PalmSimulado&)>& acao)
{
    const std::lock_guard<std::mutex> trava(parMutex_);
    if (!palm_)
        throw std::logic_error("no PalmSimulado: call UsaPalmSimulado first");
    acao(*palm_);
}

void LadoPalm::EscrevePendentes(int fd)
{
    const std::lock_guard<std::mutex> trava(registro_);
    if (saida_.empty() && fonte_) {
        saida_.resize(64 * 1024);
        saida_.resize(fonte_(saida_.data(), saida_.size()));
        if (saida_.empty()) {
            fonte_ = nullptr;
            transmissaoTerminou_ = true;
        }
    }
    std::size_t feitos = 0;
    while (feitos < saida_.size()) {
        const ssize_t n = ::write(fd, saida_.data() + feitos, std::min<std::size_t>(saida_.size() - feitos, 4096));
        if (n <= 0)
            break; // the line is full (or not open yet): the next turn tries again
        if (escritos_ == 0)
            primeiroEscrito_ = RelogioE2e::now();
        ultimoEscrito_ = RelogioE2e::now();
        escritos_ += static_cast<std::size_t>(n);
        feitos += static_cast<std::size_t>(n);
    }
    saida_.erase(0, feitos);
}

void LadoPalm::Serve()
{
    const int fd = mestre_;
    RelogioE2e::time_point vazioDesde = RelogioE2e::now();
    char buffer[4096];
    while (!parar_) {
        EscrevePendentes(fd);
        const bool pendente = SaidaPendente();
        pollfd p{fd, static_cast<short>(POLLIN | (pendente ? POLLOUT : 0)), 0};
        const RelogioE2e::time_point antes = RelogioE2e::now();
        const int r = ::poll(&p, 1, EsperaMs);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (r == 0 || !(p.revents & POLLIN)) {
            // Nothing was readable at some moment after `antes`: whatever comes later arrived after it.
            vazioDesde = antes;
            if (p.revents & (POLLHUP | POLLERR))
                std::this_thread::sleep_for(std::chrono::milliseconds(EsperaMs)); // no slave open (yet)
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        const RelogioE2e::time_point depois = RelogioE2e::now();
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(EsperaMs)); // EIO: the slave is closed
            continue;
        }
        const std::string_view chegou(buffer, static_cast<std::size_t>(n));
        {
            const std::lock_guard<std::mutex> trava(registro_);
            for (char c : chegou)
                chegados_.push_back({static_cast<std::uint8_t>(c), vazioDesde, depois});
        }
        const std::lock_guard<std::mutex> trava(parMutex_);
        if (palm_)
            palm_->Recebe(chegou);
        else if (par_)
            par_(chegou, *this);
    }
    Fecha();
}

} // namespace kvr::teste
