// A kept copy against the dictionary now: what was added since, removed, changed in type or time, and
// moved, each told once (a feature both changed and moved, twice).
#include <gtest/gtest.h>

#include <sstream>

#include "store/Comparacao.h"

namespace kvr::teste {
namespace {

// "PM:A:0 LC:B:0": a feature list written short.
std::vector<RegistroFei> Lista(const std::string& texto)
{
    std::vector<RegistroFei> feicoes;
    std::istringstream entrada(texto);
    for (std::string item; entrada >> item;) {
        const std::size_t a = item.find(':'), b = item.rfind(':');
        const std::string tipo = item.substr(0, a);
        feicoes.push_back({tipo == "PM" ? TipoPM : tipo == "LC" ? TipoLC : tipo == "AC" ? TipoAC : TipoMA,
                           item.substr(a + 1, b - a - 1), static_cast<std::uint16_t>(std::stoi(item.substr(b + 1)))});
    }
    return feicoes;
}

// Each difference as "+B@1" (added, its row now), "-B@1" (removed, its row in the copy), "~B" (changed),
// "^B 1>3" (moved from the copy's row to the current one).
std::string Texto(const std::vector<DiferencaFeicao>& diferencas)
{
    std::string texto;
    for (const DiferencaFeicao& d : diferencas) {
        using T = DiferencaFeicao::Tipo;
        std::string um;
        switch (d.Qual) {
        case T::Incluida: um = "+" + d.NoAtual.Nome + "@" + std::to_string(d.PosicaoAtual); break;
        case T::Excluida: um = "-" + d.NaCopia.Nome + "@" + std::to_string(d.PosicaoCopia); break;
        case T::Alterada: um = "~" + d.NoAtual.Nome; break;
        case T::Movida: um = "^" + d.NoAtual.Nome + " " + std::to_string(d.PosicaoCopia) + ">" + std::to_string(d.PosicaoAtual); break;
        }
        texto += (texto.empty() ? "" : " ") + um;
    }
    return texto;
}

TEST(ComparaFeicoes, AddedRemovedChangedAndMoved)
{
    const struct {
        const char* caso;
        const char* copia;
        const char* atual;
        const char* diferencas;
    } casos[] = {
        {"the same", "PM:A:1 LC:B:0", "PM:A:1 LC:B:0", ""},
        {"both empty", "", "", ""},
        {"one added at the end", "PM:A:1", "PM:A:1 LC:B:0", "+B@1"},
        {"one added at the start moves nothing", "PM:A:1 LC:B:0", "AC:C:0 PM:A:1 LC:B:0", "+C@0"},
        {"one removed", "PM:A:1 LC:B:0 AC:C:0", "PM:A:1 AC:C:0", "-B@1"},
        {"a time changed", "PM:A:1 LC:B:0", "PM:A:90 LC:B:0", "~A"},
        {"a type changed", "PM:A:0", "LC:A:0", "~A"},
        {"one moved to the end is one move", "PM:A:0 PM:B:0 PM:C:0 PM:D:0", "PM:B:0 PM:C:0 PM:D:0 PM:A:0", "^A 0>3"},
        {"two swapped: one of them moved", "PM:A:0 PM:B:0", "PM:B:0 PM:A:0", "^B 1>0"},
        {"changed and moved", "PM:A:0 PM:B:0 PM:C:0", "PM:B:0 PM:C:0 LC:A:5", "~A ^A 0>2"},
        {"everything at once", "PM:A:0 PM:B:0 PM:C:0 PM:D:0", "PM:D:0 PM:A:0 LC:C:0 PM:E:0", "-B@1 +E@3 ~C ^D 3>0"},
        {"all new", "PM:A:0", "PM:B:0", "-A@0 +B@0"},
        {"a name twice is matched in order", "PM:A:1 PM:A:2", "PM:A:1", "-A@1"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        EXPECT_EQ(Texto(ComparaFeicoes(Lista(caso.copia), Lista(caso.atual))), caso.diferencas);
    }
}

} // namespace
} // namespace kvr::teste
