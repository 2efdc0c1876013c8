#pragma once
// What the interruption tests share: a writer process alternates two large tables in DIC.TXT and is
// ended at random instants, and after each end the folder must hold one table whole and nothing that
// passes for a dictionary. How the writer starts and dies is each platform's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <string>

#include "PastaDic.h"
#include "support/Progresso.h"
#include "store/ArquivoDic.h"
#include "store/GravacaoAtomica.h"

namespace kvr::teste {

// The largest table there is: 100 records with names of 60 characters.
inline ArmazemDic TabelaGrande(const fs::path& pasta, char letra)
{
    ArmazemDic armazem(pasta);
    for (int i = 0; i < MaxFei; ++i) {
        std::string nome(LarguraNomeFei, letra);
        nome.replace(0, 3, std::to_string(100 + i));
        armazem.BufferFei[i] = {TipoPM, nome, static_cast<std::uint16_t>(60000 + i)};
    }
    armazem.TabelaFeiCompleta = true; // built by hand: tied to no file it was read from
    return armazem;
}

// Writes a hand-built table over whatever the file holds (the two tables take turns on one file).
inline void GravaPorCima(ArmazemDic& tabela, const std::string& nome)
{
    tabela.OrigemFei.reset();
    GravaArqDicionario(tabela, nome);
}

// What the writer does until it is ended: table B, then table A, over and over. Returns on an error.
inline void GravaAsDuasTabelasSemParar(const fs::path& pasta)
{
    ArmazemDic tabelaA = TabelaGrande(pasta, 'A');
    ArmazemDic tabelaB = TabelaGrande(pasta, 'B');
    try {
        for (;;) {
            GravaPorCima(tabelaB, "DIC");
            GravaPorCima(tabelaA, "DIC");
        }
    } catch (...) {
    }
}

class EscritorInterrompidoTest : public PastaDicTest {
protected:
    using Relogio = std::chrono::steady_clock;

    void SetUp() override
    {
        PastaDicTest::SetUp();
        ArmazemDic tabelaA = TabelaGrande(pasta_, 'A');
        ArmazemDic tabelaB = TabelaGrande(pasta_, 'B');
        GravaPorCima(tabelaB, "DIC");
        conteudoB_ = Conteudo("DIC");
        // Time one write, so the kills spread over the whole of one.
        const auto antes = Relogio::now();
        for (int i = 0; i < 5; ++i)
            GravaPorCima(tabelaA, "DIC");
        umaGravacao_ = std::chrono::duration_cast<std::chrono::microseconds>(Relogio::now() - antes) / 5;
        conteudoA_ = Conteudo("DIC");
        ASSERT_NE(conteudoA_, conteudoB_);
        ASSERT_GT(conteudoA_.size(), 7000u);
    }

    // A random wait that spreads the kills over about three writes.
    std::chrono::microseconds Espera()
    {
        std::uniform_int_distribution<long> espera(0, 3 * std::max<long>(umaGravacao_.count(), 100));
        return std::chrono::microseconds(espera(aleatorio_));
    }

    // After a kill: DIC.TXT holds one table whole; any other name is a temporary file, removed here.
    void ConfereAposMorte()
    {
        ++mortes_;
        const std::string conteudo = Conteudo("DIC");
        if (conteudo == conteudoA_)
            ++viuA_;
        else if (conteudo == conteudoB_)
            ++viuB_;
        else
            ADD_FAILURE() << "after kill " << mortes_ << " the file holds " << conteudo.size() << " bytes of neither";

        for (const std::string& nome : NomesNaPasta(pasta_)) {
            if (nome == "DIC.TXT")
                continue;
            EXPECT_FALSE(TerminaEmTxt(nome)) << nome;
            EXPECT_EQ(nome.rfind(std::string(PrefixoTemporario), 0), 0u) << nome;
            ++temporariosDeixados_;
            fs::remove(pasta_ / fs::u8path(nome));
        }
    }

    bool ViuAsDuas() const { return viuA_ > 0 && viuB_ > 0; }

    void Resumo()
    {
        LinhaDeProgresso("interrupted writes",
                         std::to_string(mortes_) + " kills checked (one write takes "
                             + std::to_string(umaGravacao_.count()) + " us): " + std::to_string(viuA_)
                             + " held table A, " + std::to_string(viuB_) + " table B, "
                             + std::to_string(temporariosDeixados_) + " left a temporary file");
        // Kills landed on both sides of a replacement, so both outcomes were really checked.
        EXPECT_GT(viuA_, 0);
        EXPECT_GT(viuB_, 0);
    }

private:
    static bool TerminaEmTxt(std::string nome)
    {
        if (nome.size() < 4)
            return false;
        for (char& c : nome)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return nome.compare(nome.size() - 4, 4, ".TXT") == 0;
    }

    std::string conteudoA_, conteudoB_;
    std::chrono::microseconds umaGravacao_{};
    std::mt19937 aleatorio_{SementeDoTeste("interrupted writes")};
    int mortes_ = 0, viuA_ = 0, viuB_ = 0, temporariosDeixados_ = 0;
};

} // namespace kvr::teste
