#pragma once
// The one place where what the handheld's link tells (its outcomes, as values) becomes the user's words:
// the box a refusal or a failure shows, and the status line that says how a communication ended.
#include <chrono>
#include <optional>
#include <string>

#include "link/Desfecho.h"
#include "sessao/SessaoDic.h"

namespace kvr::sessao {

// The box `desfecho` asks for (UTF-8), or nothing when the status line alone tells it.
std::optional<Aviso> AvisoDoDesfecho(const link::Desfecho& desfecho);
// The status line for `desfecho` (UTF-8), without its time.
std::string SituacaoDoDesfecho(const link::Desfecho& desfecho);
// `texto` followed by the time of day at `quando`, as the status bar shows a transfer's end.
std::string ComHora(const std::string& texto, std::chrono::system_clock::time_point quando);

} // namespace kvr::sessao
