#pragma once
// Command frames: four 0xFF bytes and a command code, the same in both directions, with no length,
// checksum or escaping. Every byte outside a frame is data of the command that came last.
#include <cstdint>

#include "link/EstadoLink.h"
#include "link/PortaSerial.h"
#include "link/Protocolo.h"

namespace kvr::link {

using protocolo::BytePrefixo;
using protocolo::TamanhoQuadro;

// Results of TrataByteRx outside 0..255. The dispatcher takes no action on them.
constexpr std::uint16_t ResultadoPrefixo = 0x100; // the 2nd, 3rd or 4th 0xFF of a prefix
constexpr std::uint16_t ResultadoQuebra = 0x101;  // a byte that broke an unfinished prefix; it is lost

// Writes the frame for `codigo` in one block write; returns how many of its bytes went out within the
// write's second (fewer than all: the port did not take them).
int EnviaComando(PortaSerial& porta, std::uint8_t codigo);

// Classifies one received byte and updates EstadoRx and ComandoAtual:
// - the first 0xFF of a prefix yields 0 (an answer from the handheld);
// - the byte after four 0xFF is the command code: it becomes ComandoAtual and is the result;
// - any other byte outside a prefix is data: the result is ComandoAtual;
// - the further 0xFF of a prefix and a byte that breaks a prefix yield the two values above.
std::uint16_t TrataByteRx(EstadoLink& estado, std::uint8_t byte);

} // namespace kvr::link
