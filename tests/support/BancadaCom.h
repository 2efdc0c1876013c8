#pragma once
// The serial benchmarks' bench on Windows, under wine: a temporary folder holding a Dic, and the real
// window whose port is the COM port named by KVR_TESTE_COM, which wine maps to the pseudo-terminal of
// the Linux kvr-handheld-sim (scripts/test-windows.sh); the simulator stores the dictionaries it
// receives in the folder KVR_BANCADA_RECEBIDOS names.
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/uCadDicPalm.h"
#include "support/Arquivos.h"
#include "support/Espera.h"
#include "support/Pty.h"
#include "ui/Mensagens.h"

namespace kvr::teste {

class BancadaCom {
public:
    BancadaCom() : base_(std::filesystem::u8path(raiz_.path().toStdString())), dic_(base_ / "Dic")
    {
        std::filesystem::create_directories(dic_);
    }

    const std::filesystem::path& Dic() const { return dic_; }

    // Shows the window with its port on the COM port. Null, said on stderr, when something is missing.
    TfCadDicPalm* AbreJanela()
    {
        recebidos_ = std::filesystem::u8path(qEnvironmentVariable("KVR_BANCADA_RECEBIDOS").toStdString());
        if (recebidos_.empty()) {
            std::fprintf(stderr, "KVR_BANCADA_RECEBIDOS names no folder of the simulator's\n");
            return nullptr;
        }
        if (const std::string& erro = PortaDeTesteDoProcesso(); !erro.empty()) {
            std::fprintf(stderr, "%s\n", erro.c_str());
            return nullptr;
        }
        ui::Mensagens::ModoRoteiro(true);
        janela_ = std::make_unique<TfCadDicPalm>(dic_);
        janela_->show();
        if (!janela_->Ligacao().Porta().Aberta()) {
            std::fprintf(stderr, "the window did not open %s\n", qPrintable(qEnvironmentVariable("KVR_TESTE_COM")));
            return nullptr;
        }
        return janela_.get();
    }

    // Forgets what the simulator stored for `nome`, before an upload of it.
    void EsqueceRecebido(const std::string& nome)
    {
        std::error_code ec;
        std::filesystem::remove(recebidos_ / (nome + ".TXT"), ec);
    }
    // Whether the simulator stored `conteudo` for `nome` within `prazo`.
    bool Recebido(const std::string& nome, const std::string& conteudo, std::chrono::milliseconds prazo)
    {
        const std::filesystem::path arquivo = recebidos_ / (nome + ".TXT");
        return EsperaAte(
            [&] {
                std::error_code ec;
                return std::filesystem::exists(arquivo, ec) && LeArquivo(arquivo) == conteudo;
            },
            prazo);
    }

private:
    QTemporaryDir raiz_;
    std::filesystem::path base_, dic_, recebidos_;
    std::unique_ptr<TfCadDicPalm> janela_;
};

} // namespace kvr::teste
