#include "store/Agora.h"

#include <utility>

namespace kvr {

namespace {
FonteHora& Fonte()
{
    static FonteHora fonte;
    return fonte;
}
} // namespace

void DefineFonteHora(FonteHora fonte)
{
    Fonte() = std::move(fonte);
}

std::chrono::system_clock::time_point Agora()
{
    const FonteHora& fonte = Fonte();
    return fonte ? fonte() : std::chrono::system_clock::now();
}

} // namespace kvr
