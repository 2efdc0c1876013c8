#pragma once
// The one way tests and benchmarks wait on the event loop. It runs a real QEventLoop, so the port's
// notifications and the timers are handled the moment they come, as in the program; QTest::qWaitFor
// sleeps the thread 10 ms between its passes, which delays the window's answers on the line and
// would show in the benchmarks' figures.
#include <chrono>
#include <functional>

namespace kvr::teste {

using namespace std::chrono_literals;

// Runs the event loop until `pronto` holds or `prazo` passes; returns `pronto()`.
bool EsperaAte(const std::function<bool()>& pronto, std::chrono::milliseconds prazo = 10s);

// Runs the event loop for `tempo`.
void Espera(std::chrono::milliseconds tempo);

} // namespace kvr::teste
