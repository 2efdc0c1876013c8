#include "store/FormaDic.h"

#include <algorithm>

#include "store/Registros.h"

namespace kvr {

namespace {
// Bytes no writer puts in a name: C0 controls, DEL and the five Windows-1252 leaves unassigned.
bool ByteDeControle(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90
           || byte == 0x9D;
}

std::string NaLinha(int numero, const char* problema)
{
    return "a linha " + std::to_string(numero) + " " + problema;
}
} // namespace

std::optional<std::string> ProblemaDeForma(std::string_view conteudo)
{
    // A byte 26 may end a text file, as it ends every reading of one.
    if (!conteudo.empty() && conteudo.back() == '\x1A')
        conteudo.remove_suffix(1);
    int numero = 0;
    while (!conteudo.empty()) {
        ++numero;
        const std::size_t fim = conteudo.find("\r\n");
        if (fim == std::string_view::npos || conteudo.substr(0, fim).find_first_of("\r\n") != std::string_view::npos)
            return NaLinha(numero, "n\xE3o termina com CR LF");
        const std::string_view linha = conteudo.substr(0, fim);
        conteudo.remove_prefix(fim + 2);

        // Type, name and time, each closed by its comma, and nothing after the third.
        if (std::count(linha.begin(), linha.end(), ',') != 3 || linha.back() != ',')
            return NaLinha(numero, "n\xE3o tem tipo, nome e tempo, cada um seguido de v\xEDrgula");
        const std::size_t v1 = linha.find(','), v2 = linha.find(',', v1 + 1);
        const std::string_view tipo = linha.substr(0, v1);
        const std::string_view nome = linha.substr(v1 + 1, v2 - v1 - 1);
        const std::string_view tempo = linha.substr(v2 + 1, linha.size() - v2 - 2);
        if (tipo.size() != 2 || TipoDeTexto(tipo) == TipoNenhum)
            return NaLinha(numero, "tem um tipo desconhecido");
        if (nome.empty() || nome.front() == '*' || nome.size() > LarguraNomeFei)
            return NaLinha(numero, "n\xE3o tem um nome de 1 a 60 caracteres");
        if (std::any_of(nome.begin(), nome.end(), [](char c) { return ByteDeControle(static_cast<unsigned char>(c)); }))
            return NaLinha(numero, "tem um caractere de controle no nome");
        if (tempo.empty() || tempo.size() > 5
            || !std::all_of(tempo.begin(), tempo.end(), [](char c) { return c >= '0' && c <= '9'; })
            || std::stol(std::string(tempo)) > 65535)
            return NaLinha(numero, "n\xE3o tem um tempo de 0 a 65535 segundos");
    }
    return std::nullopt;
}

} // namespace kvr
