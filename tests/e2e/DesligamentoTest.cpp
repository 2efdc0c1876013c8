// The handheld's side hanging up (a pulled adapter, a closed pty) while the window has the port open.
#include <ctime>

#include "support/JanelaComPty.h"

namespace kvr::teste {
namespace {

std::chrono::nanoseconds TempoDeCpuDoProcesso()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

using HangUp = JanelaComPty;

TEST_F(HangUp, IsToldOnceClosesThePortAndLeavesNoBusyLoop)
{
    Dicionario("REDE", "PM,MARCO,0,\r\n");
    AbreComPorta();
    ASSERT_TRUE(Caixas().empty());

    Palm().Desliga();
    ASSERT_TRUE(EsperaAte([&] { return !Caixas().empty(); }));
    EXPECT_FALSE(Janela().Ligacao().Porta().Aberta());

    // Left alone, the program waits: a loop on the port's error would keep a core busy.
    const auto cpuAntes = TempoDeCpuDoProcesso();
    const auto inicio = std::chrono::steady_clock::now();
    Espera(1000ms);
    const auto cpu = TempoDeCpuDoProcesso() - cpuAntes;
    const auto parede = std::chrono::steady_clock::now() - inicio;
    EXPECT_LT(cpu, 100ms) << "CPU " << std::chrono::duration<double, std::milli>(cpu).count() << " ms in "
                          << std::chrono::duration<double, std::milli>(parede).count() << " ms";

    ASSERT_EQ(Caixas().size(), 1u) << Textos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Caixas()[0].Tipo, ui::TipoCaixa::Tipada);
    EXPECT_EQ(Caixas()[0].Icone, QMessageBox::Critical);
    EXPECT_EQ(Caixas()[0].Titulo, QStringLiteral("Error"));
    EXPECT_TRUE(Caixas()[0].Texto.startsWith(QString::fromUtf8("Conexão com a porta serial perdida")));

    // The window goes on working without the port.
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("REDE"));
    EXPECT_EQ(Linhas().size(), 1);
}

} // namespace
} // namespace kvr::teste
