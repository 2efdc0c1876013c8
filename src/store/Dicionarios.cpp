#include "store/Dicionarios.h"

#include <system_error>

#include "store/AcessoArquivo.h"
#include "store/Anteriores.h"
#include "store/Catalogo.h"
#include "store/Cp1252.h"
#include "store/Registros.h"

namespace kvr {

namespace fs = std::filesystem;

namespace {
// What stands at `caminho` when it is not a dictionary (Windows-1252), or nothing: only a regular file of
// a dictionary's size is ever replaced; a missing one is simply created.
std::optional<std::string> ProblemaDoDestino(const fs::path& caminho)
{
    std::error_code ec;
    const fs::file_status estado = fs::status(caminho, ec);
    const std::string arquivo = Utf8ParaCp1252(caminho.filename().u8string());
    if (!fs::exists(estado)) {
        // A dangling link is left as it is.
        if (fs::is_symlink(caminho, ec))
            return arquivo + " \xE9 um atalho para um arquivo que n\xE3o existe";
        return std::nullopt;
    }
    if (fs::is_directory(estado))
        return arquivo + " \xE9 uma pasta";
    if (!fs::is_regular_file(estado))
        return arquivo + " \xE9 um FIFO, um dispositivo ou um soquete";
    const std::uintmax_t tamanho = fs::file_size(caminho, ec);
    if (!ec && tamanho > MaiorArquivoDic)
        return arquivo + " \xE9 um arquivo de " + std::to_string(tamanho) + " bytes";
    return std::nullopt;
}

// Whether two files hold the same bytes; false when either cannot be read.
bool MesmoConteudo(const fs::path& a, const fs::path& b)
{
    std::error_code ec1, ec2;
    if (fs::file_size(a, ec1) != fs::file_size(b, ec2) || ec1 || ec2)
        return false;
    try {
        return LeInteiro(a, MaiorArquivoDic) == LeInteiro(b, MaiorArquivoDic);
    } catch (const ErroStore&) {
        return false;
    }
}
} // namespace

ErroDestino::ErroDestino(Motivo motivo, const std::string& problema)
    : ErroStore(motivo == Limite ? std::string("J\xE1 existem 31 dicion\xE1rios cadastrados")
                                 : "na pasta Dic " + problema + ", n\xE3o um dicion\xE1rio"),
      motivo_(motivo), problema_(problema)
{
}

bool SemLugarParaNovo(const fs::path& pasta)
{
    return ContaArqDicionarios(pasta) >= MaxDic;
}

DestinoDicionario DestinoParaGravar(const fs::path& pasta, const std::string& nome)
{
    // The same name in other letters is the same dictionary, as on a file system that ignores case.
    const std::optional<ArquivoExistente> existente = LocalizaArqDicionarioSemCaixa(pasta, nome);
    DestinoDicionario destino{existente ? existente->Caminho : CaminhoArqDicionario(pasta, nome),
                              existente ? existente->Nome : nome, false};
    if (const std::optional<std::string> problema = ProblemaDoDestino(destino.Caminho))
        throw ErroDestino(ErroDestino::NaoDicionario, *problema);
    // Nor a twin, in other letters, of something of that name that is no dictionary.
    if (!existente) {
        std::error_code ec;
        const std::string procurado = nome + ".TXT";
        for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec))
            if (IguaisSemCaixa(NomeCp1252(it->path().filename().u8string()).value_or(std::string()), procurado))
                if (const std::optional<std::string> problema = ProblemaDoDestino(it->path()))
                    throw ErroDestino(ErroDestino::NaoDicionario, *problema);
    }
    std::error_code ec;
    destino.Existe = fs::exists(destino.Caminho, ec);
    if (!destino.Existe && SemLugarParaNovo(pasta))
        throw ErroDestino(ErroDestino::Limite, {});
    return destino;
}

void InstalaDicionario(const fs::path& pasta, const DestinoDicionario& destino, GravacaoAtomica& gravacao,
                       MotivoCopia motivo, std::chrono::system_clock::time_point agora)
{
    // The folder may have changed since the destination was found: something else may have taken its
    // name, a dictionary made meanwhile may have made this one the 32nd.
    if (const std::optional<std::string> problema = ProblemaDoDestino(destino.Caminho))
        throw ErroDestino(ErroDestino::NaoDicionario, *problema);
    std::error_code ec;
    const bool existe = fs::exists(destino.Caminho, ec);
    if (!existe && SemLugarParaNovo(pasta))
        throw ErroDestino(ErroDestino::Limite, {});
    std::optional<fs::path> copia;
    if (existe && !MesmoConteudo(destino.Caminho, gravacao.Temporario()))
        copia = GuardaAnterior(pasta, destino.Nome, destino.Caminho, motivo, agora);
    gravacao.Instala();
    if (copia)
        PodaAnteriores(pasta, destino.Nome, *copia);
}

void RestauraCopia(const fs::path& pasta, const std::string& nome, const fs::path& copia,
                   std::chrono::system_clock::time_point agora)
{
    const std::string conteudo = LeInteiro(copia, MaiorArquivoDic);
    const DestinoDicionario destino = DestinoParaGravar(pasta, nome);
    GravacaoAtomica gravacao(destino.Caminho);
    gravacao.Grava(conteudo);
    gravacao.Fixa();
    // What goes back into Dic must be a whole dictionary (a copy of a damaged download is kept to be
    // looked at, not to be edited or sent); checked in the file that would be installed.
    if (const std::optional<std::string> problema = ProblemaDeLeitura(gravacao.Temporario()))
        throw ErroStore("A c\xF3pia " + Utf8ParaCp1252(copia.filename().u8string())
                        + " n\xE3o \xE9 um dicion\xE1rio inteiro (" + *problema + ") e n\xE3o foi restaurada.");
    InstalaDicionario(pasta, destino, gravacao, MotivoCopia::Restauracao, agora);
}

void ExcluiDicionario(const fs::path& pasta, const std::string& nome, std::chrono::system_clock::time_point agora)
{
    const fs::path arquivo = CaminhoArqDicionario(pasta, nome);
    const std::optional<fs::path> copia = GuardaAnterior(pasta, nome, arquivo, MotivoCopia::Excluido, agora);
    RemoveArquivo(arquivo); // a link goes, not the file it points to (that one is copied above)
    if (copia)
        PodaAnteriores(pasta, nome, *copia);
}

} // namespace kvr
