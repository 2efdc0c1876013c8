#include "sessao/HistoricoDic.h"

#include "store/Registros.h"

namespace kvr::sessao {

void HistoricoDic::Inicia(const std::string& dicionario, std::string conteudo)
{
    dicionario_ = dicionario;
    estados_.assign(1, Estado{std::move(conteudo), {}});
    posicao_ = 0;
}

void HistoricoDic::Registra(std::string mudanca, std::string conteudo)
{
    estados_.resize(posicao_ + 1);
    estados_.push_back({std::move(conteudo), std::move(mudanca)});
    if (estados_.size() > MaxEstados)
        estados_.erase(estados_.begin());
    posicao_ = estados_.size() - 1;
}

void HistoricoDic::Encerra()
{
    dicionario_.reset();
    estados_.clear();
    posicao_ = 0;
}

bool HistoricoDic::Confere(std::uintmax_t tamanho, std::uint64_t resumo) const
{
    if (estados_.empty())
        return false;
    const std::string& atual = estados_[posicao_].Conteudo;
    return atual.size() == tamanho && AcumulaResumo(ResumoInicial, atual) == resumo;
}

} // namespace kvr::sessao
