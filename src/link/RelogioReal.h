#pragma once
// Plain sleeps of the calling thread, accurate to a fraction of a millisecond.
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
};

} // namespace kvr::link
