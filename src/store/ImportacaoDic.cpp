#include "store/ImportacaoDic.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "store/AcessoArquivo.h"
#include "store/ArquivoDic.h"
#include "store/Cp1252.h"
#include "store/Erros.h"
#include "store/RegrasTexto.h"

namespace kvr {

namespace fs = std::filesystem;

namespace {

using Texto32 = std::u32string;

// A byte that is not part of the file's encoding, kept apart from every real character.
constexpr char32_t InicioInvalido = 0x110000;
bool Invalido(char32_t c)
{
    return c >= InicioInvalido;
}

constexpr char32_t FimDeTexto = 26; // ends a text file for every reader
constexpr std::size_t MaiorTextoMostrado = 200;

struct Decodificado {
    Texto32 texto;
    std::string codificacao;
};

void DecodificaUtf8Todo(std::string_view bytes, Texto32& saida)
{
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const std::size_t n = DecodificaUtf8(bytes, i, c);
        if (n == 0) {
            saida += InicioInvalido + static_cast<unsigned char>(bytes[i++]);
            continue;
        }
        saida += c;
        i += n;
    }
}

void DecodificaUtf16(std::string_view bytes, bool bigEndian, Texto32& saida)
{
    auto unidade = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unidade(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t baixa = unidade(i + 2);
            if (baixa >= 0xDC00 && baixa <= 0xDFFF) {
                saida += 0x10000 + ((u - 0xD800) << 10) + (baixa - 0xDC00);
                i += 2;
                continue;
            }
        }
        saida += (u >= 0xD800 && u <= 0xDFFF) ? InicioInvalido + (u & 0xFF) : u;
    }
    if (i < bytes.size()) // an odd byte at the end
        saida += InicioInvalido + static_cast<unsigned char>(bytes[i]);
}

bool Utf8Valido(std::string_view bytes, bool& temNaoAscii)
{
    temNaoAscii = false;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const std::size_t n = DecodificaUtf8(bytes, i, c);
        if (n == 0)
            return false;
        temNaoAscii = temNaoAscii || n > 1;
        i += n;
    }
    return true;
}

// A byte-order mark names the encoding; without one, text that is valid UTF-8 and not plain ASCII is
// UTF-8 (a modern editor's), anything else Windows-1252 (the program's own files).
Decodificado Decodifica(std::string_view bytes)
{
    Decodificado d;
    auto comeca = [&](std::string_view marca) { return bytes.substr(0, marca.size()) == marca; };
    if (comeca("\xEF\xBB\xBF")) {
        d.codificacao = "UTF-8 com BOM";
        DecodificaUtf8Todo(bytes.substr(3), d.texto);
    } else if (comeca("\xFF\xFE")) {
        d.codificacao = "UTF-16 LE";
        DecodificaUtf16(bytes.substr(2), false, d.texto);
    } else if (comeca("\xFE\xFF")) {
        d.codificacao = "UTF-16 BE";
        DecodificaUtf16(bytes.substr(2), true, d.texto);
    } else if (bool naoAscii = false; Utf8Valido(bytes, naoAscii) && naoAscii) {
        d.codificacao = "UTF-8";
        DecodificaUtf8Todo(bytes, d.texto);
    } else {
        d.codificacao = "Windows-1252";
        DecodificaUtf8Todo(Cp1252ParaUtf8(bytes), d.texto);
    }
    return d;
}

std::string ParaUtf8(const Texto32& texto)
{
    std::string saida;
    for (const char32_t c : texto)
        AnexaUtf8(saida, Invalido(c) ? char32_t(0xFFFD) : c);
    return saida;
}

// A line as the preview shows it: a very long one is cut.
std::string Mostrado(const Texto32& texto)
{
    if (texto.size() <= MaiorTextoMostrado)
        return ParaUtf8(texto);
    return ParaUtf8(texto.substr(0, MaiorTextoMostrado)) + "…";
}

std::string Codigo(char32_t c)
{
    char texto[16];
    std::snprintf(texto, sizeof texto, "U+%04X", static_cast<unsigned>(c));
    return texto;
}

