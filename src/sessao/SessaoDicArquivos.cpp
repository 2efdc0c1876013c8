// The session's commands on whole files: Duplicar, Exportar, Importar.
#include "sessao/SessaoInterna.h"
#include "sessao/SessaoDic.h"
#include "store/AcessoArquivo.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Cp1252.h"
#include "store/Erros.h"
#include "store/NovoDicionario.h"
#include "store/RegrasTexto.h"

namespace kvr::sessao {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t LarguraNomeDigitado = 8; // what the name dialog lets one type

Desfecho Informa(const std::string& textoUtf8)
{
    return {Aviso{Aviso::Tipo::Informacao, textoUtf8}, Campo::Nenhum};
}

std::string NomeDoArquivo(const fs::path& caminho)
{
    return caminho.filename().u8string();
}

std::string Plural(std::size_t n, const char* um, const char* varios)
{
    return std::to_string(n) + " " + (n == 1 ? um : varios);
}

// The file of a dictionary made of `feicoes`.
std::string Conteudo(const std::vector<FeicaoLida>& feicoes)
{
    ArmazemDic rascunho;
    for (std::size_t i = 0; i < feicoes.size() && i < static_cast<std::size_t>(MaxFei); ++i)
        rascunho.BufferFei[i] = feicoes[i].Feicao;
    return ConteudoArqDicionario(rascunho);
}
} // namespace

// ---------------------------------------------------------------- Duplicar

Desfecho SessaoDic::PedeDuplicacao() const
{
    if (Desfecho recusa = ExigeDicionario(); recusa.Recusa)
        return recusa;
    if (std::optional<Desfecho> recusa = RecusaIncompleta())
        return *recusa;
    return {};
}

Criacao SessaoDic::Duplica(const std::string& dicionario, const std::string& digitado)
{
    const Notifica notifica(*this);
    Criacao criacao;
    criacao.NomeNoEditor = digitado;
    // The dialog's event loop may have let a download show another dictionary meanwhile.
    if (nomeCarregado_ != dicionario) {
        criacao.Resultado = Informa("O dicionário " + Cp1252ParaUtf8(dicionario)
                                    + " não foi duplicado: enquanto o nome era pedido, ele deixou de ser o "
                                      "dicionário mostrado.");
        return criacao;
    }
    criacao.Resultado = PedeDuplicacao();
    if (criacao.Resultado.Recusa)
        return criacao;
    GarantePasta(armazem_.Pasta);
    const std::optional<std::string> nome = NomeParaNovo(digitado, criacao);
    if (!nome)
        return criacao;
    // The features as the list shows them, in the program's own format.
    CriaDicionarioCom(armazem_.Pasta, *nome, ConteudoArqDicionario(armazem_));
    criacao.Criado = true;
    MostraCriado(*nome, criacao.Resultado);
    return criacao;
}

// ---------------------------------------------------------------- Exportar

Desfecho SessaoDic::Exporta(const fs::path& destino, FormatoExportacao formato)
{
    const Notifica notifica(*this);
    if (Desfecho recusa = ExigeDicionario(); recusa.Recusa)
        return recusa;
    // A file in Dic is a dictionary, made or replaced only under a dictionary's rules.
    if (DentroDaPasta(destino, armazem_.Pasta))
        return Informa("O arquivo exportado não pode ficar na pasta Dic, onde seria lido como um dicionário. "
                       "Escolha outra pasta.");
    if (!armazem_.OrigemFei || (formato == FormatoExportacao::Planilha && !armazem_.TabelaFeiCompleta))
        return *RecusaIncompleta();
    const std::string nome = *nomeCarregado_;
    // What is exported is what the list shows: the file must still be what it was read from.
    std::string arquivo;
    try {
        arquivo = LeInteiro(armazem_.OrigemFei->Caminho, MaiorArquivoDic);
    } catch (const ErroES& erro) {
        if (erro.codigo() == ErroES::CodigoGrandeDemais) {
            RelePosMudanca();
            throw ErroTabelaDesatualizada(nome);
        }
        if (erro.codigo() != 2 && erro.codigo() != ErroES::CodigoNaoComum)
            throw;
        RelePosMudanca();
        throw ErroTabelaDesatualizada(nome, ErroTabelaDesatualizada::Removido);
    }
    if (arquivo.size() != armazem_.OrigemFei->Tamanho
        || AcumulaResumo(ResumoInicial, arquivo) != armazem_.OrigemFei->Resumo) {
        RelePosMudanca();
        throw ErroTabelaDesatualizada(nome);
    }
    GravaExportacao(destino, formato == FormatoExportacao::Dicionario ? arquivo : PlanilhaDeFeicoes(FeicoesCarregadas()));
    TomaSituacao("Dicionário " + Cp1252ParaUtf8(nome) + " exportado para " + NomeDoArquivo(destino));
    return {};
}

