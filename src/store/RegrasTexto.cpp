#include "store/RegrasTexto.h"

#include <cstdio>
#include <limits>

#include "store/Erros.h"
#include "store/Registros.h"

namespace kvr {

namespace {
// The name rule for one Windows-1252 byte: the character it becomes, or 0 when it is dropped.
char CaractereDeNome(unsigned char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
        return static_cast<char>(c);
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 32);
    if (c == ' ' || c == '_')
        return '_';
    if (c == 199 || c == 231)
        return 'C';
    if ((c >= 192 && c <= 197) || (c >= 224 && c <= 229) || c == 170)
        return 'A';
    if ((c >= 200 && c <= 203) || (c >= 232 && c <= 235))
        return 'E';
    if ((c >= 204 && c <= 207) || (c >= 236 && c <= 239))
        return 'I';
    if ((c >= 210 && c <= 214) || (c >= 242 && c <= 246) || c == 186)
        return 'O';
    if ((c >= 217 && c <= 220) || (c >= 249 && c <= 252))
        return 'U';
    return 0;
}
} // namespace

std::string TiraChrEspecial(std::string_view nome)
{
    std::string saida;
    for (const char ch : nome) {
        if (saida.size() == LarguraNomeFei)
            break;
        if (const char c = CaractereDeNome(static_cast<unsigned char>(ch)))
            saida += c;
    }
    return saida;
}

std::int32_t StrToInt(std::string_view texto)
{
    std::size_t i = 0;
    while (i < texto.size() && texto[i] == ' ')
        ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-'))
        negativo = texto[i++] == '-';
    if (i == texto.size())
        throw ErroConversao(std::string(texto));
    std::int64_t valor = 0;
    for (; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c < '0' || c > '9')
            throw ErroConversao(std::string(texto));
        valor = valor * 10 + (c - '0');
        if (valor > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            throw ErroConversao(std::string(texto));
    }
    if (negativo)
        valor = -valor;
    if (valor > std::numeric_limits<std::int32_t>::max() || valor < std::numeric_limits<std::int32_t>::min())
        throw ErroConversao(std::string(texto));
    return static_cast<std::int32_t>(valor);
}

std::int64_t HoraParaSegundos(std::string_view horas, std::string_view minutos, std::string_view segundos)
{
    const std::int64_t h = StrToInt(horas);
    const std::int64_t m = StrToInt(minutos);
    const std::int64_t s = StrToInt(segundos);
    return h * 3600 + m * 60 + s;
}

std::int32_t ValorParteTempo(std::string_view texto)
{
    const std::string digitos = Apara(texto);
    return digitos.empty() ? 0 : StrToInt(digitos);
}

std::string SegundosParaHora(std::int32_t segundos)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%02d:%02d:%02d", segundos / 3600, (segundos % 3600) / 60, (segundos % 3600) % 60);
    return texto;
}

std::string Apara(std::string_view texto)
{
    std::size_t inicio = 0, fim = texto.size();
    while (inicio < fim && static_cast<unsigned char>(texto[inicio]) <= 32)
        ++inicio;
    while (fim > inicio && static_cast<unsigned char>(texto[fim - 1]) <= 32)
        --fim;
    return std::string(texto.substr(inicio, fim - inicio));
}

} // namespace kvr
