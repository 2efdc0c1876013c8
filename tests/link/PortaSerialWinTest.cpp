// The Win32 port alone, on the COM port named by KVR_TESTE_COM, which wine maps to a pseudo-terminal
// held by kvr-parceiro-pty (tests/wine) on the Linux side. The test asks the peer for what it needs
// through the line itself: "\0KVR:<command>\n", answered by "\0OK\n".
#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include <windows.h>

#include "app/AberturaPorta.h"
#include "link/ErroLink.h"
#include "serial/FalhaAbertura.h"
#include "serial/ListaPortas.h"
#include "serial/PortaSerialWin.h"
#include "support/Espera.h"
#include "ui/Mensagens.h"

namespace kvr::teste {
namespace {

using namespace std::chrono_literals;

const std::string Ok("\0OK\n", 4);

class PortaCom : public ::testing::Test {
protected:
    void SetUp() override
    {
        nome = qEnvironmentVariable("KVR_TESTE_COM");
        if (nome.isEmpty())
            GTEST_SKIP() << "KVR_TESTE_COM names no COM port mapped to a pseudo-terminal (scripts/test-windows.sh)";
        // The peer makes a new pty after a hang-up: wait for it.
        for (int vez = 0; vez < 50; ++vez) {
            try {
                porta.Abre(nome);
                break;
            } catch (const link::ErroLink&) {
                std::this_thread::sleep_for(100ms);
            }
        }
        ASSERT_TRUE(porta.Aberta()) << nome.toStdString();
        QObject::connect(&porta, &link::PortaSerial::BytesRecebidos, [this] { ++avisos; });
        QObject::connect(&porta, &link::PortaSerial::PortaPerdida, [this] { ++perdas; });
    }

    void Escreve(const std::string& bytes)
    {
        ASSERT_EQ(porta.EscreveBloco(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size())),
                  static_cast<int>(bytes.size()));
    }
    // Everything the port has read ahead, taken.
    void Toma()
    {
        std::uint8_t buffer[1024];
        while (porta.BytesEsperando() > 0) {
            const int n = porta.Le(buffer, 1024);
            recebido.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
        }
    }
    // Sends a command and waits for the peer's answer, taking what arrives on the way.
    bool Comando(const std::string& comando)
    {
        Escreve(std::string("\0KVR:", 5) + comando + "\n");
        return EsperaAte([&] {
            Toma();
            return recebido.size() >= Ok.size() && recebido.compare(recebido.size() - Ok.size(), Ok.size(), Ok) == 0;
        }, 5s);
    }

