#include "store/Anteriores.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <system_error>
#include <tuple>

#include "store/AcessoArquivo.h"
#include "store/ArquivoDic.h"
#include "store/Cp1252.h"
#include "store/Erros.h"
#include "store/GravacaoAtomica.h"
#include "store/HoraLocal.h"
#include "store/Registros.h"

namespace kvr {

namespace fs = std::filesystem;

namespace {
std::string Carimbo(std::chrono::system_clock::time_point agora)
{
    const std::tm tm = HoraLocal(std::chrono::system_clock::to_time_t(agora));
    char texto[32];
    return std::string(texto, std::strftime(texto, sizeof texto, "%Y%m%d-%H%M%S", &tm));
}

bool Digitos(std::string_view texto)
{
    return !texto.empty()
           && std::all_of(texto.begin(), texto.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A copy of `nome`: NOME-AAAAMMDD-HHMMSS.TXT or NOME-AAAAMMDD-HHMMSS-N.TXT. Its order: time, then N.
struct Copia {
    fs::path caminho;
    std::string carimbo;
    int sequencia;
};

bool LeCopia(const fs::path& caminho, const std::string& prefixo, Copia& copia)
{
    const std::string arquivo = caminho.filename().u8string();
    if (arquivo.size() < prefixo.size() + 19 || arquivo.compare(0, prefixo.size(), prefixo) != 0
        || arquivo.compare(arquivo.size() - 4, 4, ".TXT") != 0)
        return false;
    const std::string_view resto = std::string_view(arquivo).substr(prefixo.size(), arquivo.size() - prefixo.size() - 4);
    if (resto.size() < 15 || !Digitos(resto.substr(0, 8)) || resto[8] != '-' || !Digitos(resto.substr(9, 6)))
        return false;
    int sequencia = 1;
    if (resto.size() > 15) {
        if (resto[15] != '-' || !Digitos(resto.substr(16)) || resto.size() > 22)
            return false;
        sequencia = std::stoi(std::string(resto.substr(16)));
    }
    copia = {caminho, std::string(resto.substr(0, 15)), sequencia};
    return true;
}

std::vector<Copia> Copias(const fs::path& pastaDic, const std::string& nome)
{
    const std::string prefixo = Cp1252ParaUtf8(nome) + "-";
    std::vector<Copia> copias;
    std::error_code ec;
    for (fs::directory_iterator it(PastaAnteriores(pastaDic), ec), fim; !ec && it != fim; it.increment(ec)) {
        Copia copia;
        std::error_code ecTipo;
        if (it->is_regular_file(ecTipo) && LeCopia(it->path(), prefixo, copia))
            copias.push_back(copia);
    }
    std::sort(copias.begin(), copias.end(), [](const Copia& a, const Copia& b) {
        return std::tie(a.carimbo, a.sequencia) < std::tie(b.carimbo, b.sequencia);
    });
    return copias;
}

// Whether the file at `caminho` holds exactly `conteudo`; false when it cannot be read.
bool Igual(const fs::path& caminho, const std::string& conteudo)
{
    std::error_code ec;
    if (fs::file_size(caminho, ec) != conteudo.size() || ec)
        return false;
    try {
        return LeInteiro(caminho, MaiorArquivoDic) == conteudo;
    } catch (const ErroStore&) {
        return false;
    }
}
} // namespace

fs::path PastaAnteriores(const fs::path& pastaDic)
{
    return pastaDic / NomePastaAnteriores;
}

fs::path GuardaAnterior(const fs::path& pastaDic, const std::string& nome, const fs::path& arquivo,
                        std::chrono::system_clock::time_point agora)
{
    const std::string conteudo = LeInteiro(arquivo, MaiorArquivoDic);
    const std::vector<Copia> copias = Copias(pastaDic, nome);
    // Failed operations that keep the same file again must not push the older versions out.
    if (!copias.empty() && Igual(copias.back().caminho, conteudo))
        return copias.back().caminho;

    const fs::path pasta = PastaAnteriores(pastaDic);
    CriaPasta(pasta); // a read-only folder says so here, not as a missing file later
    const std::string base = Cp1252ParaUtf8(nome) + "-" + Carimbo(agora);
    fs::path copia = pasta / fs::u8path(base + ".TXT");
    std::error_code ec;
    for (int n = 2; fs::exists(copia, ec); ++n)
        copia = pasta / fs::u8path(base + "-" + std::to_string(n) + ".TXT");

    GravacaoAtomica gravacao(copia);
    gravacao.Grava(conteudo);
    gravacao.Conclui();
    return copia;
}

void PodaAnteriores(const fs::path& pastaDic, const std::string& nome)
{
    const std::vector<Copia> copias = Copias(pastaDic, nome);
    for (std::size_t i = 0; i + MaxAnterioresPorNome < copias.size(); ++i) {
        try {
            RemoveArquivo(copias[i].caminho);
        } catch (const ErroES&) {
        }
    }
}

std::vector<CopiaGuardada> CopiasGuardadas(const fs::path& pastaDic, const std::string& nome)
{
    std::vector<CopiaGuardada> guardadas;
    const std::vector<Copia> copias = Copias(pastaDic, nome);
    for (auto copia = copias.rbegin(); copia != copias.rend(); ++copia) {
        const std::string& c = copia->carimbo; // AAAAMMDD-HHMMSS
        guardadas.push_back({copia->caminho, c.substr(6, 2) + "/" + c.substr(4, 2) + "/" + c.substr(0, 4),
                             c.substr(9, 2) + ":" + c.substr(11, 2) + ":" + c.substr(13, 2)});
    }
    return guardadas;
}

std::vector<fs::path> Anteriores(const fs::path& pastaDic, const std::string& nome)
{
    std::vector<fs::path> caminhos;
    for (const Copia& copia : Copias(pastaDic, nome))
        caminhos.push_back(copia.caminho);
    return caminhos;
}

} // namespace kvr
