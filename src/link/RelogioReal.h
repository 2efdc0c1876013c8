#pragma once
// Plain sleeps of the calling thread, accurate to a fraction of a millisecond, and Qt timers.
#include "link/Relogio.h"

namespace kvr::link {

class RelogioReal : public Relogio {
public:
    RelogioReal();
    ~RelogioReal() override;
    RelogioReal(const RelogioReal&) = delete;
    RelogioReal& operator=(const RelogioReal&) = delete;

    void Pausa(int ms) override;
    std::chrono::nanoseconds Agora() const override;
    void PausaAte(std::chrono::nanoseconds instante) override;
    std::unique_ptr<Tique> Periodico(int ms, std::function<void()> aoTique) override;
};

} // namespace kvr::link
