#include "link/RelogioReal.h"

#include <QTimer>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <timeapi.h>
#endif

namespace kvr::link {

using Base = std::chrono::steady_clock;

namespace {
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
}

RelogioReal::~RelogioReal()
{
#ifdef _WIN32
    timeEndPeriod(1);
#endif
}

void RelogioReal::Pausa(int ms)
{
    if (ms <= 0)
        return;
    // Sleeping to a deadline keeps a pause from stretching when the sleep wakes early and resumes.
    const auto fim = Base::now() + std::chrono::milliseconds(ms);
    std::this_thread::sleep_until(fim);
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
