#include "store/Catalogo.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <system_error>

#include "store/AcessoArquivo.h"
#include "store/ArquivoDic.h"
#include "store/Cp1252.h"
#include "store/Erros.h"
#include "store/HoraLocal.h"
#include "store/RegrasTexto.h"

namespace kvr {

namespace fs = std::filesystem;

namespace {
bool TerminaEmTxt(const std::string& nome)
{
    if (nome.size() < 4)
        return false;
    std::string fim = nome.substr(nome.size() - 4);
    std::transform(fim.begin(), fim.end(), fim.begin(), [](unsigned char c) { return std::toupper(c); });
    return fim == ".TXT";
}

std::tm HoraLocalDoArquivo(fs::file_time_type instante)
{
    // C++17 has no clock_cast: carry the file time over to the system clock by the clocks' offset now.
    // The two readings of "now" differ by a moment, which would put a whole-second file time one second
    // (and at midnight one day) early; the clocks' epochs differ by whole seconds, so round that away.
    const auto desvio = std::chrono::round<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()
        - std::chrono::duration_cast<std::chrono::system_clock::duration>(fs::file_time_type::clock::now().time_since_epoch()));
    const auto sistema = std::chrono::floor<std::chrono::seconds>(
        std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(instante.time_since_epoch()))
        + desvio);
    return HoraLocal(std::chrono::system_clock::to_time_t(sistema));
}

std::string Data(const std::tm& tm)
{
    char texto[32];
    return std::string(texto, std::strftime(texto, sizeof texto, "%d/%m/%Y", &tm));
}

std::string Hora(const std::tm& tm)
{
    char texto[32];
    return std::string(texto, std::strftime(texto, sizeof texto, "%H:%M:%S", &tm));
}

struct ArquivoListado {
    std::string chave; // name without letter case, for the order
    std::string nome;  // Windows-1252
    fs::path caminho;
    std::vector<char32_t> foraDoCp1252; // characters of its name that have no Windows-1252 form
};

// The folder's regular *.TXT files (any letter case), in name order.
std::vector<ArquivoListado> ListaArquivosDic(const fs::path& pasta)
{
    std::vector<ArquivoListado> arquivos;
    PontoDeFalha(OperacaoArquivo::Listar, pasta);
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ecTipo;
        const std::string nome = it->path().filename().u8string();
        // Regular files only: a folder named X.TXT is no dictionary.
        if (!TerminaEmTxt(nome) || !it->is_regular_file(ecTipo))
            continue;
        std::string chave = nome;
        std::transform(chave.begin(), chave.end(), chave.begin(), [](unsigned char c) { return std::toupper(c); });
        arquivos.push_back({std::move(chave), Utf8ParaCp1252(nome), it->path(), ForaDoCp1252(nome)});
    }
    // The file system's own order is arbitrary on Linux; name order is stable and is what users see elsewhere.
    std::sort(arquivos.begin(), arquivos.end(), [](const ArquivoListado& a, const ArquivoListado& b) {
        return a.chave != b.chave ? a.chave < b.chave : a.nome < b.nome;
    });
    return arquivos;
}
} // namespace

void PreparaBufferDic(ArmazemDic& armazem)
{
    armazem.BufferDic.fill(RegistroDic{});
}

void PreparaBufferFei(ArmazemDic& armazem)
{
    armazem.BufferFei.fill(RegistroFei{});
    // A reset table holds no file.
    armazem.TabelaFeiCompleta = false;
    armazem.MotivoIncompleta.clear();
    armazem.OrigemFei.reset();
}

int ContaArqDicionarios(const fs::path& pasta)
{
    return static_cast<int>(ListaArquivosDic(pasta).size());
}

