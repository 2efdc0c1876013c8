#include "store/ArquivoDic.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <optional>
#include <system_error>

#include "store/AcessoArquivo.h"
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

} // namespace

bool IguaisSemCaixa(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Maiuscula(a[i]) != Maiuscula(b[i]))
            return false;
    return true;
}

namespace {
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
        // A name with no Windows-1252 form is no dictionary's file: ŁĄKA.TXT is never "??KA".
        const std::string arquivo = NomeCp1252(it->path().filename().u8string()).value_or(std::string());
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
        if (IguaisSemCaixa(NomeCp1252(it->path().filename().u8string()).value_or(std::string()), procurado))
            return true;
    return false;
}

void CriaArqDicionario(const fs::path& pasta, const std::string& nome)
{
    CriaPasta(pasta); // a folder that cannot be made says why
    if (nome.find('?') != std::string::npos) // the mark of a lost character: never a new file's name
        throw ErroES::NomeComInterrogacao(Cp1252ParaUtf8(nome) + ".TXT");
    // Creating never empties: an existing file in any letter case is left alone and reported.
    if (ExisteArqDicionario(pasta, nome))
        throw ErroES::DeCodigo(80);
    std::FILE* arquivo = AbreArquivo(CaminhoExato(pasta, nome), "wbx");
    if (!arquivo)
        throw ErroAoCriarArquivo(errno, CaminhoExato(pasta, nome));
    if (std::fclose(arquivo) != 0)
        throw ErroES::DeErrno(errno);
}

namespace {
// The file at `caminho` as it is now; none when it is gone, or is no longer a file a table can go to.
std::optional<OrigemTabela> OrigemAtual(const fs::path& caminho)
{
    try {
        LeitorTexto leitor(caminho);
        return OrigemTabela{caminho, leitor.TamanhoTotal(), leitor.ResumoTotal()};
    } catch (const ErroES& erro) {
        if (erro.codigo() == 2 || erro.codigo() == ErroES::CodigoNaoComum)
            return std::nullopt;
        throw;
    }
}

std::string Linha(int numero)
{
    return "linha " + std::to_string(numero) + ": ";
}
} // namespace

std::string ConteudoArqDicionario(const ArmazemDic& armazem)
{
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
    return conteudo;
}

void GravaArqDicionario(ArmazemDic& armazem, const std::string& nome)
{
    if (!armazem.TabelaFeiCompleta)
        throw ErroTabelaIncompleta(armazem.MotivoIncompleta);
    GravaConteudoArqDicionario(armazem, nome, ConteudoArqDicionario(armazem));
}

void GravaConteudoArqDicionario(ArmazemDic& armazem, const std::string& nome, std::string_view conteudo)
{
    GarantePasta(armazem.Pasta);
    const fs::path destino = CaminhoArqDicionario(armazem.Pasta, nome);
    // Only over the file the table came from, and only while that file is as it was read.
    if (armazem.OrigemFei) {
        const std::optional<OrigemTabela> atual = OrigemAtual(destino);
        if (!atual)
            throw ErroTabelaDesatualizada(nome, ErroTabelaDesatualizada::Removido);
        if (!(*atual == *armazem.OrigemFei))
            throw ErroTabelaDesatualizada(nome);
    }
    GravacaoAtomica gravacao(destino);
    gravacao.Grava(conteudo);
    gravacao.Conclui();
    armazem.OrigemFei = OrigemTabela{destino, conteudo.size(), AcumulaResumo(ResumoInicial, conteudo)};
}