    QString nome;
    serial::PortaSerialWin porta;
    std::string recebido;
    int avisos = 0;
    int perdas = 0;
};

TEST_F(PortaCom, CarriesEveryByteValueBothWays)
{
    EXPECT_EQ(porta.Dispositivo(), nome);
    EXPECT_EQ(porta.EspacoLivreSaida(), 2048);
    ASSERT_TRUE(Comando("eco"));
    recebido.clear();
    avisos = 0;
    std::string todos;
    for (int b = 255; b >= 0; --b) // "\0" then 0xFF...: no command mark
        todos += static_cast<char>(b);
    Escreve(todos);
    EXPECT_TRUE(porta.EscreveByte(0x0D));
    EXPECT_LT(porta.TempoDesdeASaida(), 200ms);
    // The port says when bytes wait, from the event loop.
    ASSERT_TRUE(EsperaAte([&] { return avisos > 0; }, 5s));
    EXPECT_GT(porta.BytesEsperando(), 0);
    ASSERT_TRUE(EsperaAte([&] {
        Toma();
        return recebido.size() >= todos.size() + 1;
    }, 5s));
    EXPECT_TRUE(recebido == todos + "\r") << recebido.size();
    std::uint8_t nada[4];
    EXPECT_EQ(porta.Le(nada, 4), 0); // nothing waits: no waiting either

    // Closed and opened again, the same port works on.
    porta.Fecha();
    EXPECT_FALSE(porta.Aberta());
    EXPECT_EQ(porta.EspacoLivreSaida(), 0);
    EXPECT_THROW(porta.EscreveByte(1), link::ErroLink);
    ASSERT_NO_THROW(porta.Abre(nome));
    recebido.clear();
    ASSERT_TRUE(Comando("ping"));
    EXPECT_EQ(recebido, Ok);
    EXPECT_EQ(perdas, 0);
}

TEST_F(PortaCom, ReadsNoFurtherAheadThan4KiBAndLosesNothing)
{
    const int quantos = 20000;
    Escreve(std::string("\0KVR:rajada ", 12) + std::to_string(quantos) + "\n");
    // The event loop runs but nobody takes anything: the port holds 4 KiB, the rest waits in the line.
    Espera(500ms);
    EXPECT_EQ(porta.BytesEsperando(), 4096);
    ASSERT_TRUE(EsperaAte([&] {
        Toma();
        return recebido.size() >= quantos + Ok.size();
    }, 10s));
    ASSERT_EQ(recebido.size(), quantos + Ok.size());
    bool emOrdem = true;
    for (int i = 0; i < quantos && emOrdem; ++i)
        emOrdem = static_cast<unsigned char>(recebido[static_cast<std::size_t>(i)]) == i % 251;
    EXPECT_TRUE(emOrdem);
    EXPECT_EQ(recebido.substr(quantos), Ok);
}

TEST_F(PortaCom, DroppingTheInputLeavesNothingOfWhatWaited)
{
    ASSERT_TRUE(Comando("rajada 3000"));
    // All of it waits in the port now, and nothing more is coming.
    Escreve(std::string("\0KVR:rajada 3000\n", 17));
    ASSERT_TRUE(EsperaAte([&] { return porta.BytesEsperando() >= 3004; }, 5s));
    porta.DescartaEntrada();
    EXPECT_EQ(porta.BytesEsperando(), 0);
    recebido.clear();
    ASSERT_TRUE(Comando("ping"));
    EXPECT_EQ(recebido, Ok); // the port reads on, and only what came after
}

TEST_F(PortaCom, APulledLineIsToldOnceAndClosesThePort)
{
    Escreve(std::string("\0KVR:fecha 300\n", 15));
    ASSERT_TRUE(EsperaAte([&] { return perdas > 0; }, 3s));
    EXPECT_FALSE(porta.Aberta());
    Espera(500ms);
    EXPECT_EQ(perdas, 1);
    EXPECT_THROW(porta.EscreveByte('x'), link::ErroLink);
    EXPECT_EQ(porta.EspacoLivreSaida(), 0);
}

TEST_F(PortaCom, AWriteOnAHungUpLineFailsAsALostLine)
{
    Escreve(std::string("\0KVR:fecha 300\n", 15));
    // An upload handles no event: its next byte is what finds the line gone.
    std::this_thread::sleep_for(150ms);
    EXPECT_THROW(porta.EscreveByte('x'), link::ErroLinhaPerdida);
    EXPECT_THROW(porta.EscreveByte('x'), link::ErroLinhaPerdida); // at once, until the loss is handled
    ASSERT_TRUE(EsperaAte([&] { return perdas > 0; }, 2s));
    Espera(200ms);
    EXPECT_EQ(perdas, 1);
    EXPECT_FALSE(porta.Aberta());
}

TEST_F(PortaCom, OpenedFromTheSettingsALostPortIsToldToTheUserOnce)
{
    porta.Fecha();
    const QString chave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Lorvane-teste-porta-%1").arg(::GetCurrentProcessId());
    QSettings settings(chave, QSettings::NativeFormat);
    settings.setValue(QStringLiteral("Dispositivo Serial"), nome);
    ui::Mensagens::ModoRoteiro(true);
    ui::Mensagens::LimpaRoteiro();
    QWidget janela;
    AberturaPorta abertura(porta, &janela, nullptr);
    ASSERT_TRUE(abertura.Abre(settings));
    EXPECT_TRUE(ui::Mensagens::Mostradas().empty());
    Escreve(std::string("\0KVR:fecha 300\n", 15));
    ASSERT_TRUE(EsperaAte([&] { return !ui::Mensagens::Mostradas().empty(); }, 3s));
    Espera(300ms);
    ASSERT_EQ(ui::Mensagens::Mostradas().size(), 1u);
    EXPECT_EQ(ui::Mensagens::Mostradas()[0].Icone, QMessageBox::Critical);
    EXPECT_TRUE(abertura.Situacao().Falha && abertura.Situacao().Falha->Motivo == serial::MotivoFalha::Perdida);
    settings.clear();
    ::RegDeleteKeyW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(chave.mid(18).utf16()));
    ui::Mensagens::LimpaRoteiro();
    ui::Mensagens::ModoRoteiro(false);
}

