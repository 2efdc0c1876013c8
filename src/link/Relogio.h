#pragma once
// The link's pauses, its sense of time and its periodic tick. The program sleeps for real and ticks
// with a Qt timer; tests move a fake clock by hand, so a 6 s time-out takes no real time.
#include <chrono>
#include <functional>
#include <memory>

namespace kvr::link {

// A running periodic tick; destroying it stops it.
class Tique {
public:
    virtual ~Tique() = default;
    virtual void Para() = 0;
    virtual bool Ativo() const = 0;
};

// Held for the length of a transfer: the system's finest sleeps while it lasts (Windows raises its
// timer resolution only then, since a finer tick costs the whole machine power).
class PausasFinas {
public:
    virtual ~PausasFinas() = default;
};

class Relogio {
public:
    virtual ~Relogio() = default;
    // Fine pauses until the returned handle is destroyed; null where every pause is already fine.
    virtual std::unique_ptr<PausasFinas> PedePausasFinas() { return nullptr; }
    // Blocks the calling thread for `ms` milliseconds; processes no events.
    virtual void Pausa(int ms) = 0;
    // Monotonic time.
    virtual std::chrono::nanoseconds Agora() const = 0;
    // Blocks the calling thread until Agora() reaches `instante`; processes no events.
    virtual void PausaAte(std::chrono::nanoseconds instante)
    {
        const std::chrono::nanoseconds resta = instante - Agora();
        if (resta > std::chrono::nanoseconds::zero())
            Pausa(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(resta).count()));
    }
    // Calls `acao` once, from the GUI thread's event loop, at `instante` to a fraction of a millisecond:
    // the event loop runs until shortly before it, the rest is waited. Destroying (or stopping) the
    // returned handle before then calls nothing.
    virtual std::unique_ptr<Tique> Agenda(std::chrono::nanoseconds instante, std::function<void()> acao) = 0;
    // Calls `aoTique` every `ms` milliseconds from the GUI thread's event loop (so never while that
    // thread is busy, and a tick that falls due meanwhile is not made up).
    virtual std::unique_ptr<Tique> Periodico(int ms, std::function<void()> aoTique) = 0;
};

} // namespace kvr::link