namespace {
void LeArquivoDic(ArmazemDic& armazem, const fs::path& caminho)
{
    armazem.TabelaFeiCompleta = false;
    armazem.MotivoIncompleta.clear();
    armazem.OrigemFei.reset();
    // The first reason the table cannot stand for the whole file; the user is told it.
    auto incompleta = [&](const std::string& motivo) {
        if (armazem.MotivoIncompleta.empty())
            armazem.MotivoIncompleta = motivo;
    };
    LeitorTexto leitor(caminho);
    int k = 0;
    try {
        // A file far larger than a dictionary (say one that took a stale entry's place) is no dictionary
        // read short: it fails, and nothing is written back over it.
        std::error_code ec;
        if (fs::file_size(caminho, ec) > MaiorArquivoDic && !ec)
            throw ErroES::GrandeDemais(caminho.filename().u8string());
        for (;;) {
            leitor.PulaBrancos();
            if (leitor.Fim())
                break;
            const int numero = leitor.Linha();
            if (k == MaxFei) { // a 101st line: the table cannot hold the file
                incompleta(Linha(numero) + "mais de 100 fei\xE7\xF5" "es");
                break;
            }
            bool cortada = false;
            const std::string linha = leitor.LeLinha(MaxLinha, &cortada);
            if (cortada)
                incompleta(Linha(numero) + "mais de 255 caracteres");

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
                incompleta(Linha(numero) + "tipo desconhecido (os tipos s\xE3o PM, LC, AC e MA)");
                continue;
            }
            RegistroFei& registro = armazem.BufferFei[k++];
            registro.Tipo = tipo;
            if (lidos >= 2) {
                if (campos[1].size() > LarguraNomeFei)
                    incompleta(Linha(numero) + "nome com mais de 60 caracteres");
                registro.Nome = campos[1].substr(0, LarguraNomeFei);
            }
            if (lidos >= 3) {
                std::int32_t tempo = 0;
                try {
                    tempo = StrToInt(campos[2]);
                } catch (const ErroConversao&) {
                    incompleta(Linha(numero) + "o tempo \"" + campos[2] + "\" n\xE3o \xE9 um n\xFAmero");
                    throw;
                }
                registro.Tempo = static_cast<std::uint16_t>(tempo);
                if (tempo < 0 || tempo > 65535)
                    incompleta(Linha(numero) + "tempo fora de 0 a 65535 segundos");
            }
            // Writing the table back would lose what it cannot hold: a line without its name (a hidden
            // record), a name marked as deleted, the text of an unclosed time, or anything after the
            // third comma.
            if (lidos < 2)
                incompleta(Linha(numero) + "falta a v\xEDrgula depois do nome");
            else if (registro.Oculto())
                incompleta(Linha(numero) + "nome come\xE7" "a com \"*\"");
            else if (!Apara(std::string_view(linha).substr(inicio)).empty())
                incompleta(Linha(numero) + (lidos < 3 ? "falta a v\xEDrgula depois do tempo"
                                                      : "texto depois da terceira v\xEDrgula"));
        }
        // Bytes behind a byte 26 are never read, so a table written back would lose them.
        if (leitor.HaBytesAposFim())
            incompleta("h\xE1 bytes depois do caractere 26 (fim de texto)");
        // The file as it was read, to the last byte: reading that far may fail too, and then the table
        // is not whole either.
        const OrigemTabela origem{caminho, leitor.TamanhoTotal(), leitor.ResumoTotal()};
        armazem.OrigemFei = origem;
        armazem.TabelaFeiCompleta = armazem.MotivoIncompleta.empty();
    } catch (const ErroStore& erro) {
        incompleta(erro.what());
        armazem.TabelaFeiCompleta = false;
        armazem.OrigemFei.reset();
        throw;
    }
}
} // namespace

void LerRegistroLinha(ArmazemDic& armazem, const std::string& nome)
{
    armazem.TabelaFeiCompleta = false;
    armazem.OrigemFei.reset();
    GarantePasta(armazem.Pasta);
    LeArquivoDic(armazem, CaminhoArqDicionario(armazem.Pasta, nome));
}

std::optional<std::string> ProblemaDeLeitura(const fs::path& arquivo)
{
    ArmazemDic rascunho;
    try {
        LeArquivoDic(rascunho, arquivo);
    } catch (const ErroStore&) {
    }
    if (rascunho.TabelaFeiCompleta)
        return std::nullopt;
    return rascunho.MotivoIncompleta;
}

LeituraAvulsa LeArquivoAvulso(const fs::path& arquivo)
{
    ArmazemDic rascunho;
    LeituraAvulsa leitura;
    try {
        LeArquivoDic(rascunho, arquivo);
    } catch (const ErroStore& erro) {
        leitura.Problema = erro.what();
    }
    for (const RegistroFei& registro : rascunho.BufferFei)
        if (registro.Tipo != TipoNenhum && !registro.Oculto())
            leitura.Feicoes.push_back(registro);
    if (leitura.Problema.empty() && !rascunho.TabelaFeiCompleta)
        leitura.Problema = rascunho.MotivoIncompleta.empty() ? std::string("n\xE3o foi lido por inteiro")
                                                             : rascunho.MotivoIncompleta;
    return leitura;
}

std::int32_t NumFeicoesArq(const fs::path& caminho)
{
    LeitorTexto leitor(caminho);
    std::int32_t contagem = 0;
    // Streamed: a file of one endless line must not be built up in memory.
    while (!leitor.Fim()) {
        char anterior = 0;
        bool conta = false;
        leitor.PercorreLinha([&](char c) {
            conta = conta || (anterior == 'P' && c == 'M') || (anterior == 'L' && c == 'C') || (anterior == 'A' && c == 'C');
            anterior = c;
        });
        if (conta)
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
    std::FILE* arquivo = AbreArquivo(caminho, "rb");
    if (!arquivo)
        throw falha();
    const std::uintmax_t tamanho = fs::file_size(caminho, ec);
    std::fclose(arquivo);
    if (ec)
        throw falha();
    return static_cast<std::int32_t>(std::min<std::uintmax_t>(tamanho, std::numeric_limits<std::int32_t>::max()));
}

std::optional<ArquivoExistente> LocalizaArqDicionarioSemCaixa(const fs::path& pasta, const std::string& nome)
{
    std::error_code ec;
#ifndef _WIN32
    const fs::path proprio = CaminhoArqDicionario(pasta, nome);
    if (fs::is_regular_file(proprio, ec))
        return ArquivoExistente{proprio, nome};
#endif
    // (Windows finds a file under any letter case of its name: only the listing tells its own name.)
    const std::string procurado = nome + Extensao;
    std::optional<ArquivoExistente> achado;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string arquivo = NomeCp1252(it->path().filename().u8string()).value_or(std::string());
        std::error_code ecTipo;
        if (!IguaisSemCaixa(arquivo, procurado) || !it->is_regular_file(ecTipo))
            continue;
        std::string nomeAchado = arquivo.substr(0, nome.size());
        if (!achado || nomeAchado < achado->Nome)
            achado = ArquivoExistente{it->path(), std::move(nomeAchado)};
    }
    return achado;
}

} // namespace kvr
