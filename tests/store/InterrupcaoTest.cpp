// A rewrite killed at any instant leaves the old content or the new one, never a part, and no stray *.TXT.
// The writer is a forked child killed with SIGKILL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "EscritorInterrompido.h"

namespace kvr::teste {
namespace {

using InterrupcaoTest = EscritorInterrompidoTest;

TEST_F(InterrupcaoTest, GravacaoMortaDeixaOVelhoOuONovo)
{
    const auto fim = Relogio::now() + std::chrono::milliseconds(2000);
    while (Relogio::now() < fim && !HasFailure()) {
        int canal[2];
        ASSERT_EQ(::pipe(canal), 0);
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            ::close(canal[0]);
            const char pronto = 1;
            if (::write(canal[1], &pronto, 1) != 1)
                ::_exit(2);
            GravaAsDuasTabelasSemParar(pasta_);
            ::_exit(1);
        }
        ::close(canal[1]);
        char pronto = 0;
        ASSERT_EQ(::read(canal[0], &pronto, 1), 1);
        ::close(canal[0]);
        std::this_thread::sleep_for(Espera());
        ::kill(filho, SIGKILL);
        int estado = 0;
        ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
        ASSERT_TRUE(WIFSIGNALED(estado)) << "the writer stopped by itself, status " << estado;
        ConfereAposMorte();
    }
    Resumo();
}

} // namespace
} // namespace kvr::teste
