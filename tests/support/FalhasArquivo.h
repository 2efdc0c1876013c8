#pragma once
// Makes chosen calls of the store's file access fail, as an unreadable file, a full disk or a folder
// that refuses a rename would; CI runs as root, where permissions cannot. Rules last as long as the
// object; the first rule that matches a call decides.
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "store/AcessoArquivo.h"

namespace kvr::teste {

class FalhasArquivo {
public:
    FalhasArquivo()
    {
        DefineInjetorFalhas([this](OperacaoArquivo operacao, const std::filesystem::path& caminho) {
            return Decide(operacao, caminho);
        });
    }
    ~FalhasArquivo() { DefineInjetorFalhas({}); }
    FalhasArquivo(const FalhasArquivo&) = delete;
    FalhasArquivo& operator=(const FalhasArquivo&) = delete;

    // Calls of `operacao` on a path whose file name contains `trecho` ("" for any) fail with `erro`,
    // from the `aPartirDa`-th such call (1-based) on, `quantas` times (-1: for ever).
    void Falha(OperacaoArquivo operacao, std::string trecho, int erro = EACCES, int aPartirDa = 1, int quantas = -1)
    {
        regras_.push_back({operacao, std::move(trecho), erro, aPartirDa, quantas, 0});
    }
    void Limpa() { regras_.clear(); }
    // Calls seen so far, of every kind, whether they failed or not.
    int Chamadas(OperacaoArquivo operacao) const
    {
        const auto achada = chamadas_.find(operacao);
        return achada == chamadas_.end() ? 0 : achada->second;
    }
    int Falhas() const { return falhas_; }
    // Every call seen so far, in order: what a rewrite did and in which order (write, sync, rename).
    struct Chamada {
        OperacaoArquivo operacao;
        std::filesystem::path caminho;
    };
    const std::vector<Chamada>& Registro() const { return registro_; }
    void EsqueceRegistro() { registro_.clear(); }

private:
    struct Regra {
        OperacaoArquivo operacao;
        std::string trecho;
        int erro;
        int aPartirDa;
        int quantas;
        int vistas;
    };

    int Decide(OperacaoArquivo operacao, const std::filesystem::path& caminho)
    {
        ++chamadas_[operacao];
        registro_.push_back({operacao, caminho});
        const std::string nome = caminho.filename().u8string();
        for (Regra& regra : regras_) {
            if (regra.operacao != operacao || nome.find(regra.trecho) == std::string::npos)
                continue;
            ++regra.vistas;
            const int depois = regra.vistas - regra.aPartirDa;
            if (depois >= 0 && (regra.quantas < 0 || depois < regra.quantas)) {
                ++falhas_;
                return regra.erro;
            }
            return 0;
        }
        return 0;
    }

    std::vector<Regra> regras_;
    std::map<OperacaoArquivo, int> chamadas_;
    std::vector<Chamada> registro_;
    int falhas_ = 0;
};

} // namespace kvr::teste
