#include "link/RelogioReal.h"

#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <timeapi.h>
#endif

namespace kvr::link {

using Base = std::chrono::steady_clock;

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

} // namespace kvr::link
