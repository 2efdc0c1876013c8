// Frame writing and the receive classifier.
#include <gtest/gtest.h>

#include "support/Falsos.h"
#include "link/Quadros.h"

namespace kvr::teste {
namespace {

using link::EstadoLink;
using link::ResultadoPrefixo;
using link::ResultadoQuebra;
using link::TrataByteRx;

struct Linha {
    std::uint8_t estadoRx, comando, byte;
    std::uint8_t novoEstadoRx, novoComando;
    std::uint16_t resultado;
};

TEST(TrataByteRx, EveryRowOfTheTable)
{
    const Linha linhas[] = {
        {0, 7, 0xFF, 1, 7, 0},                 // the first 0xFF of a prefix is an answer
        {0, 7, 0x41, 0, 7, 7},                 // data of the current command
        {0, 0, 0x00, 0, 0, 0},                 // data under command 0
        {1, 7, 0xFF, 2, 7, ResultadoPrefixo},  // inner 0xFF: no action
        {1, 7, 0x41, 0, 7, ResultadoQuebra},   // a broken prefix loses the byte
        {2, 7, 0xFF, 3, 7, ResultadoPrefixo},
        {2, 7, 0x05, 0, 7, ResultadoQuebra},
        {3, 7, 0xFF, 4, 7, ResultadoPrefixo},
        {3, 7, 0x00, 0, 7, ResultadoQuebra},
        {4, 7, 0x03, 0, 3, 3},                 // the command code
        {4, 7, 0xFF, 0, 255, 255},             // a fifth 0xFF is the command 255
        {4, 7, 0x00, 0, 0, 0},
    };
    for (const Linha& l : linhas) {
        EstadoLink estado;
        estado.EstadoRx = l.estadoRx;
        estado.ComandoAtual = l.comando;
        const std::uint16_t r = TrataByteRx(estado, l.byte);
        SCOPED_TRACE(testing::Message() << "EstadoRx " << int(l.estadoRx) << ", byte " << int(l.byte));
        EXPECT_EQ(r, l.resultado);
        EXPECT_EQ(estado.EstadoRx, l.novoEstadoRx);
        EXPECT_EQ(estado.ComandoAtual, l.novoComando);
    }
}

TEST(TrataByteRx, UnsettledResultsLieOutsideEveryCommandCode)
{
    EXPECT_GT(ResultadoPrefixo, 255);
    EXPECT_GT(ResultadoQuebra, 255);
}

std::vector<std::uint16_t> Classifica(EstadoLink& estado, const std::string& bytes)
{
    std::vector<std::uint16_t> r;
    for (char c : bytes)
        r.push_back(TrataByteRx(estado, static_cast<std::uint8_t>(c)));
    return r;
}

TEST(TrataByteRx, Sequences)
{
    const auto P = ResultadoPrefixo;
    {
        EstadoLink e;
        EXPECT_EQ(Classifica(e, Q(3) + "AB"), (std::vector<std::uint16_t>{0, P, P, P, 3, 3, 3}));
        EXPECT_EQ(e.ComandoAtual, 3);
    }
    {
        EstadoLink e;
        EXPECT_EQ(Classifica(e, std::string(5, '\xFF')), (std::vector<std::uint16_t>{0, P, P, P, 255}));
        // After a code the next 0xFF begins a new prefix.
        EXPECT_EQ(Classifica(e, "\xFF"), (std::vector<std::uint16_t>{0}));
    }
    {
        EstadoLink e;
        e.ComandoAtual = 5;
        EXPECT_EQ(Classifica(e, "\xFF\xFF" "A"), (std::vector<std::uint16_t>{0, P, ResultadoQuebra}));
        EXPECT_EQ(e.EstadoRx, 0);
        EXPECT_EQ(e.ComandoAtual, 5);
    }
    {
        // Six 0xFF and a code: the fifth is command 255, the sixth begins a prefix that the code breaks.
        EstadoLink e;
        EXPECT_EQ(Classifica(e, std::string(6, '\xFF') + "\x04"),
                  (std::vector<std::uint16_t>{0, P, P, P, 255, 0, ResultadoQuebra}));
    }
}

TEST(EnviaComando, WritesTheWholeFrameInOneBlock)
{
    RelogioFalso relogio;
    PortaFalsa porta(relogio);
    for (int codigo : {0, 1, 2, 255}) {
        SCOPED_TRACE(codigo);
        porta.escritas.clear();
        link::EnviaComando(porta, static_cast<std::uint8_t>(codigo));
        EXPECT_EQ(porta.escritas.size(), 1u);
        EXPECT_EQ(porta.Saida(), Q(codigo));
        for (const Escrita& escrita : porta.escritas)
            EXPECT_FALSE(escrita.UmByte);
    }
}

TEST(EnviaComando, AClosedPortFailsWithTheWriteError)
{
    RelogioFalso relogio;
    PortaFalsa porta(relogio);
    porta.aberta = false;
    try {
        link::EnviaComando(porta, 0);
        FAIL() << "no error";
    } catch (const link::ErroLink& erro) {
        EXPECT_STREQ(erro.what(), "Write error (9), Bad file descriptor");
    }
}

} // namespace
} // namespace kvr::teste
