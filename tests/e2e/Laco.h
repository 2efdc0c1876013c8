#pragma once
// Running the Qt event loop from a test or a benchmark without busy waiting.
#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace kvr::teste {

// Runs the event loop until `pronto` holds or `prazo` passes; returns `pronto()`.
template <class F>
bool EsperaAte(F pronto, std::chrono::milliseconds prazo)
{
    if (pronto())
        return true;
    QEventLoop laco;
    QTimer verifica;
    verifica.setInterval(2);
    QObject::connect(&verifica, &QTimer::timeout, &laco, [&] {
        if (pronto())
            laco.quit();
    });
    QTimer::singleShot(prazo, &laco, &QEventLoop::quit);
    verifica.start();
    laco.exec();
    return pronto();
}

// Runs the event loop for `tempo`.
inline void Espera(std::chrono::milliseconds tempo)
{
    QEventLoop laco;
    QTimer::singleShot(tempo, &laco, &QEventLoop::quit);
    laco.exec();
}

} // namespace kvr::teste
