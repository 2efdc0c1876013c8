#pragma once
#include <ctime>

namespace kvr {

// The local calendar time of `t`, thread-safe on every system the store builds for.
std::tm HoraLocal(std::time_t t);

} // namespace kvr