void PreencheRegistroDic(ArmazemDic& armazem)
{
    armazem.QtdDic = 0;
    for (const ArquivoListado& arquivo : ListaArquivosDic(armazem.Pasta)) {
        if (armazem.QtdDic >= MaxDic)
            break;
        RegistroDic& entrada = armazem.BufferDic[armazem.QtdDic];
        std::error_code ecData;
        const auto instante = fs::last_write_time(arquivo.caminho, ecData);
        const std::tm tm = HoraLocalDoArquivo(ecData ? fs::file_time_type{} : instante);
        DefineCampo(entrada.Data, Data(tm), LarguraData);
        DefineCampo(entrada.Hora, Hora(tm), LarguraHora);
        DefineCampo(entrada.Nome, arquivo.nome.substr(0, arquivo.nome.size() - 4), LarguraNomeDic);
        entrada.Problema.clear();
        entrada.Arquivo = arquivo.nome;
        entrada.GrandeDemais = false;
        // One file that cannot be read hides no other: it is listed with what is wrong with it.
        try {
            const std::int32_t tamanho = TamanhoArq(arquivo.caminho);
            DefineCampo(entrada.Tamanho, std::to_string(tamanho), LarguraTamanho);
            if (static_cast<std::uintmax_t>(tamanho) > MaiorArquivoDic) {
                entrada.Problema = "arquivo de " + std::to_string(tamanho) + " bytes, grande demais para um dicion\xE1rio";
                entrada.GrandeDemais = true;
                DefineCampo(entrada.NumFeicoes, "0", LarguraNumFeicoes);
            } else {
                DefineCampo(entrada.NumFeicoes, std::to_string(NumFeicoesArq(arquivo.caminho)), LarguraNumFeicoes);
            }
        } catch (const ErroStore& erro) {
            entrada.Problema = erro.what();
            DefineCampo(entrada.NumFeicoes, "0", LarguraNumFeicoes);
        }
        // A name cut to the field's width names no file: it could never be opened.
        if (entrada.Legivel() && arquivo.nome.size() - 4 > LarguraNomeDic)
            entrada.Problema = "nome com mais de 16 caracteres";
        // Nor does a name the program cannot write: ŁĄKA and ŁĘKA would both be "??KA", and each command
        // on one would act on the other. Listed, with the characters that tell them apart, never opened.
        if (!arquivo.foraDoCp1252.empty())
            entrada.Problema = "o nome do arquivo tem letras que o programa n\xE3o representa ("
                               + CodigosUnicode(arquivo.foraDoCp1252)
                               + ", fora do Windows-1252); renomeie o arquivo para us\xE1-lo";
        ++armazem.QtdDic;
    }
}

std::uint8_t LocalizarNoBufferDic(const ArmazemDic& armazem, const std::string& nome)
{
    for (int i = 0; i < MaxDic && armazem.BufferDic[i].EmUso(); ++i)
        if (armazem.BufferDic[i].Nome == nome)
            return static_cast<std::uint8_t>(i);
    return NaoEncontrado;
}

std::uint8_t LocalizarNoBufferFei(const ArmazemDic& armazem, const std::string& nome)
{
    for (int i = 0; i < MaxFei && armazem.BufferFei[i].Tipo != TipoNenhum; ++i)
        if (armazem.BufferFei[i].Nome == nome)
            return static_cast<std::uint8_t>(i);
    return NaoEncontrado;
}

int PrimeiroLivreFei(const ArmazemDic& armazem)
{
    int i = 0;
    while (i < MaxFei && armazem.BufferFei[i].Tipo != TipoNenhum)
        ++i;
    return i;
}

std::vector<ItemVista> AtualizaListDic(ArmazemDic& armazem)
{
    std::vector<ItemVista> itens;
    for (int i = 0; i < MaxDic; ++i) {
        const RegistroDic& entrada = armazem.BufferDic[i];
        if (!entrada.EmUso())
            break;
        if (!entrada.Nome.empty() && entrada.Nome[0] == '*')
            continue;
        itens.push_back({entrada.Nome, i});
    }
    armazem.QtdDic = static_cast<std::int32_t>(itens.size());
    return itens;
}

std::string TextoLinhaFeicao(const RegistroFei& registro)
{
    std::string texto = PrefixoTipo(registro.Tipo);
    texto += registro.Nome;
    texto += ' ';
    if (registro.Tempo != 0)
        texto += SegundosParaHora(registro.Tempo);
    texto += ' ';
    return texto;
}

std::string TextoTotal(std::int32_t quantidade)
{
    return "Total de fei\xE7\xF5" "es...: " + std::to_string(quantidade);
}

VistaFeicoes AtualizaList(ArmazemDic& armazem)
{
    VistaFeicoes vista;
    armazem.QtdFei = 0;
    for (int i = 0; i < MaxFei; ++i) {
        const RegistroFei& registro = armazem.BufferFei[i];
        if (registro.Tipo == TipoNenhum)
            break;
        if (registro.Oculto())
            continue;
        vista.Linhas.push_back({TextoLinhaFeicao(registro), i});
        ++armazem.QtdFei;
    }
    vista.Total = TextoTotal(armazem.QtdFei);
    return vista;
}

} // namespace kvr