// ---------------------------------------------------------------- Importar

PedidoImportacao SessaoDic::PedeImportacao(const fs::path& arquivo)
{
    PedidoImportacao pedido;
    pedido.Arquivo = arquivo;
    try {
        pedido.Leitura = LeImportacao(arquivo);
    } catch (const ErroStore& erro) {
        pedido.Recusa = Informa("O arquivo " + NomeDoArquivo(arquivo)
                                + " não pode ser importado: " + Cp1252ParaUtf8(erro.what()) + ".");
        return pedido;
    }
    // Features go into the dictionary shown only when it can be changed.
    if (nomeCarregado_ && armazem_.TabelaFeiCompleta && armazem_.OrigemFei) {
        pedido.Dicionario = nomeCarregado_;
        pedido.Origem = armazem_.OrigemFei;
        pedido.Existentes = FeicoesCarregadas();
    }
    pedido.NomeNovo = TiraChrEspecial(TiraChrEspecial(Utf8ParaCp1252(arquivo.stem().u8string())))
                          .substr(0, LarguraNomeDigitado);
    return pedido;
}

PreviaImportacao SessaoDic::Previa(const PedidoImportacao& pedido, DestinoImportacao destino) const
{
    if (destino == DestinoImportacao::Carregado && pedido.Dicionario)
        return ClassificaImportacao(pedido.Leitura, pedido.Existentes, *pedido.Dicionario);
    return ClassificaImportacao(pedido.Leitura, {}, "novo");
}

Importacao SessaoDic::Importa(const PedidoImportacao& pedido, DestinoImportacao destino, const std::string& nomeDigitado)
{
    const Notifica notifica(*this);
    Importacao importacao;
    if (pedido.Recusa.Recusa)
        return importacao;
    const PreviaImportacao previa = Previa(pedido, destino);
    const std::string origem = NomeDoArquivo(pedido.Arquivo);

    if (destino == DestinoImportacao::Novo) {
        Criacao criacao;
        GarantePasta(armazem_.Pasta);
        const std::optional<std::string> nome = NomeParaNovo(nomeDigitado, criacao);
        importacao.NomeNoEditor = criacao.NomeNoEditor;
        if (!nome) {
            importacao.Resultado = criacao.Resultado;
            return importacao;
        }
        if (previa.Incluidas.empty()) {
            importacao.Resultado = Informa("Nenhuma feição de " + origem + " pode ser importada.");
            return importacao;
        }
        CriaDicionarioCom(armazem_.Pasta, *nome, Conteudo(previa.Incluidas));
        importacao.Feita = true;
        TomaSituacao("Importação de " + origem + ": dicionário " + Cp1252ParaUtf8(*nome) + " criado com "
                     + Plural(previa.Incluidas.size(), "feição", "feições"));
        MostraCriado(*nome, importacao.Resultado);
        return importacao;
    }

    // Into the dictionary the preview was about, as it was then: a download or another program may have
    // changed it while the preview was open.
    if (!pedido.Dicionario || !nomeCarregado_ || *nomeCarregado_ != *pedido.Dicionario || !armazem_.OrigemFei
        || !pedido.Origem || !(*armazem_.OrigemFei == *pedido.Origem) || !armazem_.TabelaFeiCompleta) {
        importacao.Resultado = Informa("Nada foi importado: enquanto a prévia estava aberta, o dicionário "
                                       + Cp1252ParaUtf8(pedido.Dicionario.value_or(std::string()))
                                       + " mudou ou deixou de ser o mostrado. Importe de novo para ver o que "
                                         "entra agora.");
        return importacao;
    }
    if (previa.Incluidas.empty()) {
        importacao.Resultado = Informa("Nenhuma feição de " + origem + " pode ser importada.");
        return importacao;
    }
    int livre = PrimeiroLivreFei(armazem_);
    if (livre + static_cast<int>(previa.Incluidas.size()) > MaxFei)
        return {Informa("Este dicionário já tem 100 feições, o máximo permitido"), {}, false};
    const auto antes = armazem_.BufferFei;
    for (const FeicaoLida& lida : previa.Incluidas)
        armazem_.BufferFei[static_cast<std::size_t>(livre++)] = lida.Feicao;
    GravaTabelaOuVolta(*nomeCarregado_, "Importar " + origem, antes);
    importacao.Feita = true;
    Lista();
    DefineCampo(armazem_.BufferDic[static_cast<std::size_t>(entradaCarregada_)].Tamanho,
                std::to_string(armazem_.OrigemFei->Tamanho), LarguraTamanho);
    TomaSituacao("Importação de " + origem + " para " + Cp1252ParaUtf8(*nomeCarregado_) + ": "
                 + Plural(previa.Incluidas.size(), "feição", "feições"));
    return importacao;
}

} // namespace kvr::sessao
