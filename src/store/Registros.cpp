#include "store/Registros.h"

namespace kvr {

void DefineCampo(std::string& campo, std::string_view valor, std::size_t largura)
{
    campo.assign(valor.substr(0, largura));
}

std::uint64_t AcumulaResumo(std::uint64_t resumo, std::string_view bytes)
{
    for (const char c : bytes)
        resumo = (resumo ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return resumo;
}

const char* TextoTipo(std::uint8_t tipo)
{
    switch (tipo) {
    case TipoPM: return "PM";
    case TipoLC: return "LC";
    case TipoAC: return "AC";
    case TipoMA: return "MA";
    default: return nullptr;
    }
}

const char* PrefixoTipo(std::uint8_t tipo)
{
    switch (tipo) {
    case TipoPM: return "pm ";
    case TipoLC: return "lc ";
    case TipoAC: return "ac ";
    case TipoMA: return "ma ";
    default: return "";
    }
}

std::uint8_t TipoDeTexto(std::string_view campo)
{
    const std::string_view inicio = campo.substr(0, 2);
    if (inicio == "PM") return TipoPM;
    if (inicio == "LC") return TipoLC;
    if (inicio == "AC") return TipoAC;
    if (inicio == "MA") return TipoMA;
    return TipoNenhum;
}

} // namespace kvr
