#include "store/Anteriores.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <system_error>
#include <tuple>

#include "store/AcessoArquivo.h"
#include "store/Cp1252.h"
#include "store/Erros.h"
#include "store/GravacaoAtomica.h"
#include "store/HoraLocal.h"
#include "store/Registros.h"

namespace kvr {

namespace fs = std::filesystem;

namespace {
struct Palavra {
    MotivoCopia motivo;
    const char* texto;
};
constexpr Palavra Palavras[] = {{MotivoCopia::Palm, "palm"},
                                {MotivoCopia::Excluido, "excluido"},
                                {MotivoCopia::Restauracao, "restaurado"},
                                {MotivoCopia::OutroPrograma, "outro_programa"},
                                {MotivoCopia::Recusado, "recusado"}};

const char* PalavraDoMotivo(MotivoCopia motivo)
{
    for (const Palavra& p : Palavras)
        if (p.motivo == motivo)
            return p.texto;
    return "copia";
}

std::string Carimbo(std::chrono::system_clock::time_point agora)
{
    const std::tm tm = HoraLocal(std::chrono::system_clock::to_time_t(agora));
    char texto[32];
    return std::string(texto, std::strftime(texto, sizeof texto, "%Y%m%d-%H%M%S", &tm));
}

bool Digitos(std::string_view texto, std::size_t minimo, std::size_t maximo)
{
    return texto.size() >= minimo && texto.size() <= maximo
           && std::all_of(texto.begin(), texto.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A kept copy as its name tells it.
struct Copia {
    fs::path caminho;
    std::string nome;    // the dictionary's (Windows-1252)
    std::string carimbo; // AAAAMMDD-HHMMSS
    std::int64_t ordem;  // its place in the order of creation; 0 for a copy from before it was kept
    int sufixo;          // such an older copy's "-2", "-3" within one second; 1 without one
    MotivoCopia motivo;
    bool recusada;
};

bool MaisAntiga(const Copia& a, const Copia& b)
{
    return std::tie(a.ordem, a.carimbo, a.sufixo) < std::tie(b.ordem, b.carimbo, b.sufixo);
}

// Reads a copy's file name from its end, so that any dictionary name (one with "-" too) comes out whole:
// NOME-AAAAMMDD-HHMMSS-N-motivo.TXT, or the older NOME-AAAAMMDD-HHMMSS.TXT and NOME-AAAAMMDD-HHMMSS-N.TXT.
// A name with a character that has no Windows-1252 form is no dictionary's: it is passed over, never
// taken for the name it would read as.
std::optional<Copia> LeCopia(const fs::path& caminho, bool recusada)
{
    const std::string arquivo = caminho.filename().u8string();
    if (arquivo.size() < 4 || arquivo.compare(arquivo.size() - 4, 4, ".TXT") != 0)
        return std::nullopt;
    std::vector<std::string_view> partes;
    const std::string_view base = std::string_view(arquivo).substr(0, arquivo.size() - 4);
    for (std::size_t fim = base.size(); partes.size() < 5 && fim > 0;) {
        const std::size_t traco = base.rfind('-', fim - 1);
        if (traco == std::string_view::npos)
            break;
        partes.push_back(base.substr(traco + 1, fim - traco - 1));
        fim = traco;
    }
    // partes: the last fields, from the end; what is left before them is the dictionary's name.
    auto nomeAntes = [&](std::size_t campos) {
        std::size_t tamanho = base.size();
        for (std::size_t i = 0; i < campos; ++i)
            tamanho -= partes[i].size() + 1;
        return std::string(base.substr(0, tamanho));
    };
    Copia copia{caminho, {}, {}, 0, 1, MotivoCopia::Desconhecido, recusada};
    std::string nomeUtf8;
    const auto motivo = partes.empty() ? std::end(Palavras)
                                       : std::find_if(std::begin(Palavras), std::end(Palavras),
                                                      [&](const Palavra& p) { return partes[0] == p.texto; });
    if (motivo != std::end(Palavras) && partes.size() >= 4 && Digitos(partes[1], 1, 18) && Digitos(partes[2], 6, 6)
        && Digitos(partes[3], 8, 8)) {
        copia.motivo = motivo->motivo;
        copia.ordem = std::stoll(std::string(partes[1]));
        copia.carimbo = std::string(partes[3]) + "-" + std::string(partes[2]);
        nomeUtf8 = nomeAntes(4);
    } else if (partes.size() >= 3 && Digitos(partes[0], 1, 6) && Digitos(partes[1], 6, 6) && Digitos(partes[2], 8, 8)) {
        copia.sufixo = std::stoi(std::string(partes[0]));
        copia.carimbo = std::string(partes[2]) + "-" + std::string(partes[1]);
        nomeUtf8 = nomeAntes(3);
    } else if (partes.size() >= 2 && Digitos(partes[0], 6, 6) && Digitos(partes[1], 8, 8)) {
        copia.carimbo = std::string(partes[1]) + "-" + std::string(partes[0]);
        nomeUtf8 = nomeAntes(2);
    } else {
        return std::nullopt;
    }
    if (nomeUtf8.empty() || !ForaDoCp1252(nomeUtf8).empty())
        return std::nullopt;
    copia.nome = Utf8ParaCp1252(nomeUtf8);
    return copia;
}

void ListaPasta(const fs::path& pasta, bool recusadas, std::vector<Copia>& copias)
{
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ecTipo;
        if (!it->is_regular_file(ecTipo))
            continue;
        if (std::optional<Copia> copia = LeCopia(it->path(), recusadas))
            copias.push_back(std::move(*copia));
    }
}

// Every copy of every name, versions and refused downloads.
std::vector<Copia> TodasAsCopias(const fs::path& pastaDic)
{
    std::vector<Copia> copias;
    ListaPasta(PastaAnteriores(pastaDic), false, copias);
    ListaPasta(PastaRecusados(pastaDic), true, copias);
    return copias;
}

// The copies of `nome` among `todas` of one kind, oldest first.
std::vector<Copia> DoNome(const std::vector<Copia>& todas, const std::string& nome, bool recusadas)
{
    std::vector<Copia> copias;
    for (const Copia& copia : todas)
        if (copia.nome == nome && copia.recusada == recusadas)
            copias.push_back(copia);
    std::sort(copias.begin(), copias.end(), MaisAntiga);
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

// Writes `conteudo` as the newest copy of `nome` in `pasta`, one after every copy there is.
fs::path GravaCopia(const fs::path& pasta, const std::vector<Copia>& todas, const std::string& nome,
                    const std::string& conteudo, MotivoCopia motivo, std::chrono::system_clock::time_point agora)
{
    CriaPasta(pasta); // a read-only folder, or a file in its place, says so here, not as a missing file later
    std::int64_t ordem = 0;
    for (const Copia& copia : todas)
        ordem = std::max(ordem, copia.ordem);
    const std::string inicio = Cp1252ParaUtf8(nome) + "-" + Carimbo(agora) + "-";
    fs::path caminho;
    std::error_code ec;
    do
        caminho = pasta / fs::u8path(inicio + std::to_string(++ordem) + "-" + PalavraDoMotivo(motivo) + ".TXT");
    while (fs::exists(fs::symlink_status(caminho, ec)));
    GravacaoAtomica gravacao(caminho);
    gravacao.Grava(conteudo);
    gravacao.Conclui();
    return caminho;
}

// Drops the oldest of `copias` (oldest first) beyond `maximo`, never `poupada`.
void Poda(const std::vector<Copia>& copias, int maximo, const fs::path& poupada)
{
    std::size_t sobram = copias.size();
    for (const Copia& copia : copias) {
        if (sobram <= static_cast<std::size_t>(maximo))
            break;
        if (!poupada.empty() && copia.caminho == poupada)
            continue;
        try {
            RemoveArquivo(copia.caminho);
            --sobram;
        } catch (const ErroES&) {
            --sobram; // stays as an extra copy; the next prune tries again
        }
    }
}
} // namespace

fs::path PastaAnteriores(const fs::path& pastaDic)
{
    return pastaDic / NomePastaAnteriores;
}

fs::path PastaRecusados(const fs::path& pastaDic)
{
    return PastaAnteriores(pastaDic) / NomePastaRecusados;
}

std::optional<fs::path> GuardaAnterior(const fs::path& pastaDic, const std::string& nome, const fs::path& arquivo,
                                       MotivoCopia motivo, std::chrono::system_clock::time_point agora)
{
    return GuardaConteudoAnterior(pastaDic, nome, LeInteiro(arquivo, MaiorArquivoDic), motivo, agora);
}

std::optional<fs::path> GuardaConteudoAnterior(const fs::path& pastaDic, const std::string& nome,
                                               const std::string& conteudo, MotivoCopia motivo,
                                               std::chrono::system_clock::time_point agora)
{
    // An empty file holds nothing to lose (Novo makes one); a copy of it would push a real one out.
    if (conteudo.empty())
        return std::nullopt;
    const std::vector<Copia> todas = TodasAsCopias(pastaDic);
    const std::vector<Copia> versoes = DoNome(todas, nome, false);
    // Failed operations that keep the same file again must not push the older versions out.
    if (!versoes.empty() && Igual(versoes.back().caminho, conteudo))
        return std::nullopt;
    return GravaCopia(PastaAnteriores(pastaDic), todas, nome, conteudo, motivo, agora);
}

void PodaAnteriores(const fs::path& pastaDic, const std::string& nome, const fs::path& poupada)
{
    Poda(DoNome(TodasAsCopias(pastaDic), nome, false), MaxAnterioresPorNome, poupada);
}

fs::path GuardaRecusado(const fs::path& pastaDic, const std::string& nome, const fs::path& arquivo,
                        std::chrono::system_clock::time_point agora)
{
    const std::string conteudo = LeInteiro(arquivo, MaiorArquivoDic);
    const std::vector<Copia> todas = TodasAsCopias(pastaDic);
    const std::vector<Copia> recusadas = DoNome(todas, nome, true);
    if (!recusadas.empty() && Igual(recusadas.back().caminho, conteudo))
        return recusadas.back().caminho;
    const fs::path caminho = GravaCopia(PastaRecusados(pastaDic), todas, nome, conteudo, MotivoCopia::Recusado, agora);
    Poda(DoNome(TodasAsCopias(pastaDic), nome, true), MaxRecusadosPorNome, caminho);
    return caminho;
}

std::vector<fs::path> Anteriores(const fs::path& pastaDic, const std::string& nome)
{
    std::vector<fs::path> caminhos;
    for (const Copia& copia : DoNome(TodasAsCopias(pastaDic), nome, false))
        caminhos.push_back(copia.caminho);
    return caminhos;
}

std::vector<CopiaGuardada> CopiasGuardadas(const fs::path& pastaDic, const std::string& nome)
{
    std::vector<Copia> copias;
    for (Copia& copia : TodasAsCopias(pastaDic))
        if (copia.nome == nome)
            copias.push_back(std::move(copia));
    std::sort(copias.begin(), copias.end(), MaisAntiga);
    std::vector<CopiaGuardada> guardadas;
    for (auto copia = copias.rbegin(); copia != copias.rend(); ++copia) {
        const std::string& c = copia->carimbo; // AAAAMMDD-HHMMSS
        guardadas.push_back({copia->caminho, c.substr(6, 2) + "/" + c.substr(4, 2) + "/" + c.substr(0, 4),
                             c.substr(9, 2) + ":" + c.substr(11, 2) + ":" + c.substr(13, 2), copia->motivo,
                             copia->recusada});
    }
    return guardadas;
}

std::vector<NomeComCopias> NomesComCopias(const fs::path& pastaDic)
{
    std::map<std::string, std::int64_t> ultimas;
    for (const Copia& copia : TodasAsCopias(pastaDic)) {
        std::int64_t& ultima = ultimas[copia.nome];
        ultima = std::max(ultima, copia.ordem);
    }
    std::vector<NomeComCopias> nomes;
    for (const auto& [nome, ultima] : ultimas)
        nomes.push_back({nome, ultima});
    return nomes;
}

} // namespace kvr