// The Windows-1252 form of `texto`, or why it has none (UTF-8).
bool ParaCp1252(const Texto32& texto, std::string& saida, std::string& motivo)
{
    saida.clear();
    for (const char32_t c : texto) {
        if (Invalido(c)) {
            char byte[16];
            std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>(c - InicioInvalido));
            motivo = std::string("byte 0x") + byte + " que não é texto nesta codificação";
            return false;
        }
        const int b = ByteCp1252(c);
        if (b < 0) {
            std::string caractere;
            AnexaUtf8(caractere, c);
            motivo = "o caractere \"" + caractere + "\" (" + Codigo(c)
                     + ") não existe no Windows-1252, a codificação dos dicionários";
            return false;
        }
        saida += static_cast<char>(b);
    }
    return true;
}

bool Branco(char32_t c)
{
    return c <= 32;
}

Texto32 Apara32(const Texto32& texto)
{
    std::size_t inicio = 0, fim = texto.size();
    while (inicio < fim && Branco(texto[inicio]))
        ++inicio;
    while (fim > inicio && Branco(texto[fim - 1]))
        --fim;
    return texto.substr(inicio, fim - inicio);
}

std::string Maiusculas(std::string texto)
{
    for (char& c : texto)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return texto;
}

// How many characters of `nome` the name rule keeps: it keeps at most 60 and drops the rest unseen.
std::size_t CaracteresMantidos(std::string_view nome)
{
    std::size_t n = 0;
    for (const char c : nome)
        n += !TiraChrEspecial(std::string_view(&c, 1)).empty();
    return n;
}

// The reader's job, line by line, with the reasons it gives.
class Leitor {
public:
    explicit Leitor(LeituraImportacao& leitura) : leitura_(leitura) {}

    void Recusa(int linha, const Texto32& texto, const std::string& motivo)
    {
        leitura_.Recusadas.push_back({linha, motivo, Mostrado(texto)});
    }

    // Incluir's name rule: what is stored, or why nothing can be.
    bool Nome(int linha, const Texto32& texto, const std::string& lido, RegistroFei& feicao)
    {
        if (CaracteresMantidos(Apara(lido)) > LarguraNomeFei) {
            Recusa(linha, texto, "nome com mais de 60 caracteres");
            return false;
        }
        const std::string nome = TiraChrEspecial(TiraChrEspecial(Apara(lido)));
        if (nome.empty()) {
            Recusa(linha, texto, "nome vazio (sem letras nem algarismos)");
            return false;
        }
        feicao.Nome = nome;
        return true;
    }

    void Aceita(int linha, const Texto32& texto, const RegistroFei& feicao, const std::string& lido)
    {
        leitura_.Feicoes.push_back(
            {linha, feicao, feicao.Nome == lido ? std::string() : Cp1252ParaUtf8(lido), Mostrado(texto)});
    }

private:
    LeituraImportacao& leitura_;
};

// ------------------------------------------------------------------ the dictionary's line format

void LinhaDicionario(Leitor& leitor, int numero, const Texto32& linha32)
{
    std::string linha, motivo;
    if (!ParaCp1252(linha32, linha, motivo)) {
        leitor.Recusa(numero, linha32, motivo);
        return;
    }
    // Fields count only once their closing comma is read.
    std::string campos[3];
    int lidos = 0;
    std::size_t inicio = 0;
    for (std::size_t virgula; lidos < 3 && (virgula = linha.find(',', inicio)) != std::string::npos; inicio = virgula + 1)
        campos[lidos++] = linha.substr(inicio, virgula - inicio);

    RegistroFei feicao;
    feicao.Tipo = lidos >= 1 ? TipoDeTexto(campos[0]) : std::uint8_t{TipoNenhum};
    if (feicao.Tipo == TipoNenhum)
        return leitor.Recusa(numero, linha32, "tipo desconhecido (os tipos são PM, LC, AC e MA)");
    if (lidos < 2)
        return leitor.Recusa(numero, linha32, "falta a vírgula depois do nome");
    if (!campos[1].empty() && campos[1][0] == '*')
        return leitor.Recusa(numero, linha32, "nome começa com \"*\" (feição excluída)");
    if (lidos < 3)
        return leitor.Recusa(numero, linha32, "falta a vírgula depois do tempo");
    if (!Apara(std::string_view(linha).substr(inicio)).empty())
        return leitor.Recusa(numero, linha32, "texto depois da terceira vírgula");
    std::int32_t tempo = 0;
    try {
        tempo = StrToInt(campos[2]);
    } catch (const ErroConversao&) {
        return leitor.Recusa(numero, linha32, "o tempo \"" + Cp1252ParaUtf8(campos[2]) + "\" não é um número");
    }
    if (tempo < 0 || tempo > 65535)
        return leitor.Recusa(numero, linha32, "tempo fora de 0 a 65535 segundos (18:12:15)");
    feicao.Tempo = static_cast<std::uint16_t>(tempo);
    if (leitor.Nome(numero, linha32, campos[1], feicao))
        leitor.Aceita(numero, linha32, feicao, campos[1]);
}

