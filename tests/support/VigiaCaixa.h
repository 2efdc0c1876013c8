#pragma once
// For tests that open a real QMessageBox::exec: a timer that, from inside the box's own event loop,
// hands each modal message box to the test until the test says it has answered it.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <functional>

namespace kvr::teste {

class VigiaCaixa {
public:
    // `acao` sees the modal box every `intervalo` and returns true once it has answered it for good.
    explicit VigiaCaixa(std::function<bool(QMessageBox&)> acao,
                        std::chrono::milliseconds intervalo = std::chrono::milliseconds(10))
        : acao_(std::move(acao))
    {
        timer_.setInterval(intervalo);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (caixa && acao_(*caixa))
                timer_.stop();
        });
        timer_.start();
    }
    // Still watching: no box was answered for good.
    bool Ativa() const { return timer_.isActive(); }
    void Para() { timer_.stop(); }

private:
    std::function<bool(QMessageBox&)> acao_;
    QTimer timer_;
};

} // namespace kvr::teste
