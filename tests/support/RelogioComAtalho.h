#pragma once
// The program's real clock (real pauses, real 200 ms ticks), with a shortcut for tests: Adianta(ms)
// fires at once every tick that `ms` of time would bring, so a 6 s time-out takes no real time while
// everything else runs as in the program. A test that does not check the upload's pacing may also
// make the pauses take no time (PausasSemDemora; the upload's steps still come from the event loop):
// over a pty they prove nothing.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "link/RelogioReal.h"

namespace kvr::teste {

class RelogioComAtalho : public link::Relogio {
public:
    void Pausa(int ms) override
    {
        if (!semDemora_)
            real_.Pausa(ms);
    }
    std::unique_ptr<link::PausasFinas> PedePausasFinas() override { return real_.PedePausasFinas(); }
    std::chrono::nanoseconds Agora() const override { return real_.Agora(); }
    void PausaAte(std::chrono::nanoseconds instante) override
    {
        if (!semDemora_)
            real_.PausaAte(instante);
    }
    void PausasSemDemora() { semDemora_ = true; }
    std::unique_ptr<link::Tique> Agenda(std::chrono::nanoseconds instante, std::function<void()> acao) override
    {
        return real_.Agenda(semDemora_ ? real_.Agora() : instante, std::move(acao));
    }

    std::unique_ptr<link::Tique> Periodico(int ms, std::function<void()> aoTique) override
    {
        auto periodo = std::make_shared<Periodo>();
        periodo->intervalo = ms;
        periodo->acao = aoTique;
        periodo->real = real_.Periodico(ms, std::move(aoTique));
        periodos_.push_back(periodo);
        return std::make_unique<TiqueAtalho>(periodo);
    }

    // Fires, in order, the ticks of every running periodic that `ms` would bring.
    void Adianta(int ms)
    {
        std::vector<std::shared_ptr<Periodo>> vivos;
        for (const std::weak_ptr<Periodo>& p : periodos_)
            if (auto periodo = p.lock(); periodo && periodo->ativo)
                vivos.push_back(periodo);
        periodos_.assign(vivos.begin(), vivos.end());
        for (const auto& periodo : vivos)
            for (int t = periodo->intervalo; t <= ms && periodo->ativo; t += periodo->intervalo) {
                const std::function<void()> acao = periodo->acao; // the tick may stop or destroy itself
                acao();
            }
    }

private:
    struct Periodo {
        int intervalo = 0;
        std::function<void()> acao;
        std::unique_ptr<link::Tique> real;
        bool ativo = true;
    };
    class TiqueAtalho : public link::Tique {
    public:
        explicit TiqueAtalho(std::shared_ptr<Periodo> periodo) : periodo_(std::move(periodo)) {}
        ~TiqueAtalho() override { Para(); }
        void Para() override
        {
            periodo_->ativo = false;
            periodo_->real->Para();
        }
        bool Ativo() const override { return periodo_->ativo; }

    private:
        std::shared_ptr<Periodo> periodo_;
    };

    link::RelogioReal real_;
    bool semDemora_ = false;
    std::vector<std::weak_ptr<Periodo>> periodos_;
};

} // namespace kvr::teste