// ------------------------------------------------------------------ a spreadsheet's CSV

struct Colunas {
    int tipo = 0, nome = 1, tempo = 2;
    int usadas = 3;       // without a header, anything after the third is a column too many
    bool comCabecalho = false;
    std::string problema; // a header that lacks a column: no line can be read
};

// Splits at `separador` outside double quotes ("" inside quotes is one quote). False: a quote left open.
bool Campos(const Texto32& linha, char32_t separador, std::vector<Texto32>& campos)
{
    campos.assign(1, {});
    bool aspas = false;
    for (std::size_t i = 0; i < linha.size(); ++i) {
        const char32_t c = linha[i];
        if (aspas) {
            if (c == U'"' && i + 1 < linha.size() && linha[i + 1] == U'"')
                campos.back() += linha[++i];
            else if (c == U'"')
                aspas = false;
            else
                campos.back() += c;
        } else if (c == U'"') {
            aspas = true;
        } else if (c == separador) {
            campos.emplace_back();
        } else {
            campos.back() += c;
        }
    }
    return !aspas;
}

// Spreadsheets write ';' where the decimal comma is the usual one (pt_BR), else ',' or a tab: the first
// line tells which.
char32_t Separador(const Texto32& primeira)
{
    bool aspas = false, virgula = false, tab = false;
    for (const char32_t c : primeira) {
        if (c == U'"')
            aspas = !aspas;
        else if (!aspas && c == U';')
            return U';';
        virgula = virgula || (!aspas && c == U',');
        tab = tab || (!aspas && c == U'\t');
    }
    return tab ? U'\t' : virgula ? U',' : U';';
}

std::string Cp1252Aparado(const Texto32& campo)
{
    std::string texto, motivo;
    ParaCp1252(Apara32(campo), texto, motivo);
    return texto;
}

Colunas LeCabecalho(const std::vector<Texto32>& campos)
{
    Colunas colunas;
    if (TipoDeTexto(Maiusculas(Cp1252Aparado(campos[0]))) != TipoNenhum && Cp1252Aparado(campos[0]).size() == 2)
        return colunas; // a feature's line, not a header
    int tipo = -1, nome = -1, tempo = -1;
    for (int i = 0; i < static_cast<int>(campos.size()); ++i) {
        const std::string titulo = Maiusculas(Cp1252Aparado(campos[static_cast<std::size_t>(i)]));
        if (titulo == "TIPO" && tipo < 0)
            tipo = i;
        else if (titulo == "NOME" && nome < 0)
            nome = i;
        else if (titulo == "TEMPO" && tempo < 0)
            tempo = i;
    }
    if (tipo < 0 && nome < 0 && tempo < 0)
        return colunas;
    colunas.comCabecalho = true;
    colunas.tipo = tipo;
    colunas.nome = nome;
    colunas.tempo = tempo;
    if (tipo < 0 || nome < 0)
        colunas.problema = std::string("o cabeçalho não tem a coluna ") + (tipo < 0 ? "Tipo" : "Nome");
    return colunas;
}

