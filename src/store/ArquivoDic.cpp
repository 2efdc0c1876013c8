#include "store/ArquivoDic.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

#include "store/Cp1252.h"
#include "store/Erros.h"
#include "store/LeitorTexto.h"
#include "store/RegrasTexto.h"

namespace kvr {

namespace fs = std::filesystem;

namespace {
constexpr const char* Extensao = ".TXT";
constexpr std::size_t MaxLinha = 255;

char Maiuscula(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
        return static_cast<char>(b - 32);
    return c;
}

bool IguaisSemCaixa(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Maiuscula(a[i]) != Maiuscula(b[i]))
            return false;
    return true;
}

fs::path CaminhoExato(const fs::path& pasta, const std::string& nome)
{
    return pasta / fs::u8path(Cp1252ParaUtf8(nome) + Extensao);
}
} // namespace

void GarantePasta(const fs::path& pasta)
{
    std::error_code ec;
    if (!fs::is_directory(pasta, ec))
        fs::create_directories(pasta, ec);
}

fs::path DiretotioDic(const fs::path& pastaPrograma)
{
    fs::path pasta = pastaPrograma / "Dic";
    GarantePasta(pasta);
    return pasta;
}

fs::path CaminhoArqDicionario(const fs::path& pasta, const std::string& nome)
{
    const fs::path exato = CaminhoExato(pasta, nome);
    std::error_code ec;
#ifndef _WIN32 // where letter case is ignored this also finds NOME.txt, but not under its name on disk
    if (fs::is_regular_file(exato, ec))
        return exato;
#endif
    // A file that came with ".txt" or ".Txt" is still this dictionary's file, also beside a folder
    // named NOME.TXT, which the catalogue does not list. Names are compared as the catalogue took them
    // (Windows-1252), so a file whose name on disk is not UTF-8 is found under the name it was listed by.
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string arquivo = Utf8ParaCp1252(it->path().filename().u8string());
        std::error_code ecTipo;
        if (arquivo.size() == nome.size() + 4 && arquivo.compare(0, nome.size(), nome) == 0
            && IguaisSemCaixa(std::string_view(arquivo).substr(nome.size()), Extensao) && it->is_regular_file(ecTipo))
            return it->path();
    }
    return exato;
}

bool ExisteArqDicionario(const fs::path& pasta, const std::string& nome)
{
    std::error_code ec;
    if (fs::exists(CaminhoExato(pasta, nome), ec))
        return true;
    const std::string procurado = nome + Extensao;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec))
        if (IguaisSemCaixa(Utf8ParaCp1252(it->path().filename().u8string()), procurado))
            return true;
    return false;
}

void CriaArqDicionario(const fs::path& pasta, const std::string& nome)
{
    GarantePasta(pasta);
    // Creating never empties: an existing file in any letter case is left alone and reported.
    if (ExisteArqDicionario(pasta, nome))
        throw ErroES::DeCodigo(80);
#ifdef _WIN32
    // msvcrt ignores fopen's "x" and would truncate; _O_EXCL is its exclusive create. Wide names: the
    // narrow calls go through the ANSI code page, which cannot name every file.
    const int fd = ::_wopen(CaminhoExato(pasta, nome).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                            _S_IREAD | _S_IWRITE);
    if (fd < 0)
        throw ErroES::DeErrno(errno);
    if (::_close(fd) != 0)
        throw ErroES::DeErrno(errno);
#else
    std::FILE* arquivo = std::fopen(CaminhoExato(pasta, nome).c_str(), "wbx");
    if (!arquivo)
        throw ErroES::DeErrno(errno);
    if (std::fclose(arquivo) != 0)
        throw ErroES::DeErrno(errno);
#endif
}

