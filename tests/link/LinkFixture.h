#pragma once
// A link wired to fakes, on a temporary dictionary folder, with message boxes scripted.
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "support/Arquivos.h"
#include "support/DialogoProgresso.h"
#include "support/Falsos.h"
#include "link/LigacaoPalm.h"
#include "sessao/TextosLigacao.h"
#include "app/uMSGProgress.h"
#include "ui/Mensagens.h"

namespace kvr::teste {

class LinkFixture : public ::testing::Test {
protected:
    LinkFixture()
        : pasta(std::filesystem::path(temporaria.path().toStdString()) / "Dic"), porta(relogio), anfitriao(pasta),
          ligacao(std::make_unique<link::LigacaoPalm>(porta, relogio, anfitriao))
    {
        std::filesystem::create_directories(pasta);
        Prepara(*ligacao);
        ui::Mensagens::ModoRoteiro(true);
        ui::Mensagens::LimpaRoteiro();
    }
    ~LinkFixture() override
    {
        ligacao.reset();
        ProcessaExclusoes();
        ui::Mensagens::LimpaRoteiro();
    }

    // The test's hooks on a link: its dialogs and its messages for the user.
    void Prepara(link::LigacaoPalm& l)
    {
        l.DefineFabricaProgresso([this](link::LigacaoPalm& dona) { return new TfMSGProgress(dona, &janela); });
        l.DefineRelator([this](const link::Desfecho& relato) { relatos.push_back(relato); });
    }
    // A new link in place of the old one, as the next run of the program would have.
    void NovaLigacao()
    {
        ligacao = std::make_unique<link::LigacaoPalm>(porta, relogio, anfitriao);
        Prepara(*ligacao);
    }

    const link::EstadoLink& estado() { return ligacao->Estado(); }
    // `bytes` arrive; receive events run until every byte has been handled, and an upload they began
    // runs to its end on the fake clock.
    void Chega(const std::string& bytes)
    {
        porta.Chega(bytes);
        do {
            ligacao->VaComm1RxChar();
            if (ligacao->EnvioEmCurso())
                relogio.CompletaAgendados();
        } while (ligacao->BytesPorTratar());
    }
    TfMSGProgress* AbreDialogo() { return dynamic_cast<TfMSGProgress*>(ligacao->AbreProgresso()); }
    // The dialog of the open communication, or null.
    TfMSGProgress* Dialogo() { return dynamic_cast<TfMSGProgress*>(ligacao->fMSGProgress()); }
    // The boxes the link's messages make, as the user reads them.
    std::vector<QString> TextosRelatados() const
    {
        std::vector<QString> textos;
        for (const link::Desfecho& r : relatos)
            textos.push_back(Texto(r));
        return textos;
    }
    static QString Texto(const link::Desfecho& relato)
    {
        const std::optional<sessao::Aviso> aviso = sessao::AvisoDoDesfecho(relato);
        return aviso ? QString::fromStdString(aviso->Texto) : QString();
    }
    static bool Recusa(const link::Desfecho& relato)
    {
        const std::optional<sessao::Aviso> aviso = sessao::AvisoDoDesfecho(relato);
        return aviso && aviso->Caixa == sessao::Aviso::Tipo::Informacao;
    }
    // A dictionary of exactly `n` bytes (9 to 6,800) in the form a writer gives it: lines of 9 to 68
    // bytes, their names as long as it takes.
    static std::string ConteudoValido(std::size_t n)
    {
        const std::size_t linhas = (n + 67) / 68;
        std::string conteudo;
        for (std::size_t i = 0; i < linhas; ++i) {
            const std::size_t tamanho = n / linhas + (i < n % linhas ? 1 : 0);
            conteudo += "PM," + std::string(tamanho - 8, static_cast<char>('A' + i % 26)) + ",0,\r\n";
        }
        return conteudo;
    }
    static void ProcessaExclusoes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A file in Dic, by its name there (UTF-8, which Windows would otherwise read in its ANSI code page).
    void GravaArquivo(const std::string& nomeArquivo, const std::string& conteudo)
    {
        EscreveArquivo(pasta / std::filesystem::u8path(nomeArquivo), conteudo);
    }
    std::string LeArquivo(const std::string& nomeArquivo)
    {
        return teste::LeArquivo(pasta / std::filesystem::u8path(nomeArquivo));
    }
    // The files in Dic (the folder of kept copies inside it is not one).
    std::vector<std::string> ArquivosNaPasta() const
    {
        std::vector<std::string> nomes;
        for (const auto& entrada : std::filesystem::directory_iterator(pasta))
            if (!entrada.is_directory())
                nomes.push_back(entrada.path().filename().u8string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    QWidget janela; // the progress dialogs' parent
    QTemporaryDir temporaria;
    std::filesystem::path pasta;
    RelogioFalso relogio;
    PortaFalsa porta;
    AnfitriaoFalso anfitriao;
    std::unique_ptr<link::LigacaoPalm> ligacao;
    std::vector<link::Desfecho> relatos; // what the link told the user
};

} // namespace kvr::teste
