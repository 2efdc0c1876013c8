// Any bytes through the text rules: the name rule, the integer conversion, the time texts and the
// Windows-1252 <-> UTF-8 conversion keep their promises.
#include <charconv>
#include <limits>
#include <optional>

#include "ApoioFuzz.h"
#include "store/Cp1252.h"
#include "store/Erros.h"
#include "store/Registros.h"
#include "store/RegrasTexto.h"

namespace {

bool Utf8Valido(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 2 && b < 0xC2))
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// The integer rule written another way: blanks, an optional sign, at least one digit, nothing else,
// inside the signed 32-bit range.
std::optional<std::int32_t> InteiroEsperado(std::string_view texto)
{
    std::size_t i = texto.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return std::nullopt;
    bool negativo = false;
    if (texto[i] == '+' || texto[i] == '-')
        negativo = texto[i++] == '-';
    const std::string_view digitos = texto.substr(i);
    if (digitos.empty() || digitos.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::size_t primeiro = digitos.find_first_not_of('0');
    const std::string_view significativos = primeiro == std::string_view::npos ? "0" : digitos.substr(primeiro);
    if (significativos.size() > 10)
        return std::nullopt;
    std::int64_t valor = 0;
    std::from_chars(significativos.data(), significativos.data() + significativos.size(), valor);
    if (negativo)
        valor = -valor;
    if (valor < std::numeric_limits<std::int32_t>::min() || valor > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(valor);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    using namespace kvr;
    const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);

    // Name rule: only A-Z, 0-9 and "_", at most 60, and applying it again changes nothing.
    const std::string nome = TiraChrEspecial(bytes);
    KVR_EXIGE(nome.size() <= LarguraNomeFei);
    KVR_EXIGE(nome.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos);
    KVR_EXIGE(TiraChrEspecial(nome) == nome);

    // Integer conversion: accepts exactly what the rule accepts, with the same value.
    const std::optional<std::int32_t> esperado = InteiroEsperado(bytes);
    std::optional<std::int32_t> obtido;
    try {
        obtido = StrToInt(bytes);
    } catch (const ErroConversao&) {
    }
    KVR_EXIGE(obtido == esperado);

    // Times: every 16-bit value gives "hh:mm:ss" and reads back as itself.
    if (tamanho >= 2) {
        const std::int32_t segundos = dados[0] | (dados[1] << 8);
        const std::string hora = SegundosParaHora(segundos);
        KVR_EXIGE(hora.size() == 8 && hora[2] == ':' && hora[5] == ':');
        KVR_EXIGE(HoraParaSegundos(hora.substr(0, 2), hora.substr(3, 2), hora.substr(6, 2)) == segundos);
    }

    // Windows-1252 -> UTF-8 gives valid UTF-8 and comes back byte for byte; UTF-8 -> Windows-1252
    // never grows.
    const std::string utf8 = Cp1252ParaUtf8(bytes);
    KVR_EXIGE(Utf8Valido(utf8));
    KVR_EXIGE(Utf8ParaCp1252(utf8) == bytes);
    KVR_EXIGE(Utf8ParaCp1252(bytes).size() <= tamanho);

    // Trimming leaves no character 0..32 at either end and only removes them.
    const std::string aparado = Apara(bytes);
    KVR_EXIGE(aparado.empty() || (static_cast<unsigned char>(aparado.front()) > 32 && static_cast<unsigned char>(aparado.back()) > 32));
    KVR_EXIGE(bytes.find(aparado) != std::string_view::npos);
    return 0;
}
