#pragma once
// A session on a fresh Dic folder, driven as the window drives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sessao/SessaoDic.h"
#include "store/Erros.h"
#include "support/Arquivos.h"

namespace kvr::teste {

class SessaoTeste : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(pasta_); }

    void Dicionario(const std::string& nome, const std::string& bytes) { EscreveArquivo(Arquivo(nome), bytes); }
    fs::path Arquivo(const std::string& nome) const { return pasta_ / fs::u8path(nome + ".TXT"); }
    std::string Conteudo(const std::string& nome) const { return LeArquivo(Arquivo(nome)); }

    sessao::SessaoDic& Abre()
    {
        sessao_ = std::make_unique<sessao::SessaoDic>(pasta_);
        sessao_->Inicia(true);
        return *sessao_;
    }
    sessao::SessaoDic& S() { return *sessao_; }

    // The editor filled and Incluir pressed; `tipo` 0 PM, 1 LC, 2 AC.
    sessao::Desfecho Inclui(const std::string& nome, int tipo = 0, const std::string& minutos = "00")
    {
        S().MudaEditor({nome, "00", minutos, "00", tipo});
        return S().Inclui();
    }
    // The row clicked, its feature changed to `nome`, Alterar pressed.
    sessao::Desfecho Altera(int linha, const std::string& nome)
    {
        S().Clica(Registro(linha));
        sessao::Editor editor = S().EditorAtual();
        editor.Nome = nome;
        S().MudaEditor(editor); // the row stays Alterar's
        return S().Altera();
    }
    void Exclui(int linha)
    {
        S().Clica(Registro(linha));
        const sessao::PedidoFeicao pedido = S().PedeExclusaoFeicao();
        ASSERT_TRUE(pedido.Questao.has_value());
        S().ExcluiFeicao(pedido.Alvo);
    }
    void Escolhe(const std::string& nome)
    {
        for (const sessao::ItemDicionario& item : S().Dicionarios())
            if (item.Nome == nome)
                return S().Escolhe(item.Entrada);
        ADD_FAILURE() << nome << " is not listed";
    }
    int Registro(int linha) { return S().Feicoes().at(static_cast<std::size_t>(linha)).Registro; }
    int LinhaDestacada()
    {
        for (std::size_t i = 0; i < S().Feicoes().size(); ++i)
            if (S().Feicoes()[i].Registro == S().Destaque())
                return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> Linhas()
    {
        std::vector<std::string> linhas;
        for (const sessao::LinhaFeicao& l : S().Feicoes())
            linhas.push_back(l.Texto);
        return linhas;
    }
    static std::string Texto(const sessao::Desfecho& d) { return d.Recusa ? d.Recusa->Texto : std::string(); }

    PastaTemporaria raiz_{"kvr-sessao"};
    fs::path pasta_ = raiz_.Caminho() / "Dic";
    std::unique_ptr<sessao::SessaoDic> sessao_;
};

} // namespace kvr::teste