// hh:mm:ss, each part of one or two digits; empty is no time. False, with the reason, when it is neither.
bool TempoPlanilha(const std::string& texto, std::uint16_t& tempo, std::string& motivo)
{
    tempo = 0;
    if (texto.empty())
        return true;
    int partes[3] = {0, 0, 0};
    int parte = 0, digitos = 0;
    bool formato = true;
    for (const char c : texto) {
        if (c >= '0' && c <= '9' && digitos < 2) {
            partes[parte] = partes[parte] * 10 + (c - '0');
            ++digitos;
        } else if (c == ':' && digitos > 0 && parte < 2) {
            ++parte;
            digitos = 0;
        } else {
            formato = false;
            break;
        }
    }
    if (!formato || parte != 2 || digitos == 0) {
        motivo = "o tempo \"" + Cp1252ParaUtf8(texto) + "\" não está na forma hh:mm:ss";
        return false;
    }
    if (partes[1] > 59 || partes[2] > 59) {
        motivo = std::string(partes[1] > 59 ? "minutos" : "segundos") + " maiores que 59 no tempo \""
                 + Cp1252ParaUtf8(texto) + "\"";
        return false;
    }
    const int segundos = partes[0] * 3600 + partes[1] * 60 + partes[2];
    if (segundos > 65535) {
        motivo = "o tempo \"" + Cp1252ParaUtf8(texto) + "\" passa de 18:12:15, o maior que uma feição guarda";
        return false;
    }
    tempo = static_cast<std::uint16_t>(segundos);
    return true;
}

void LinhaPlanilha(Leitor& leitor, int numero, const Texto32& linha, char32_t separador, const Colunas& colunas)
{
    if (!colunas.problema.empty())
        return leitor.Recusa(numero, linha, colunas.problema);
    std::vector<Texto32> campos;
    if (!Campos(linha, separador, campos))
        return leitor.Recusa(numero, linha, "aspas abertas e não fechadas");
    // A row of empty cells (";;") is a blank line of the spreadsheet.
    if (std::all_of(campos.begin(), campos.end(), [](const Texto32& c) { return Apara32(c).empty(); }))
        return;
    if (!colunas.comCabecalho)
        for (std::size_t i = static_cast<std::size_t>(colunas.usadas); i < campos.size(); ++i)
            if (!Apara32(campos[i]).empty())
                return leitor.Recusa(numero, linha, "mais colunas do que Tipo, Nome e Tempo");
    auto campo = [&](int coluna, std::string& texto) {
        std::string motivo;
        const Texto32 valor = coluna >= 0 && coluna < static_cast<int>(campos.size()) ? campos[static_cast<std::size_t>(coluna)] : Texto32();
        if (ParaCp1252(valor, texto, motivo))
            return true;
        leitor.Recusa(numero, linha, motivo);
        return false;
    };
    std::string tipo, nome, tempo;
    if (!campo(colunas.tipo, tipo) || !campo(colunas.nome, nome) || !campo(colunas.tempo, tempo))
        return;
    RegistroFei feicao;
    const std::string letras = Maiusculas(Apara(tipo));
    feicao.Tipo = letras.size() == 2 ? TipoDeTexto(letras) : std::uint8_t{TipoNenhum};
    if (feicao.Tipo == TipoNenhum)
        return leitor.Recusa(numero, linha, letras.empty() ? std::string("tipo vazio (os tipos são PM, LC, AC e MA)")
                                                           : "tipo \"" + Cp1252ParaUtf8(Apara(tipo))
                                                                 + "\" desconhecido (os tipos são PM, LC, AC e MA)");
    std::string motivo;
    if (!TempoPlanilha(Apara(tempo), feicao.Tempo, motivo))
        return leitor.Recusa(numero, linha, motivo);
    if (leitor.Nome(numero, linha, nome, feicao))
        leitor.Aceita(numero, linha, feicao, nome);
}

} // namespace

std::optional<FormatoImportacao> FormatoDeImportacao(const fs::path& arquivo)
{
    const std::string extensao = arquivo.extension().u8string();
    if (IguaisSemCaixa(extensao, ".TXT"))
        return FormatoImportacao::Dicionario;
    if (IguaisSemCaixa(extensao, ".CSV"))
        return FormatoImportacao::Planilha;
    return std::nullopt;
}

