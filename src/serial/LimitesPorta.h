#pragma once
// What both serial ports keep to: the write's time limit, the output queue, how far reads run ahead of
// the link, and one byte's time on the line.
#include <chrono>

namespace kvr::serial {

constexpr int EsperaEscritaMs = 1000;
constexpr int TamanhoFilaSaida = 2048;
// No further ahead than this: the rest waits in the driver, whose full queue lowers RTS and so holds the
// handheld back, as a small input queue does.
constexpr int TamanhoBufferLeitura = 4096;
// One byte at 115200 baud, 8N1.
constexpr std::chrono::microseconds TempoPorByte{87};

} // namespace kvr::serial
