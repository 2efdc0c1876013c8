#include "store/NovoDicionario.h"

#include <system_error>

#include "store/AcessoArquivo.h"
#include "store/ArquivoDic.h"
#include "store/Dicionarios.h"
#include "store/Erros.h"
#include "store/GravacaoAtomica.h"

namespace kvr {

namespace fs = std::filesystem;

void CriaDicionarioCom(const fs::path& pasta, const std::string& nome, std::string_view conteudo)
{
    GarantePasta(pasta);
    if (ExisteArqDicionario(pasta, nome))
        throw ErroES::DeCodigo(80);
    if (SemLugarParaNovo(pasta))
        throw ErroDestino(ErroDestino::Limite, {});
    const fs::path caminho = CaminhoArqDicionario(pasta, nome);
    GravacaoAtomica gravacao(caminho);
    gravacao.Grava(conteudo);
    gravacao.Fixa();
    // The name is taken as a new dictionary takes it, which never empties a file that appeared
    // meanwhile; the whole content then replaces that empty file in one step.
    CriaArqDicionario(pasta, nome);
    try {
        gravacao.Instala();
    } catch (...) {
        try {
            RemoveArquivo(caminho);
        } catch (const ErroES&) {
            // Only an empty dictionary is left, which loses nothing.
        }
        throw;
    }
}

} // namespace kvr