LeituraImportacao LeImportacao(std::string_view bytes, FormatoImportacao formato)
{
    LeituraImportacao leitura;
    leitura.Formato = formato;
    Decodificado d = Decodifica(bytes);
    leitura.Codificacao = d.codificacao;
    Leitor leitor(leitura);

    // A byte 26 ends a text file, as for every reader of dictionaries; what follows it is not read.
    const std::size_t fimDeTexto = d.texto.find(FimDeTexto);
    const bool haMaisAposFim = fimDeTexto != Texto32::npos && fimDeTexto + 1 < d.texto.size();
    if (fimDeTexto != Texto32::npos)
        d.texto.resize(fimDeTexto);

    std::optional<char32_t> separador;
    Colunas colunas;
    int numero = 1;
    for (std::size_t i = 0;;) {
        std::size_t fim = i;
        while (fim < d.texto.size() && d.texto[fim] != U'\r' && d.texto[fim] != U'\n')
            ++fim;
        const Texto32 linha = d.texto.substr(i, fim - i);
        if (!Apara32(linha).empty()) {
            if (formato == FormatoImportacao::Dicionario) {
                // Blanks before a line never belong to it, as the dictionary reader skips them.
                std::size_t inicio = 0;
                while (Branco(linha[inicio]))
                    ++inicio;
                LinhaDicionario(leitor, numero, linha.substr(inicio));
            } else if (!separador) {
                separador = Separador(linha);
                std::vector<Texto32> campos;
                Campos(linha, *separador, campos);
                colunas = LeCabecalho(campos);
                if (!colunas.comCabecalho)
                    LinhaPlanilha(leitor, numero, linha, *separador, colunas);
                else if (!colunas.problema.empty())
                    leitor.Recusa(numero, linha, colunas.problema);
            } else {
                LinhaPlanilha(leitor, numero, linha, *separador, colunas);
            }
        }
        if (fim >= d.texto.size())
            break;
        i = fim + (d.texto[fim] == U'\r' && fim + 1 < d.texto.size() && d.texto[fim + 1] == U'\n' ? 2 : 1);
        ++numero;
    }
    if (haMaisAposFim)
        leitor.Recusa(numero, {}, "o que vem depois do caractere 26 (fim de texto) não foi lido");
    return leitura;
}

LeituraImportacao LeImportacao(const fs::path& arquivo)
{
    const std::optional<FormatoImportacao> formato = FormatoDeImportacao(arquivo);
    if (!formato)
        throw ErroStore(Utf8ParaCp1252(arquivo.filename().u8string())
                        + " n\xE3o \xE9 um arquivo .TXT nem .CSV");
    return LeImportacao(LeInteiro(arquivo, MaiorArquivoDic), *formato);
}

ClassificacaoImportacao ClassificaImportacao(const LeituraImportacao& leitura, const std::vector<RegistroFei>& existentes,
                                             const std::string& nomeDicionario)
{
    ClassificacaoImportacao classificacao;
    classificacao.Recusadas = leitura.Recusadas;
    std::set<std::string> presentes;
    for (const RegistroFei& feicao : existentes)
        presentes.insert(feicao.Nome);
    std::map<std::string, int> noArquivo; // a name taken, and the line that took it
    const std::size_t lugares = existentes.size() < static_cast<std::size_t>(MaxFei) ? MaxFei - existentes.size() : 0;
    for (const FeicaoLida& lida : leitura.Feicoes) {
        const std::string nome = Cp1252ParaUtf8(lida.Feicao.Nome);
        std::string motivo;
        if (presentes.count(lida.Feicao.Nome))
            motivo = "o dicionário " + Cp1252ParaUtf8(nomeDicionario) + " já tem a feição " + nome;
        else if (const auto antes = noArquivo.find(lida.Feicao.Nome); antes != noArquivo.end())
            motivo = "a feição " + nome + " já vem na linha " + std::to_string(antes->second);
        else if (classificacao.Incluidas.size() >= lugares)
            motivo = "o dicionário " + Cp1252ParaUtf8(nomeDicionario) + " passaria de 100 feições";
        if (!motivo.empty()) {
            classificacao.Recusadas.push_back({lida.Linha, motivo, lida.Texto});
            continue;
        }
        noArquivo.emplace(lida.Feicao.Nome, lida.Linha);
        classificacao.Incluidas.push_back(lida);
    }
    std::stable_sort(classificacao.Recusadas.begin(), classificacao.Recusadas.end(),
                     [](const LinhaRecusada& a, const LinhaRecusada& b) { return a.Linha < b.Linha; });
    return classificacao;
}

} // namespace kvr
