#pragma once
// Plain sleeps of the calling thread, accurate to a fraction of a millisecond, and Qt timers; a step
// scheduled at an instant runs from the event loop, as accurate as a sleep.
#include "link/Relogio.h"

namespace kvr::link {

class RelogioReal : public Relogio {
public:
    RelogioReal();
    ~RelogioReal() override;
    RelogioReal(const RelogioReal&) = delete;
    RelogioReal& operator=(const RelogioReal&) = delete;

#ifdef _WIN32
    // Windows: the timer resolution raised to 1 ms while the handle lives; outside a transfer the
    // machine keeps its coarse, thrifty tick.
    std::unique_ptr<PausasFinas> PedePausasFinas() override;
#endif
    void Pausa(int ms) override;
    std::chrono::nanoseconds Agora() const override;
    void PausaAte(std::chrono::nanoseconds instante) override;
    std::unique_ptr<Tique> Agenda(std::chrono::nanoseconds instante, std::function<void()> acao) override;
    std::unique_ptr<Tique> Periodico(int ms, std::function<void()> aoTique) override;

private:
#ifdef _WIN32
    class Finas;
    int finas_ = 0; // handles alive
#endif
};

} // namespace kvr::link