void GravaArqDicionario(ArmazemDic& armazem, const std::string& nome)
{
    if (!armazem.TabelaFeiCompleta)
        throw ErroTabelaIncompleta();
    std::string conteudo;
    for (const RegistroFei& registro : armazem.BufferFei) {
        if (registro.Tipo == TipoNenhum)
            break;
        const char* tipo = TextoTipo(registro.Tipo);
        if (registro.Oculto() || !tipo)
            continue;
        conteudo += tipo;
        conteudo += ',';
        conteudo += registro.Nome;
        conteudo += ',';
        conteudo += std::to_string(registro.Tempo);
        conteudo += ",\r\n";
    }
    GarantePasta(armazem.Pasta);
    GravacaoAtomica gravacao(CaminhoArqDicionario(armazem.Pasta, nome));
    gravacao.Grava(conteudo);
    gravacao.Conclui();
}

void LerRegistroLinha(ArmazemDic& armazem, const std::string& nome)
{
    armazem.TabelaFeiCompleta = false;
    GarantePasta(armazem.Pasta);
    LeitorTexto leitor(CaminhoArqDicionario(armazem.Pasta, nome));
    bool completa = true;
    int k = 0;
    for (;;) {
        leitor.PulaBrancos();
        if (leitor.Fim())
            break;
        if (k == MaxFei) { // a 101st line: the table cannot hold the file
            completa = false;
            break;
        }
        bool cortada = false;
        const std::string linha = leitor.LeLinha(MaxLinha, &cortada);
        if (cortada)
            completa = false;

        // Fields count only once their closing comma is read.
        std::string campos[3];
        int lidos = 0;
        std::size_t inicio = 0;
        for (std::size_t virgula; lidos < 3 && (virgula = linha.find(',', inicio)) != std::string::npos; inicio = virgula + 1)
            campos[lidos++] = linha.substr(inicio, virgula - inicio);

        const std::uint8_t tipo = lidos >= 1 ? TipoDeTexto(campos[0]) : std::uint8_t{TipoNenhum};
        if (tipo == TipoNenhum) {
            // No known type: the line takes no record, so it hides none after it; the table no longer
            // holds the whole file.
            completa = false;
            continue;
        }
        RegistroFei& registro = armazem.BufferFei[k++];
        registro.Tipo = tipo;
        if (lidos >= 2) {
            if (campos[1].size() > LarguraNomeFei)
                completa = false;
            registro.Nome = campos[1].substr(0, LarguraNomeFei);
        }
        if (lidos >= 3) {
            const std::int32_t tempo = StrToInt(campos[2]);
            registro.Tempo = static_cast<std::uint16_t>(tempo);
            if (tempo < 0 || tempo > 65535)
                completa = false;
        }
        // Writing the table back would lose what it cannot hold: a line without its name (a hidden
        // record), a name marked as deleted, the text of an unclosed time, or anything after the third
        // comma, such as the other lines of a file whose lines end in LF alone.
        if (lidos < 2 || registro.Oculto() || !Apara(std::string_view(linha).substr(inicio)).empty())
            completa = false;
    }
    // Bytes behind a byte 26 are never read, so a table written back would lose them.
    if (completa && leitor.HaBytesAposFim())
        completa = false;
    armazem.TabelaFeiCompleta = completa;
}

std::int32_t NumFeicoesArq(const fs::path& caminho)
{
    LeitorTexto leitor(caminho);
    std::int32_t contagem = 0;
    while (!leitor.Fim()) {
        const std::string linha = leitor.LeLinha();
        if (linha.find("PM") != std::string::npos || linha.find("LC") != std::string::npos
            || linha.find("AC") != std::string::npos)
            ++contagem;
    }
    return contagem;
}

std::int32_t TamanhoArq(const fs::path& caminho)
{
    const auto falha = [&] { return ErroES("Cannot open file " + Utf8ParaCp1252(caminho.u8string()), 0); };
    std::error_code ec;
    if (!fs::is_regular_file(caminho, ec))
        throw falha();
#ifdef _WIN32
    std::FILE* arquivo = ::_wfopen(caminho.c_str(), L"rb");
#else
    std::FILE* arquivo = std::fopen(caminho.c_str(), "rb");
#endif
    if (!arquivo)
        throw falha();
    const std::uintmax_t tamanho = fs::file_size(caminho, ec);
    std::fclose(arquivo);
    if (ec)
        throw falha();
    return static_cast<std::int32_t>(std::min<std::uintmax_t>(tamanho, std::numeric_limits<std::int32_t>::max()));
}

} // namespace kvr
