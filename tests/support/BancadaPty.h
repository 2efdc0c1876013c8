#pragma once
// What the serial benchmarks share: a temporary folder holding a Dic, the handheld's side of a
// pseudo-terminal, and the real window whose port the settings point at that pseudo-terminal.
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/uCadDicPalm.h"
#include "support/LadoPalm.h"
#include "support/Pty.h"
#include "ui/Mensagens.h"

namespace kvr::teste {

class BancadaPty {
public:
    BancadaPty() : base_(std::filesystem::u8path(raiz_.path().toStdString())), dic_(base_ / "Dic")
    {
        std::filesystem::create_directories(dic_);
    }

    const std::filesystem::path& Base() const { return base_; }
    const std::filesystem::path& Dic() const { return dic_; }
    LadoPalm& Palm() { return palm_; }

    // Shows the window with its port on the pseudo-terminal; with `simulado` the handheld is a
    // PalmSimulado storing uploads under Base()/recebidos. Null, said on stderr, when the port did not
    // open.
    TfCadDicPalm* AbreJanela(bool simulado)
    {
        if (simulado)
            palm_.UsaPalmSimulado(base_ / "recebidos");
        ApontaPortaSerial(QString::fromStdString((base_ / "config").string()), palm_.Escravo());
        ui::Mensagens::ModoRoteiro(true);
        janela_ = std::make_unique<TfCadDicPalm>(dic_);
        janela_->show();
        if (!janela_->Ligacao().Porta().Aberta()) {
            std::fprintf(stderr, "the window did not open %s\n", palm_.Escravo().toLocal8Bit().constData());
            return nullptr;
        }
        return janela_.get();
    }

private:
    QTemporaryDir raiz_;
    std::filesystem::path base_, dic_;
    LadoPalm palm_;
    std::unique_ptr<TfCadDicPalm> janela_; // last, so it closes its port while the line is still there
};

} // namespace kvr::teste
