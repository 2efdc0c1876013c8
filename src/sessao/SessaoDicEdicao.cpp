// The session's history of the loaded dictionary (Desfazer, Refazer) and the order of its features.
#include <algorithm>
#include <chrono>

#include "sessao/SessaoInterna.h"
#include "sessao/SessaoDic.h"
#include "sessao/TextosLigacao.h"
#include "store/AcessoArquivo.h"
#include "store/ArquivoDic.h"
#include "store/Cp1252.h"
#include "store/Erros.h"

namespace kvr::sessao {

namespace {
Desfecho Informa(const char* textoUtf8)
{
    return {Aviso{Aviso::Tipo::Informacao, textoUtf8}, Campo::Nenhum};
}
} // namespace

// ---------------------------------------------------------------- the history

void SessaoDic::GravaTabela(const std::string& nomeDic, const std::string& mudanca)
{
    // The state before the first change is the file the table was read from, as it was read. A file
    // that changed since, or is gone, is left for the write to refuse, as it refuses any change then.
    if (!historico_.De(nomeDic) && armazem_.OrigemFei) {
        try {
            std::string antes = LeInteiro(armazem_.OrigemFei->Caminho, MaiorArquivoDic);
            if (antes.size() == armazem_.OrigemFei->Tamanho
                && AcumulaResumo(ResumoInicial, antes) == armazem_.OrigemFei->Resumo)
                historico_.Inicia(nomeDic, std::move(antes));
        } catch (const ErroES& erro) {
            // Gone, or no longer a dictionary's file: not what the table came from either.
            if (erro.codigo() != 2 && erro.codigo() != ErroES::CodigoNaoComum && erro.codigo() != ErroES::CodigoGrandeDemais)
                throw; // no change that could not be undone
        }
    }
    GravaArqDicionario(armazem_, nomeDic);
    if (historico_.De(nomeDic))
        historico_.Registra(mudanca, ConteudoArqDicionario(armazem_));
}

void SessaoDic::GravaTabelaOuVolta(const std::string& nomeDic, const std::string& mudanca,
                                   const std::array<RegistroFei, MaxFei>& antes)
{
    try {
        GravaTabela(nomeDic, mudanca);
    } catch (const ErroTabelaDesatualizada&) {
        armazem_.BufferFei = antes;
        GuardaVersaoDoUsuario();
        RelePosMudanca();
        throw;
    } catch (...) {
        armazem_.BufferFei = antes;
        throw;
    }
}

void SessaoDic::ConfereHistorico()
{
    const bool vale = nomeCarregado_ && historico_.De(*nomeCarregado_) && armazem_.OrigemFei
                      && historico_.Confere(armazem_.OrigemFei->Tamanho, armazem_.OrigemFei->Resumo);
    if (!vale)
        historico_.Encerra();
}

bool SessaoDic::PodeDesfazer() const
{
    return nomeCarregado_ && historico_.De(*nomeCarregado_) && historico_.PodeDesfazer();
}

bool SessaoDic::PodeRefazer() const
{
    return nomeCarregado_ && historico_.De(*nomeCarregado_) && historico_.PodeRefazer();
}

std::string SessaoDic::TextoDesfazer() const
{
    return PodeDesfazer() ? historico_.Atual().Mudanca : std::string();
}

std::string SessaoDic::TextoRefazer() const
{
    return PodeRefazer() ? historico_.Seguinte().Mudanca : std::string();
}

Desfecho SessaoDic::Desfaz()
{
    return VaiAoEstado(true);
}

Desfecho SessaoDic::Refaz()
{
    return VaiAoEstado(false);
}

Desfecho SessaoDic::VaiAoEstado(bool desfaz)
{
    const Notifica notifica(*this);
    if (!(desfaz ? PodeDesfazer() : PodeRefazer()))
        return {};
    if (std::optional<Desfecho> recusa = RecusaIncompleta())
        return *recusa;
    if (!armazem_.OrigemFei) // never written blind over whatever the file holds now
        return {};
    const std::string conteudo = (desfaz ? historico_.Anterior() : historico_.Seguinte()).Conteudo;
    const int entrada = entradaCarregada_;
    const std::string nome = *nomeCarregado_;
    try {
        GravaConteudoArqDicionario(armazem_, nome, conteudo);
    } catch (const ErroTabelaDesatualizada&) {
        GuardaVersaoDoUsuario(); // the state the user saw is kept, as any refused change keeps it
        RelePosMudanca(); // another program's file is shown, and the history of what it replaced ends
        throw;
    }
    if (desfaz)
        historico_.Volta();
    else
        historico_.Avanca();
    // The table is what the file holds now, read as any dictionary is read.
    Carrega(entrada);
    DefineCampo(armazem_.BufferDic[entrada].Tamanho, std::to_string(conteudo.size()), LarguraTamanho);
    return {};
}

// ---------------------------------------------------------------- the order of the features

bool SessaoDic::PodeMover(int passo) const
{
    if (!Editavel() || destaque_ < 0)
        return false;
    for (int linha = 0; linha < QuantidadeFeicoes(); ++linha)
        if (feicoes_[static_cast<std::size_t>(linha)].Registro == destaque_)
            return linha + passo >= 0 && linha + passo < QuantidadeFeicoes();
    return false;
}

Desfecho SessaoDic::MoveDestaque(int passo)
{
    const Notifica notifica(*this);
    if (Desfecho recusa = ExigeDicionario(); recusa.Recusa)
        return recusa;
    if (destaque_ < 0) {
        if (QuantidadeFeicoes() == 0)
            return Informa("Não existe feição cadastrada");
        return Informa("Primeiro selecione uma feição");
    }
    for (int linha = 0; linha < QuantidadeFeicoes(); ++linha)
        if (feicoes_[static_cast<std::size_t>(linha)].Registro == destaque_)
            return MoveFeicao(destaque_, std::clamp(linha + passo, 0, QuantidadeFeicoes() - 1));
    return {};
}

Desfecho SessaoDic::MoveFeicao(int registro, int linha)
{
    const Notifica notifica(*this);
    if (Desfecho recusa = ExigeDicionario(); recusa.Recusa)
        return recusa;
    if (std::optional<Desfecho> recusa = RecusaIncompleta())
        return *recusa;
    // The rows, and the records they show, in the list's order.
    std::vector<int> registros;
    for (const LinhaFeicao& l : feicoes_)
        registros.push_back(l.Registro);
    const auto achado = std::find(registros.begin(), registros.end(), registro);
    if (achado == registros.end() || linha < 0 || linha >= QuantidadeFeicoes())
        return {};
    const int de = static_cast<int>(achado - registros.begin());
    if (de == linha)
        return {};

    std::vector<RegistroFei> ordem;
    for (const int r : registros)
        ordem.push_back(armazem_.BufferFei[static_cast<std::size_t>(r)]);
    const RegistroFei movida = ordem[static_cast<std::size_t>(de)];
    ordem.erase(ordem.begin() + de);
    ordem.insert(ordem.begin() + linha, movida);
    const auto antes = armazem_.BufferFei;
    for (std::size_t i = 0; i < registros.size(); ++i)
        armazem_.BufferFei[static_cast<std::size_t>(registros[i])] = ordem[i];
    GravaTabelaOuVolta(*nomeCarregado_, "Mover " + Cp1252ParaUtf8(movida.Nome), antes);
    const bool eraDestaque = destaque_ == registro;
    const bool selecionada = selecionada_, clicada = clicada_;
    Lista();
    // The moved feature is the highlighted row at its new place, chosen as it was before.
    destaque_ = registros[static_cast<std::size_t>(linha)];
    selecionada_ = eraDestaque && selecionada;
    clicada_ = eraDestaque && clicada;
    if (armazem_.OrigemFei)
        DefineCampo(armazem_.BufferDic[entradaCarregada_].Tamanho, std::to_string(armazem_.OrigemFei->Tamanho),
                    LarguraTamanho);
    return {};
}

std::vector<RegistroFei> SessaoDic::FeicoesCarregadas() const
{
    std::vector<RegistroFei> feicoes;
    for (const LinhaFeicao& l : feicoes_)
        feicoes.push_back(armazem_.BufferFei[static_cast<std::size_t>(l.Registro)]);
    return feicoes;
}

void SessaoDic::TomaSituacao(const std::string& textoUtf8)
{
    situacao_ = ComHora(textoUtf8, std::chrono::system_clock::now());
    mudou_ = true;
}

} // namespace kvr::sessao
