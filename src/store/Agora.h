#pragma once
// The wall clock that dates the kept copies: the system's, or one a test sets. It gives a copy's name its
// date and time, for people to read; nothing's order comes from it, since a machine's clock can be far
// off (a dead clock battery puts it in 2000).
#include <chrono>
#include <functional>

namespace kvr {

using FonteHora = std::function<std::chrono::system_clock::time_point()>;
void DefineFonteHora(FonteHora fonte); // an empty one: the system's clock
std::chrono::system_clock::time_point Agora();

} // namespace kvr
