#pragma once
// A kept copy against the dictionary as it is now, feature by feature, so the user can tell which copy
// to restore without opening each: what was added since the copy, removed, changed (type or time) and
// moved. A feature is known by its name; a name twice in one file is matched in order.
#include <vector>

#include "store/Registros.h"

namespace kvr {

struct DiferencaFeicao {
    enum class Tipo { Incluida, Excluida, Alterada, Movida };
    Tipo Qual;
    RegistroFei NaCopia, NoAtual; // the side it is not on keeps Tipo 0
    int PosicaoCopia = -1, PosicaoAtual = -1; // 0-based rows; -1 on the side it is not on
};

// The differences from `copia` to `atual`: first those removed (in the copy's order), then added, changed
// and moved (in the current order). A feature changed and moved is told twice. Moved: out of the longest
// run of common features that kept their order, so one feature put elsewhere is one move, not every
// feature after it.
std::vector<DiferencaFeicao> ComparaFeicoes(const std::vector<RegistroFei>& copia, const std::vector<RegistroFei>& atual);

} // namespace kvr
