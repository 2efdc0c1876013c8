#pragma once
// The wall clock that dates kept copies, set by a test: any instant, set back or forward at will, for as
// long as the object lives. Header only, standard C++ only (the store's tests build it for Windows too).
#include <chrono>
#include <ctime>

#include "store/Agora.h"

namespace kvr::teste {

class RelogioCivil {
public:
    explicit RelogioCivil(std::chrono::system_clock::time_point agora) : agora_(agora)
    {
        DefineFonteHora([this] { return agora_; });
    }
    ~RelogioCivil() { DefineFonteHora({}); }
    RelogioCivil(const RelogioCivil&) = delete;
    RelogioCivil& operator=(const RelogioCivil&) = delete;

    void Define(std::chrono::system_clock::time_point agora) { agora_ = agora; }
    void Avanca(std::chrono::seconds quanto) { agora_ += quanto; }

private:
    std::chrono::system_clock::time_point agora_;
};

// A local date and time, whatever the machine's zone.
inline std::chrono::system_clock::time_point Instante(int ano, int mes, int dia, int hora = 12, int minuto = 0,
                                                      int segundo = 0)
{
    std::tm tm{};
    tm.tm_year = ano - 1900;
    tm.tm_mon = mes - 1;
    tm.tm_mday = dia;
    tm.tm_hour = hora;
    tm.tm_min = minuto;
    tm.tm_sec = segundo;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

} // namespace kvr::teste
