#pragma once
// What both walks draw their steps from: a seeded generator, the names a user types, random
// dictionaries, and the last steps taken, for a failure's report with the seed that replays it.
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ModeloDic.h"

namespace kvr::teste::modelo {

class Sorteio {
public:
    explicit Sorteio(unsigned semente) : aleatorio_(semente), avulso_(semente ^ 0x9E3779B9u), semente_(semente) {}

    int Sorteia(int n) { return static_cast<int>(aleatorio_() % static_cast<unsigned>(n)); }
    bool Moeda(int porCento) { return Sorteia(100) < porCento; }
    // Draws apart from the walk's own sequence: a choice added to a step, or what it does while it
    // draws from this one (between TrocaSequencia calls), leaves the walk of every seed kept as a
    // regression case as it was.
    bool MoedaAvulsa(int porCento) { return static_cast<int>(avulso_() % 100u) < porCento; }
    void TrocaSequencia() { std::swap(aleatorio_, avulso_); }

    std::string NomeDicionario()
    {
        static const char* const nomes[] = {"AGUA", "RIOS", "POSTE", "CERCA", "MATA", "VIA_1", "LAGO", "PONTE"};
        return nomes[Sorteia(8)];
    }
    std::string NomeFeicao()
    {
        static const char* const nomes[] = {"POSTE", "CERCA", "LAGO", "RIO", "FONTE", "ARVORE", "PEDRA", "MURO",
                                            "TORRE", "POCO", "CASA", "ABC_12"};
        return nomes[Sorteia(12)];
    }
    // Up to `maximo` features of any type, each name once.
    std::vector<Feicao> Feicoes(int maximo)
    {
        static const std::uint8_t tipos[] = {5, 9, 17, 129};
        std::vector<Feicao> feicoes;
        for (int i = Sorteia(maximo + 1); i > 0; --i) {
            Feicao f{tipos[Sorteia(4)], NomeFeicao(), static_cast<std::uint16_t>(Moeda(50) ? Sorteia(65536) : 0)};
            if (std::none_of(feicoes.begin(), feicoes.end(), [&](const Feicao& g) { return g.nome == f.nome; }))
                feicoes.push_back(f);
        }
        return feicoes;
    }

    // Keeps the last 25 steps (KVR_MODELO_HISTORICO=N: the last N).
    void Lembra(int passo, const std::string& texto)
    {
        static const std::size_t guardados = [] {
            const char* valor = std::getenv("KVR_MODELO_HISTORICO");
            const int n = valor ? std::atoi(valor) : 0;
            return n > 25 ? static_cast<std::size_t>(n) : std::size_t{25};
        }();
        historico_.push_back("step " + std::to_string(passo) + ": " + texto);
        if (historico_.size() > guardados)
            historico_.erase(historico_.begin());
    }
    std::string Historico() const
    {
        std::ostringstream texto;
        texto << "seed " << semente_ << " (replay: KVR_MODELO_SEMENTE=" << semente_ << "), last steps:\n";
        for (const std::string& linha : historico_)
            texto << "  " << linha << '\n';
        return texto.str();
    }

private:
    std::mt19937 aleatorio_;
    std::mt19937 avulso_;
    unsigned semente_;
    std::vector<std::string> historico_;
};

} // namespace kvr::teste::modelo
