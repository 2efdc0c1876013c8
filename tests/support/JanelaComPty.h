#pragma once
// The real main window on a temporary Dic folder, its serial port on a pseudo-terminal: the user's
// settings (a temporary XDG_CONFIG_HOME holding Lorvane.conf) name the pty's slave as "Dispositivo
// Serial", so the window's first showing opens the real QSerialPort on it. The test plays the
// handheld on the master (Palm()), with its own bytes or a PalmSimulado, in real time.
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <vector>

#include "link/Protocolo.h"
#include "app/uMSGProgress.h"
#include "store/GravacaoAtomica.h"
#include "support/DialogoProgresso.h"
#include "support/Espera.h"
#include "support/JanelaTeste.h"
#include "support/LadoPalm.h"
#include "support/RelogioComAtalho.h"

namespace kvr::teste {

using namespace std::chrono_literals;

class JanelaComPty : public JanelaTeste {
protected:
    void SetUp() override
    {
        JanelaTeste::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(config_.isValid());
        lado_ = std::make_unique<LadoPalm>();
        ApontaPortaSerial(config_.path(), lado_->Escravo());
    }

    void TearDown() override
    {
        JanelaTeste::TearDown(); // the window closes its port before the line goes away
        lado_.reset();
        // However a transfer ended, the program leaves no temporary file behind when it ends.
        for (const fs::path& temporario : Temporarios())
            ADD_FAILURE() << "left behind: " << temporario;
        VoltaAPortaDeTeste();
    }

public:
    // The handheld's side of the line.
    LadoPalm& Palm() { return *lado_; }
    // The handheld is a PalmSimulado that stores uploads in PastaRecebidos().
    void UsaPalmSimulado() { lado_->UsaPalmSimulado(PastaRecebidos()); }
    fs::path PastaRecebidos() const { return fs::u8path(config_.path().toStdString()) / "recebidos"; }

    // Creates and shows the window; its first showing opens the port on the pty. Its clock is real,
    // but Relogio().Adianta can bring its ticks at once.
    TfCadDicPalm& AbreComPorta()
    {
        TfCadDicPalm& janela = Abre(DependenciasJanela{nullptr, &relogio_});
        EXPECT_TRUE(janela.Ligacao().Porta().Aberta()) << "the window did not open " << lado_->Escravo().toStdString();
        return janela;
    }

    RelogioComAtalho& Relogio() { return relogio_; }
    const link::EstadoLink& Estado() { return Janela().Ligacao().Estado(); }
    // The progress dialog of the open communication, or null.
    TfMSGProgress* Progresso() { return dynamic_cast<TfMSGProgress*>(Janela().Ligacao().fMSGProgress()); }

    // Waits until the desktop has written at least `quantos` bytes.
    bool EsperaBytes(std::size_t quantos, std::chrono::milliseconds prazo = 10s)
    {
        return EsperaAte([&] { return lado_->Quantos() >= quantos; }, prazo);
    }
    // Waits until everything queued for the desktop was written and the window has read what reached
    // its QSerialPort (bytes still in the kernel's pty buffer are not seen: wait on a protocol fact too).
    bool EsperaEntregue(std::chrono::milliseconds prazo = 10s)
    {
        return EsperaAte(
            [&] { return !lado_->SaidaPendente() && Janela().Ligacao().Porta().BytesEsperando() == 0; }, prazo);
    }

    static std::string Quadro(std::uint8_t codigo) { return sim::PalmSimulado::Quadro(codigo); }

    // Temporary files of the store in the Dic folder (a download under way writes into one).
    std::vector<fs::path> Temporarios() const
    {
        std::vector<fs::path> achados;
        std::error_code ec;
        for (const auto& entrada : fs::directory_iterator(Pasta(), ec))
            if (entrada.path().filename().string().rfind(std::string(PrefixoTemporario), 0) == 0)
                achados.push_back(entrada.path());
        return achados;
    }

private:
    RelogioComAtalho relogio_; // outlives the window
    QTemporaryDir config_;
    std::unique_ptr<LadoPalm> lado_;
};

} // namespace kvr::teste
