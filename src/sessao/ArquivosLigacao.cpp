#include "sessao/ArquivosLigacao.h"

#include "store/AcessoArquivo.h"
#include "store/Agora.h"
#include "store/Anteriores.h"
#include "store/ArquivoDic.h"
#include "store/FormaDic.h"
#include "store/LeitorTexto.h"

namespace kvr::sessao {

namespace {
// A name the drop-down would hide ('*' first) or that tells nothing apart (only dots and blanks).
bool NomeUtilizavel(const std::string& nome)
{
    return !nome.empty() && nome[0] != '*' && nome.find_first_not_of(". ") != std::string::npos;
}
} // namespace

link::Recusa RecepcaoDic::RecusaDestino(const ErroDestino& erro) const
{
    if (erro.Qual() == ErroDestino::Limite)
        return {link::MotivoRecusa::Limite, {}, {}, false};
    return {link::MotivoRecusa::NaoDicionario, erro.Problema(), {}, false};
}

std::variant<std::string, link::Recusa> RecepcaoDic::Abre(const std::string& nome)
{
    Descarta();
    // An empty name would make the file ".TXT", a dictionary without a name.
    if (nome.empty())
        return link::Recusa{link::MotivoRecusa::SemNome, {}, {}, false};
    if (!NomeUtilizavel(nome))
        return link::Recusa{link::MotivoRecusa::NomeInvalido, {}, {}, false};
    GarantePasta(pasta_);
    try {
        destino_ = DestinoParaGravar(pasta_, nome);
    } catch (const ErroDestino& erro) {
        return RecusaDestino(erro);
    }
    arquivo_ = GravacaoAtomica(destino_.Caminho);
    return destino_.Nome;
}

void RecepcaoDic::Grava(std::string_view bytes)
{
    arquivo_.Grava(bytes);
}

std::variant<std::string, link::Recusa> RecepcaoDic::Conclui()
{
    arquivo_.Fixa();
    // What came must read whole as a dictionary, and be in the form a writer gives it, or it would stand
    // in for one the program cannot use, or one that lost bytes on the way: it is kept apart among the
    // copies instead (refused copies never push a version out).
    link::Recusa recusa{link::MotivoRecusa::Ilegivel, {}, {}, destino_.Existe};
    if (std::optional<std::string> problema = ProblemaDeLeitura(arquivo_.Temporario())) {
        recusa.Detalhe = *problema;
    } else if (std::optional<std::string> forma =
                   ProblemaDeForma(LeInteiro(arquivo_.Temporario(), MaiorArquivoDic))) {
        recusa.Motivo = link::MotivoRecusa::ForaDaForma;
        recusa.Detalhe = *forma;
    } else {
        try {
            InstalaDicionario(pasta_, destino_, arquivo_, MotivoCopia::Palm, kvr::Agora());
        } catch (const ErroDestino& erro) {
            Descarta();
            return RecusaDestino(erro);
        }
        return destino_.Nome;
    }
    const std::filesystem::path copia =
        GuardaRecusado(pasta_, destino_.Nome, arquivo_.Temporario(), kvr::Agora());
    std::error_code ec;
    recusa.Guardado = std::filesystem::relative(copia, pasta_.parent_path(), ec).generic_u8string();
    Descarta();
    return recusa;
}

void RecepcaoDic::Descarta()
{
    arquivo_.Descarta();
}

link::ConteudoEnvio ConteudoParaEnvio(const std::filesystem::path& pastaDic, const std::string& nome)
{
    GarantePasta(pastaDic);
    const std::filesystem::path caminho = CaminhoArqDicionario(pastaDic, nome);
    link::ConteudoEnvio conteudo;
    conteudo.Feicoes = NumFeicoesArq(caminho); // a missing file fails here, before any frame
    // A file far larger than any dictionary that took its place is not carried at all.
    LeInteiro(caminho, MaiorArquivoDic);
    LeitorTexto leitor(caminho);
    while (!leitor.Fim())
        conteudo.Linhas.push_back(leitor.LeLinha());
    return conteudo;
}

} // namespace kvr::sessao
