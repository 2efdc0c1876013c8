#include "store/ExportacaoDic.h"

#include <system_error>

#include "store/ArquivoDic.h"
#include "store/Cp1252.h"
#include "store/GravacaoAtomica.h"
#include "store/RegrasTexto.h"

namespace kvr {

namespace fs = std::filesystem;

namespace {
// A cell as a spreadsheet reads it back: quoted when it holds the separator, a quote or a line end.
// A name the handheld sent may begin like a formula (=, +, -, @); a spreadsheet would run it, so it
// gets the apostrophe that makes a cell text.
std::string Celula(const std::string& utf8)
{
    std::string texto = utf8;
    if (!texto.empty() && std::string_view("=+-@\t\r").find(texto[0]) != std::string_view::npos)
        texto.insert(0, 1, '\'');
    if (texto.find_first_of(";\"\r\n") == std::string::npos)
        return texto;
    std::string citado = "\"";
    for (const char c : texto)
        citado += c == '"' ? std::string("\"\"") : std::string(1, c);
    return citado + "\"";
}
} // namespace

std::optional<FormatoExportacao> FormatoDeExportacao(const fs::path& arquivo)
{
    const std::string extensao = arquivo.extension().u8string();
    if (IguaisSemCaixa(extensao, ".CSV"))
        return FormatoExportacao::Planilha;
    if (IguaisSemCaixa(extensao, ".TXT"))
        return FormatoExportacao::Dicionario;
    return std::nullopt;
}

std::string PlanilhaDeFeicoes(const std::vector<RegistroFei>& feicoes)
{
    std::string planilha = "\xEF\xBB\xBFTipo;Nome;Tempo\r\n";
    for (const RegistroFei& feicao : feicoes) {
        const char* tipo = TextoTipo(feicao.Tipo);
        planilha += std::string(tipo ? tipo : "") + ";" + Celula(Cp1252ParaUtf8(feicao.Nome)) + ";"
                    + SegundosParaHora(feicao.Tempo) + "\r\n";
    }
    return planilha;
}

void GravaExportacao(const fs::path& destino, std::string_view conteudo)
{
    GravacaoAtomica gravacao(destino);
    gravacao.Grava(conteudo);
    gravacao.Conclui();
}

bool DentroDaPasta(const fs::path& caminho, const fs::path& pasta)
{
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(pasta, ec);
    if (ec)
        return false;
    // The file need not exist yet; its folder does.
    for (fs::path p = fs::weakly_canonical(caminho, ec); !ec && !p.empty(); p = p.parent_path()) {
        std::error_code ecIgual;
        if (p == base || fs::equivalent(p, base, ecIgual))
            return true;
        if (p == p.parent_path())
            break;
    }
    return false;
}

} // namespace kvr
