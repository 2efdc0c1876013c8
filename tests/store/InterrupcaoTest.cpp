// A rewrite killed at any instant leaves the old content or the new one, never a part, and no stray *.TXT.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "PastaDic.h"
#include "store/ArquivoDic.h"
#include "store/GravacaoAtomica.h"

namespace kvr::teste {
namespace {

using Relogio = std::chrono::steady_clock;

// The largest table there is: 100 records with names of 60 characters.
ArmazemDic TabelaGrande(const fs::path& pasta, char letra)
{
    ArmazemDic armazem(pasta);
    for (int i = 0; i < MaxFei; ++i) {
        std::string nome(LarguraNomeFei, letra);
        nome.replace(0, 3, std::to_string(100 + i));
        armazem.BufferFei[i] = {TipoPM, nome, static_cast<std::uint16_t>(60000 + i)};
    }
    armazem.TabelaFeiCompleta = true; // as after reading the file it came from
    return armazem;
}

bool TerminaEmTxt(std::string nome)
{
    if (nome.size() < 4)
        return false;
    for (char& c : nome)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return nome.compare(nome.size() - 4, 4, ".TXT") == 0;
}

using InterrupcaoTest = PastaDicTest;

TEST_F(InterrupcaoTest, GravacaoMortaDeixaOVelhoOuONovo)
{
    ArmazemDic tabelaA = TabelaGrande(pasta_, 'A');
    ArmazemDic tabelaB = TabelaGrande(pasta_, 'B');
    GravaArqDicionario(tabelaB, "DIC");
    const std::string conteudoB = Conteudo("DIC");
    // Time one write, so the kills spread over the whole of one.
    const auto antes = Relogio::now();
    for (int i = 0; i < 5; ++i)
        GravaArqDicionario(tabelaA, "DIC");
    const auto umaGravacao = std::chrono::duration_cast<std::chrono::microseconds>(Relogio::now() - antes) / 5;
    const std::string conteudoA = Conteudo("DIC");
    ASSERT_NE(conteudoA, conteudoB);
    ASSERT_GT(conteudoA.size(), 7000u);

    std::random_device semente;
    std::mt19937 aleatorio(semente());
    std::uniform_int_distribution<long> espera(0, 3 * std::max<long>(umaGravacao.count(), 100));
    int mortes = 0, viuA = 0, viuB = 0, temporariosDeixados = 0;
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
            try {
                for (;;) {
                    GravaArqDicionario(tabelaB, "DIC");
                    GravaArqDicionario(tabelaA, "DIC");
                }
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(canal[1]);
        char pronto = 0;
        ASSERT_EQ(::read(canal[0], &pronto, 1), 1);
        ::close(canal[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(espera(aleatorio)));
        ::kill(filho, SIGKILL);
        int estado = 0;
        ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
        ASSERT_TRUE(WIFSIGNALED(estado)) << "the writer stopped by itself, status " << estado;
        ++mortes;

        const std::string conteudo = Conteudo("DIC");
        if (conteudo == conteudoA)
            ++viuA;
        else if (conteudo == conteudoB)
            ++viuB;
        else
            ADD_FAILURE() << "after kill " << mortes << " the file holds " << conteudo.size() << " bytes of neither";

        for (const std::string& nome : NomesNaPasta(pasta_)) {
            if (nome == "DIC.TXT")
                continue;
            EXPECT_FALSE(TerminaEmTxt(nome)) << nome;
            EXPECT_EQ(nome.rfind(std::string(PrefixoTemporario), 0), 0u) << nome;
            ++temporariosDeixados;
            fs::remove(pasta_ / nome);
        }
    }
    std::printf("[ interruption ] %d kills checked (one write takes %ld us): %d held table A, %d table B, %d left a temporary file\n",
                mortes, static_cast<long>(umaGravacao.count()), viuA, viuB, temporariosDeixados);
    // Kills landed on both sides of a replacement, so both outcomes were really checked.
    EXPECT_GT(viuA, 0);
    EXPECT_GT(viuB, 0);
}

} // namespace
} // namespace kvr::teste
