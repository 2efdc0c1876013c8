#pragma once
// The link's pauses and its sense of time. The program sleeps for real; tests advance a fake clock.
#include <chrono>

namespace kvr::link {

class Relogio {
public:
    virtual ~Relogio() = default;
    // Blocks the calling thread for `ms` milliseconds; processes no events.
    virtual void Pausa(int ms) = 0;
    // Monotonic time.
    virtual std::chrono::nanoseconds Agora() const = 0;
};

} // namespace kvr::link
