#include "store/Comparacao.h"

#include <algorithm>

namespace kvr {

std::vector<DiferencaFeicao> ComparaFeicoes(const std::vector<RegistroFei>& copia, const std::vector<RegistroFei>& atual)
{
    using Tipo = DiferencaFeicao::Tipo;
    // Each feature of the copy paired with the first unpaired one of that name now.
    std::vector<int> par(copia.size(), -1);
    std::vector<bool> tomada(atual.size(), false);
    for (std::size_t i = 0; i < copia.size(); ++i)
        for (std::size_t j = 0; j < atual.size(); ++j)
            if (!tomada[j] && atual[j].Nome == copia[i].Nome) {
                par[i] = static_cast<int>(j);
                tomada[j] = true;
                break;
            }

    // The pairs in the copy's order; those in the longest increasing run of current rows kept their place.
    std::vector<int> linhas; // copy rows that are paired
    for (std::size_t i = 0; i < copia.size(); ++i)
        if (par[i] >= 0)
            linhas.push_back(static_cast<int>(i));
    const std::size_t n = linhas.size();
    std::vector<int> comprimento(n, 1), anterior(n, -1);
    int melhor = -1;
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < a; ++b)
            if (par[linhas[b]] < par[linhas[a]] && comprimento[b] + 1 > comprimento[a]) {
                comprimento[a] = comprimento[b] + 1;
                anterior[a] = static_cast<int>(b);
            }
        if (melhor < 0 || comprimento[a] > comprimento[static_cast<std::size_t>(melhor)])
            melhor = static_cast<int>(a);
    }
    std::vector<bool> noLugar(copia.size(), false);
    for (int k = melhor; k >= 0; k = anterior[static_cast<std::size_t>(k)])
        noLugar[static_cast<std::size_t>(linhas[static_cast<std::size_t>(k)])] = true;

    std::vector<DiferencaFeicao> diferencas;
    for (std::size_t i = 0; i < copia.size(); ++i)
        if (par[i] < 0)
            diferencas.push_back({Tipo::Excluida, copia[i], {}, static_cast<int>(i), -1});
    std::vector<int> daCopia(atual.size(), -1);
    for (std::size_t i = 0; i < copia.size(); ++i)
        if (par[i] >= 0)
            daCopia[static_cast<std::size_t>(par[i])] = static_cast<int>(i);
    for (Tipo qual : {Tipo::Incluida, Tipo::Alterada, Tipo::Movida}) {
        for (std::size_t j = 0; j < atual.size(); ++j) {
            const int i = daCopia[j];
            const RegistroFei antes = i >= 0 ? copia[static_cast<std::size_t>(i)] : RegistroFei{};
            const bool entra = qual == Tipo::Incluida  ? i < 0
                               : qual == Tipo::Alterada ? i >= 0 && (antes.Tipo != atual[j].Tipo || antes.Tempo != atual[j].Tempo)
                                                        : i >= 0 && !noLugar[static_cast<std::size_t>(i)];
            if (entra)
                diferencas.push_back({qual, antes, atual[j], i, static_cast<int>(j)});
        }
    }
    return diferencas;
}

} // namespace kvr
