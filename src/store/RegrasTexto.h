#pragma once
// Name and time rules.
#include <cstdint>
#include <string>
#include <string_view>

namespace kvr {

// Upper-case letters, digits and "_" only; accented letters lose their accent; at most 60 characters.
std::string TiraChrEspecial(std::string_view nome);

// Signed decimal with leading blanks and a sign; throws ErroConversao.
std::int32_t StrToInt(std::string_view texto);

std::int64_t HoraParaSegundos(std::string_view horas, std::string_view minutos, std::string_view segundos);
std::string SegundosParaHora(std::int32_t segundos); // "hh:mm:ss"

// One part of a time as its editor holds it: the digits typed, wherever they stand in the two places
// ("5", "5 " and " 5" are 5, never 50); an empty part is 0. Throws ErroConversao for anything else.
std::int32_t ValorParteTempo(std::string_view texto);

// Characters 0..32 removed at both ends.
std::string Apara(std::string_view texto);

} // namespace kvr
