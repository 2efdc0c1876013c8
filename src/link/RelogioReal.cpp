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
#ifdef _WIN32
// With a 1 ms tick a Windows sleep wakes up to a tick late, and wine's a few tenths of a millisecond;
// its high-resolution timer about as much.
constexpr std::chrono::microseconds TrechoAcordadoFino{1500};
// Windows 10 1803 and later; older ones refuse the flag and the sleeps alone are used.
constexpr DWORD TemporizadorAltaResolucao = 0x00000002; // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#endif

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

// Awake until `fim`, not yielding: on a busy machine a yield hands the core over for a whole time slice.
void EsperaAcordado(Base::time_point fim)
{
    while (Base::now() < fim) {
    }
}
} // namespace

#ifdef _WIN32
class RelogioReal::Finas : public PausasFinas {
public:
    explicit Finas(RelogioReal& relogio) : relogio_(relogio)
    {
        timeBeginPeriod(1);
        if (relogio_.finas_++ == 0)
            relogio_.temporizador_ =
                ::CreateWaitableTimerExW(nullptr, nullptr, TemporizadorAltaResolucao, TIMER_ALL_ACCESS);
    }
    ~Finas() override
    {
        if (--relogio_.finas_ == 0 && relogio_.temporizador_) {
            ::CloseHandle(static_cast<HANDLE>(relogio_.temporizador_));
            relogio_.temporizador_ = nullptr;
        }
        timeEndPeriod(1);
    }
    Finas(const Finas&) = delete;
    Finas& operator=(const Finas&) = delete;

private:
    RelogioReal& relogio_;
};

std::unique_ptr<PausasFinas> RelogioReal::PedePausasFinas()
{
    return std::make_unique<Finas>(*this);
}
#endif

RelogioReal::RelogioReal()
{
#ifdef __linux__
    // Linux lets a sleep of this thread (the GUI thread) run up to 50 µs over, to group wake-ups.
    prctl(PR_SET_TIMERSLACK, 1UL);
#endif
}

RelogioReal::~RelogioReal()
{
#ifdef _WIN32
    if (temporizador_)
        ::CloseHandle(static_cast<HANDLE>(temporizador_));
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
#ifdef _WIN32
    if (finas_ > 0) {
        const Base::time_point acorda = fim - TrechoAcordadoFino;
        const Base::duration resta = acorda - Base::now();
        if (temporizador_ && resta > Base::duration::zero()) {
            LARGE_INTEGER prazo;
            prazo.QuadPart = -static_cast<LONGLONG>(std::chrono::duration_cast<std::chrono::nanoseconds>(resta).count() / 100);
            if (::SetWaitableTimer(static_cast<HANDLE>(temporizador_), &prazo, 0, nullptr, nullptr, FALSE))
                ::WaitForSingleObject(static_cast<HANDLE>(temporizador_), INFINITE);
        } else {
            std::this_thread::sleep_until(acorda);
        }
        EsperaAcordado(fim);
        return;
    }
#endif
    std::this_thread::sleep_until(fim - TrechoAcordado);
    EsperaAcordado(fim);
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
