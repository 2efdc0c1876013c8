#include "link/RelogioReal.h"

#include <QTimer>
#include <algorithm>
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
// With a 1 ms tick a Windows sleep of whole milliseconds wakes up to a tick late (wine's a few tenths
// of a millisecond); the sleep ends this much before the pause does. (Wine's high-resolution waitable
// timer wakes later than that, and in bursts: measured, not used.)
constexpr std::chrono::microseconds TrechoAcordadoFino{1500};
#endif

// A timer of the event loop wakes a little late (the scheduler, a repaint that runs long); a step of the
// upload is woken this much before its instant and waits the rest awake or asleep, as a pause does.
#ifdef _WIN32
constexpr std::chrono::microseconds AntecipacaoAgenda{3000};
#else
constexpr std::chrono::microseconds AntecipacaoAgenda{1500};
#endif

class AgendaQt : public Tique {
public:
    AgendaQt(RelogioReal& relogio, std::chrono::nanoseconds instante, std::function<void()> acao)
        : timer_(new QTimer)
    {
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        // Whole milliseconds, rounded down: the timer never wakes past the instant.
        const auto antes = std::chrono::floor<std::chrono::milliseconds>(instante - AntecipacaoAgenda - relogio.Agora());
        timer_->setInterval(static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, antes.count())));
        QObject::connect(timer_, &QTimer::timeout, [&relogio, instante, acao = std::move(acao)] {
            relogio.PausaAte(instante);
            acao();
        });
        timer_->start();
    }
    // The step may end its own schedule: the timer goes once its signal has returned.
    ~AgendaQt() override
    {
        timer_->stop();
        timer_->deleteLater();
    }
    AgendaQt(const AgendaQt&) = delete;
    AgendaQt& operator=(const AgendaQt&) = delete;
    void Para() override { timer_->stop(); }
    bool Ativo() const override { return timer_->isActive(); }

private:
    QTimer* timer_;
};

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
        ++relogio_.finas_;
    }
    ~Finas() override
    {
        --relogio_.finas_;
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

RelogioReal::~RelogioReal() = default;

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
        // Whole milliseconds, rounded down: never past the stretch waited awake.
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(fim - TrechoAcordadoFino - Base::now());
        if (resta.count() > 0)
            ::Sleep(static_cast<DWORD>(resta.count()));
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

std::unique_ptr<Tique> RelogioReal::Agenda(std::chrono::nanoseconds instante, std::function<void()> acao)
{
    return std::make_unique<AgendaQt>(*this, instante, std::move(acao));
}

std::unique_ptr<Tique> RelogioReal::Periodico(int ms, std::function<void()> aoTique)
{
    return std::make_unique<TiqueQt>(ms, std::move(aoTique));
}

} // namespace kvr::link