// A driver whose output queue empties at the line's pace, or not at all while CTS is held low: the
// real writes go to the pty, the queue and the clock are the test's.
class FilaLenta : public serial::FilaSaidaWin {
public:
    int NaFila(void*) override
    {
        ++consultas;
        if (presa)
            return 5;
        const auto passou = agora - inicioEscrita;
        const int restantes = bytes - static_cast<int>(passou / std::chrono::microseconds(87));
        return std::max(0, restantes);
    }
    void Dorme(std::chrono::microseconds tempo) override { agora += tempo; }
    std::chrono::nanoseconds Agora() override { return agora; }

    std::chrono::nanoseconds agora{std::chrono::seconds(100)};
    std::chrono::nanoseconds inicioEscrita{};
    int bytes = 0;
    bool presa = false;
    int consultas = 0;
};

TEST_F(PortaCom, AWriteReturnsOnceTheDriverHasSentItsBytesOrAfterOneSecond)
{
    FilaLenta fila;
    porta.DefineFilaSaida(&fila);
    const std::string bloco(100, 'a');
    fila.inicioEscrita = fila.agora;
    fila.bytes = 100;
    Escreve(bloco);
    // Returned only when the queue was empty, 100 bytes of 87 µs later; the pause counts from there.
    EXPECT_GE(fila.agora - fila.inicioEscrita, 100 * 87us);
    EXPECT_LT(fila.agora - fila.inicioEscrita, 100 * 87us + 1ms);
    EXPECT_EQ(porta.TempoDesdeASaida(), 0ns);

    // The handheld holds CTS low: the write gives up after its second, returning 0.
    fila.presa = true;
    const auto antes = fila.agora;
    EXPECT_EQ(porta.EscreveBloco(reinterpret_cast<const std::uint8_t*>("b"), 1), 0);
    EXPECT_GE(fila.agora - antes, 1000ms);
    EXPECT_LT(fila.agora - antes, 1100ms);
    porta.DefineFilaSaida(nullptr);
}

TEST(PortaComAusente, AMissingPortIsToldAsMissing)
{
    // A COM name that nothing maps, so no port of the machine is ever touched (under wine the test's
    // prefix gives every name up to COM255 an empty mapping, so the search goes past them).
    QString nome;
    for (int n = 240; n < 1000 && nome.isEmpty(); ++n) {
        wchar_t alvo[512];
        const std::wstring com = L"COM" + std::to_wstring(n);
        if (::QueryDosDeviceW(com.c_str(), alvo, 512) == 0)
            nome = QString::fromStdWString(com);
    }
    ASSERT_FALSE(nome.isEmpty());
    serial::PortaSerialWin porta;
    try {
        porta.Abre(nome);
        FAIL() << "opened " << nome.toStdString();
    } catch (const serial::ErroAbertura& erro) {
        EXPECT_EQ(erro.Falha().Motivo, serial::MotivoFalha::Ausente) << erro.what();
        EXPECT_EQ(erro.Falha().Dispositivo, nome);
        EXPECT_FALSE(erro.Falha().TextoSistema.isEmpty());
    }
    EXPECT_FALSE(porta.Aberta());
}

TEST(PortasDoWindows, TheMappedPortIsListedInNumberOrder)
{
    const QString nome = qEnvironmentVariable("KVR_TESTE_COM");
    if (nome.isEmpty())
        GTEST_SKIP() << "KVR_TESTE_COM is not set";
    serial::PortasDoSistema fonte;
    const std::vector<serial::PortaListada> portas = fonte.Portas();
    QStringList nomes;
    for (const serial::PortaListada& porta : portas)
        nomes << porta.Dispositivo;
    EXPECT_TRUE(nomes.contains(nome)) << nomes.join(' ').toStdString();
    for (int i = 1; i < nomes.size(); ++i)
        EXPECT_LT(nomes[i - 1].mid(3).toInt(), nomes[i].mid(3).toInt()) << nomes.join(' ').toStdString();
    EXPECT_EQ(fonte.Descreve(nome).Dispositivo, nome);
}

} // namespace
} // namespace kvr::teste
