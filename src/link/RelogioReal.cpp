#include "link/RelogioReal.h"

#include <QTimer>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <timeapi.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace kvr::link {

using Base = std::chrono::steady_clock;

namespace {
// A sleep wakes late by the scheduler's latency; the last stretch of a pause is waited awake, so the
// upload's 1,500 pauses of 5 ms do not each grow by it.
constexpr std::chrono::microseconds TrechoAcordado{200};

class TiqueQt : public Tique {
public:
    TiqueQt(int ms, std::function<void()> aoTique)
    {
        timer_.setInterval(ms);
        QObject::connect(&timer_, &QTimer::timeout, std::move(aoTique));
        timer_.start();
    }
    void Para() override { timer_.stop(); }
    bool Ativo() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};
} // namespace

RelogioReal::RelogioReal()
{
#ifdef _WIN32
    // Windows sleeps in steps of ~15.6 ms unless the timer resolution is raised.
    timeBeginPeriod(1);
#endif
#ifdef __linux__
    // Linux lets a sleep of this thread (the GUI thread) run up to 50 µs over, to group wake-ups.
    prctl(PR_SET_TIMERSLACK, 1UL);
#endif
}

RelogioReal::~RelogioReal()
{
#ifdef _WIN32
    timeEndPeriod(1);
#endif
}

void RelogioReal::Pausa(int ms)
{
    if (ms > 0)
        PausaAte(Agora() + std::chrono::milliseconds(ms));
}

void RelogioReal::PausaAte(std::chrono::nanoseconds instante)
{
    // Sleeping to a deadline keeps a pause from stretching when the sleep wakes early and resumes.
    const Base::time_point fim{std::chrono::duration_cast<Base::duration>(instante)};
    std::this_thread::sleep_until(fim - TrechoAcordado);
    while (Base::now() < fim) {
        // Awake, not yielding: on a busy machine a yield hands the core over for a whole time slice.
    }
}

std::chrono::nanoseconds RelogioReal::Agora() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Base::now().time_since_epoch());
}

std::unique_ptr<Tique> RelogioReal::Periodico(int ms, std::function<void()> aoTique)
{
    return std::make_unique<TiqueQt>(ms, std::move(aoTique));
}

} // namespace kvr::link
