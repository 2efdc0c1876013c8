#include "link/Quadros.h"

namespace kvr::link {

int EnviaComando(PortaSerial& porta, std::uint8_t codigo)
{
    const std::uint8_t quadro[TamanhoQuadro] = {BytePrefixo, BytePrefixo, BytePrefixo, BytePrefixo, codigo};
    return porta.EscreveBloco(quadro, TamanhoQuadro);
}

std::uint16_t TrataByteRx(EstadoLink& estado, std::uint8_t byte)
{
    switch (estado.EstadoRx) {
    case 0:
        if (byte == BytePrefixo) {
            estado.EstadoRx = 1;
            return 0;
        }
        return estado.ComandoAtual;
    case 1:
    case 2:
    case 3:
        if (byte == BytePrefixo) {
            ++estado.EstadoRx;
            return ResultadoPrefixo;
        }
        estado.EstadoRx = 0;
        return ResultadoQuebra;
    default: // 4: the command code, 0xFF included
        estado.EstadoRx = 0;
        estado.ComandoAtual = byte;
        return byte;
    }
}

} // namespace kvr::link
