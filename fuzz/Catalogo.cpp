// A folder of fuzzed names and contents: the catalogue fill and the drop-down refill never crash, stay
// within their widths and their 31 entries, list every regular *.TXT file and no folder, and creating
// a dictionary under a listed name never empties a file.
//
// Input: entries separated by a byte 0. Each entry is one kind byte (bit 0: a folder instead of a
// file; bits 1-2: the extension ".TXT", ".txt", ".Txt" or none), the name up to the first LF (at most
// 40 bytes; "/" becomes "_"), then the content.
#include <algorithm>
#include <map>
#include <vector>

#include "ApoioFuzz.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Cp1252.h"
#include "store/Erros.h"

namespace {

using namespace kvr;

constexpr std::size_t MaxEntradas = 40;
constexpr std::size_t MaxNome = 40;

struct Entrada {
    bool pasta;
    std::string nomeArquivo; // bytes as they go to the file system
    std::string conteudo;
};

std::vector<Entrada> Separa(std::string_view bytes)
{
    static const char* const extensoes[] = {".TXT", ".txt", ".Txt", ""};
    std::vector<Entrada> entradas;
    while (!bytes.empty() && entradas.size() < MaxEntradas) {
        const std::size_t fim = std::min(bytes.find('\0'), bytes.size());
        std::string_view parte = bytes.substr(0, fim);
        bytes.remove_prefix(std::min(fim + 1, bytes.size()));
        if (parte.empty())
            continue;
        const auto tipo = static_cast<unsigned char>(parte[0]);
        parte.remove_prefix(1);
        const std::size_t quebra = std::min(parte.find('\n'), parte.size());
        std::string nome(parte.substr(0, std::min(quebra, MaxNome)));
        std::replace(nome.begin(), nome.end(), '/', '_');
        nome += extensoes[(tipo >> 1) & 3];
        if (nome.empty() || nome == "." || nome == "..")
            continue;
        entradas.push_back({(tipo & 1) != 0, std::move(nome), std::string(parte.substr(std::min(quebra + 1, parte.size())))});
    }
    return entradas;
}

bool TerminaEmTxt(const std::string& nome)
{
    if (nome.size() < 4)
        return false;
    std::string fim = nome.substr(nome.size() - 4);
    for (char& c : fim)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return fim == ".TXT";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    namespace fs = std::filesystem;
    static const fs::path pasta = kvr::fuzz::PastaDoProcesso() / "Dic";
    kvr::fuzz::EsvaziaPasta(pasta);

    // What actually landed on disk: regular files by name with their content.
    std::map<std::string, std::string> arquivos;
    for (const Entrada& e : Separa(std::string_view(reinterpret_cast<const char*>(dados), tamanho))) {
        const fs::path caminho = pasta / e.nomeArquivo;
        std::error_code ec;
        if (fs::exists(caminho, ec))
            continue;
        if (e.pasta) {
            fs::create_directory(caminho, ec);
        } else {
            std::FILE* f = std::fopen(caminho.c_str(), "wb");
            if (!f)
                continue; // a name the file system refuses
            std::fwrite(e.conteudo.data(), 1, e.conteudo.size(), f);
            std::fclose(f);
            arquivos[e.nomeArquivo] = e.conteudo;
        }
    }
    const auto dicionarios = std::count_if(arquivos.begin(), arquivos.end(), [](const auto& a) { return TerminaEmTxt(a.first); });

    ArmazemDic armazem(pasta);
    PreparaBufferDic(armazem);
    PreencheRegistroDic(armazem); // regular files only, all readable: nothing here may fail
    KVR_EXIGE(armazem.QtdDic == std::min<std::int32_t>(MaxDic, static_cast<std::int32_t>(dicionarios)));
    for (int i = 0; i < MaxDic; ++i) {
        const RegistroDic& e = armazem.BufferDic[i];
        KVR_EXIGE(e.Nome.size() <= LarguraNomeDic && e.Data.size() <= LarguraData && e.Hora.size() <= LarguraHora);
        KVR_EXIGE(e.Tamanho.size() <= LarguraTamanho && e.NumFeicoes.size() <= LarguraNumFeicoes);
        KVR_EXIGE(e.EmUso() == (i < armazem.QtdDic));
    }

    const std::vector<ItemVista> itens = AtualizaListDic(armazem);
    KVR_EXIGE(armazem.QtdDic == static_cast<std::int32_t>(itens.size()));
    for (const ItemVista& item : itens) {
        KVR_EXIGE(item.Indice >= 0 && item.Indice < MaxDic);
        KVR_EXIGE(armazem.BufferDic[item.Indice].Nome == item.Texto);
        KVR_EXIGE(item.Texto.empty() || item.Texto[0] != '*');

        // A listed name whose file name survives the trip through Windows-1252 and the 16-byte field
        // opens as that file.
        const std::string utf8 = Cp1252ParaUtf8(item.Texto);
        const bool voltaInteiro = std::any_of(arquivos.begin(), arquivos.end(), [&](const auto& a) {
            return TerminaEmTxt(a.first) && a.first.size() == utf8.size() + 4 && a.first.compare(0, utf8.size(), utf8) == 0;
        });
        ArmazemDic leitura(pasta);
        PreparaBufferFei(leitura);
        try {
            LerRegistroLinha(leitura, item.Texto);
        } catch (const ErroConversao&) {
        } catch (const ErroES&) {
            KVR_EXIGE(!voltaInteiro);
        }

        // Creating a dictionary under a listed name refuses or makes a new empty file; it never
        // empties one.
        try {
            CriaArqDicionario(pasta, item.Texto);
        } catch (const ErroES&) {
        }
    }
    for (const auto& [nome, conteudo] : arquivos)
        KVR_EXIGE(kvr::fuzz::LeArquivo(pasta / nome) == conteudo);
    return 0;
}
