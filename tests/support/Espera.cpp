#include "support/Espera.h"

#include <QEventLoop>
#include <QTimer>

namespace kvr::teste {

bool EsperaAte(const std::function<bool()>& pronto, std::chrono::milliseconds prazo)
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

void Espera(std::chrono::milliseconds tempo)
{
    QEventLoop laco;
    QTimer::singleShot(tempo, &laco, &QEventLoop::quit);
    laco.exec();
}

} // namespace kvr::teste
