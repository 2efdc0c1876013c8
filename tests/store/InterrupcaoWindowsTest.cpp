// A rewrite ended at any instant leaves the old content or the new one, never a part, and no stray *.TXT.
// The writer is this test program started again, ended with TerminateProcess.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "EscritorInterrompido.h"

namespace kvr::teste {
namespace {

// In the writer's environment: its folder and the event it sets once it starts writing.
constexpr const wchar_t* VariavelPasta = L"KVR_TESTE_ESCRITOR_PASTA";
constexpr const wchar_t* VariavelPronto = L"KVR_TESTE_ESCRITOR_PRONTO";
constexpr UINT CodigoTerminado = 0x4B56;

// Started as the writer, the program writes until it is ended and never reaches its tests.
const bool ComoEscritor = [] {
    const wchar_t* pasta = ::_wgetenv(VariavelPasta);
    const wchar_t* pronto = ::_wgetenv(VariavelPronto);
    if (!pasta || !pronto)
        return false;
    const HANDLE evento = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, pronto);
    if (!evento || !::SetEvent(evento))
        ::ExitProcess(2);
    GravaAsDuasTabelasSemParar(pasta);
    ::ExitProcess(1);
}();

using InterruptedWrites = EscritorInterrompidoTest;

TEST_F(InterruptedWrites, ATerminatedWriteLeavesTheOldContentOrTheNew)
{
    ASSERT_FALSE(ComoEscritor);
    std::wstring programa(MAX_PATH, L'\0');
    programa.resize(::GetModuleFileNameW(nullptr, programa.data(), MAX_PATH));
    ASSERT_FALSE(programa.empty());
    const std::wstring nomeEvento = L"kvr-teste-escritor-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE pronto = ::CreateEventW(nullptr, FALSE, FALSE, nomeEvento.c_str());
    ASSERT_NE(pronto, nullptr);
    ::SetEnvironmentVariableW(VariavelPasta, pasta_.c_str());
    ::SetEnvironmentVariableW(VariavelPronto, nomeEvento.c_str());

    // A process start takes long here, so the kills go on past the first 2 s until both outcomes were seen.
    const auto inicio = Relogio::now();
    while (!HasFailure() && Relogio::now() - inicio < std::chrono::seconds(20)
           && (Relogio::now() - inicio < std::chrono::seconds(2) || !ViuAsDuas())) {
        std::wstring linha = L"\"" + programa + L"\"";
        STARTUPINFOW inicioProcesso{};
        inicioProcesso.cb = sizeof inicioProcesso;
        PROCESS_INFORMATION processo{};
        ASSERT_TRUE(::CreateProcessW(programa.c_str(), linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                     &inicioProcesso, &processo))
            << "error " << ::GetLastError();
        const DWORD esperou = ::WaitForSingleObject(pronto, 30000);
        // A busy wait: the system's sleep is counted in whole timer ticks.
        const auto fimEspera = Relogio::now() + Espera();
        while (Relogio::now() < fimEspera) {
        }
        ::TerminateProcess(processo.hProcess, CodigoTerminado);
        ::WaitForSingleObject(processo.hProcess, INFINITE);
        DWORD codigo = 0;
        ::GetExitCodeProcess(processo.hProcess, &codigo);
        ::CloseHandle(processo.hThread);
        ::CloseHandle(processo.hProcess);
        ASSERT_EQ(esperou, WAIT_OBJECT_0) << "the writer never started";
        ASSERT_EQ(codigo, CodigoTerminado) << "the writer stopped by itself";
        ConfereAposMorte();
    }
    ::SetEnvironmentVariableW(VariavelPasta, nullptr);
    ::SetEnvironmentVariableW(VariavelPronto, nullptr);
    ::CloseHandle(pronto);
    Resumo();
}

} // namespace
} // namespace kvr::teste
