#pragma once
// A link wired to fakes, on a temporary dictionary folder, with message boxes scripted.
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

#include "support/Falsos.h"
#include "link/LigacaoPalm.h"
#include "link/uMSGProgress.h"
#include "ui/Mensagens.h"

namespace kvr::teste {

class LinkFixture : public ::testing::Test {
protected:
    LinkFixture()
        : pasta(std::filesystem::path(temporaria.path().toStdString()) / "Dic"), porta(relogio), anfitriao(pasta),
          ligacao(std::make_unique<link::LigacaoPalm>(porta, relogio, anfitriao))
    {
        std::filesystem::create_directories(pasta);
        ligacao->DefineProcessaMensagens([this] {
            if (aoProcessarMensagens)
                aoProcessarMensagens();
        });
        ui::Mensagens::ModoRoteiro(true);
        ui::Mensagens::LimpaRoteiro();
    }
    ~LinkFixture() override
    {
        ligacao.reset();
        ProcessaExclusoes();
        ui::Mensagens::LimpaRoteiro();
    }

    link::EstadoLink& estado() { return ligacao->Estado(); }
    // One receive event carrying `bytes`.
    void Chega(const std::string& bytes)
    {
        porta.Chega(bytes);
        ligacao->VaComm1RxChar();
    }
    static void ProcessaExclusoes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void GravaArquivo(const std::string& nomeArquivo, const std::string& conteudo)
    {
        std::ofstream(pasta / nomeArquivo, std::ios::binary) << conteudo;
    }
    std::string LeArquivo(const std::string& nomeArquivo)
    {
        std::ifstream arquivo(pasta / nomeArquivo, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(arquivo), {});
    }
    std::vector<std::string> ArquivosNaPasta() const
    {
        std::vector<std::string> nomes;
        for (const auto& entrada : std::filesystem::directory_iterator(pasta))
            nomes.push_back(entrada.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    QTemporaryDir temporaria;
    std::filesystem::path pasta;
    RelogioFalso relogio;
    PortaFalsa porta;
    AnfitriaoFalso anfitriao;
    std::unique_ptr<link::LigacaoPalm> ligacao;
    std::function<void()> aoProcessarMensagens;
};

} // namespace kvr::teste
