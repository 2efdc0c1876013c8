#pragma once
// The handheld's end of a pseudo-terminal pair. The desktop opens the slave as its serial port; here
// one thread serves the master: it records every byte the desktop writes with the window of time in
// which it arrived, hands what arrives to a peer (a PalmSimulado or the test's own answers), and
// writes what the peer or the test queued. Nothing here ever blocks the GUI thread for long, so a
// test may look at it while the desktop is still reading a big download.
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "PalmSimulado.h"
#include "support/Pty.h"

namespace kvr::teste {

using RelogioE2e = std::chrono::steady_clock;

// A byte from the desktop. It reached the master no earlier than Desde and no later than Ate, however
// late the reading thread ran: Desde is the start of the last wait that saw the line empty before it.
struct ByteChegado {
    std::uint8_t Byte;
    RelogioE2e::time_point Desde;
    RelogioE2e::time_point Ate;
};

// The shortest the desktop can have paused between two bytes, from what the handheld saw: a pause of
// at least P makes this at least P (less the pty's own delivery jitter).
inline std::chrono::duration<double, std::milli> PausaMaxima(const ByteChegado& antes, const ByteChegado& depois)
{
    return depois.Ate - antes.Desde;
}

class LadoPalm {
public:
    // What the peer does with bytes from the desktop; runs on the handheld's thread, in order.
    using Par = std::function<void(std::string_view bytes, LadoPalm& lado)>;

    LadoPalm();  // opens the pair and starts the thread; throws std::runtime_error saying why
    ~LadoPalm(); // hangs up
    LadoPalm(const LadoPalm&) = delete;
    LadoPalm& operator=(const LadoPalm&) = delete;

    const QString& Escravo() const { return escravo_; } // the path the desktop opens
    bool Ligado() const { return mestre_ >= 0; }

    // Queues bytes for the desktop; the thread writes them as the line takes them.
    void Escreve(std::string_view bytes);
    // A stream for the desktop, made as the line takes it (nothing piles up here): once the queue is
    // empty the thread asks `fonte` for up to `max` more bytes; 0 ends the stream.
    using Fonte = std::function<std::size_t(char* destino, std::size_t max)>;
    void Transmite(Fonte fonte);
    bool TransmissaoTerminou() const;
    RelogioE2e::time_point UltimoEscrito() const; // when the line last took bytes from this side
    bool SaidaPendente() const; // queued bytes not yet written
    std::size_t BytesEscritos() const;
    RelogioE2e::time_point PrimeiroEscrito() const; // when the first queued byte went out

    // What the desktop wrote so far.
    std::vector<ByteChegado> Chegados() const;
    std::string Bytes() const;
    std::size_t Quantos() const;
    void EsqueceChegados();

    // The peer: `par` from now on sees every chunk that arrives (and no PalmSimulado does).
    void DefinePar(Par par);
    // The peer is a PalmSimulado storing uploads in `pasta`.
    void UsaPalmSimulado(const std::filesystem::path& pasta);
    // Runs `acao` on the PalmSimulado with no chunk being handed to it meanwhile.
    void ComPalm(const std::function<void(sim::PalmSimulado&)>& acao);

    // Hangs up: the thread stops and the master is closed; queued bytes are dropped. A peer may call
    // it from the handheld's thread: the line then closes as soon as the peer returns.
    void Desliga();

private:
    void Serve();
    void EscrevePendentes(int fd);
    void Fecha();

    std::atomic<int> mestre_{-1};
    QString escravo_;
    std::thread fio_;
    std::atomic<bool> parar_{false};

    mutable std::mutex registro_; // chegados_, saida_, escritos_
    std::vector<ByteChegado> chegados_;
    std::string saida_;
    std::size_t escritos_ = 0;
    RelogioE2e::time_point primeiroEscrito_{};
    RelogioE2e::time_point ultimoEscrito_{};
    Fonte fonte_;
    bool transmissaoTerminou_ = false;

    std::mutex parMutex_; // par_, palm_
    Par par_;
    std::unique_ptr<sim::PalmSimulado> palm_;
};

} // namespace kvr::teste
