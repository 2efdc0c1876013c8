#include "store/HoraLocal.h"

namespace kvr {

std::tm HoraLocal(std::time_t t)
{
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

} // namespace kvr
