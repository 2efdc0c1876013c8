// The port setting in the Windows registry: "Porta Serial" under HKEY_CURRENT_USER\Software\Lorvane,
// read as a PC that already has it expects, and written there by the chooser. Each test works on a key
// of its own (DefineChaveDoUsuario), written with the registry's own calls, as another program or
// regedit leaves it.
#include <QSettings>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <windows.h>

#include "app/AberturaPorta.h"
#include "serial/ConfiguracaoSerial.h"
#include "link/ErroLink.h"
#include "support/Falsos.h"
#include "ui/Mensagens.h"

namespace kvr::teste {
namespace {

class ChaveDeTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        subchave = L"Software\\Lorvane-teste-registro-" + std::to_wstring(::GetCurrentProcessId());
        ::RegDeleteTreeW(HKEY_CURRENT_USER, subchave.c_str());
        serial::DefineChaveDoUsuario(QStringLiteral("HKEY_CURRENT_USER\\") + QString::fromStdWString(subchave));
    }
    void TearDown() override
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, subchave.c_str());
        serial::DefineChaveDoUsuario(QString());
    }
    // "Porta Serial" stored with the registry's type `tipo`.
    void Grava(DWORD tipo, const std::vector<BYTE>& dados)
    {
        HKEY chave = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, subchave.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &chave,
                                    nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(::RegSetValueExW(chave, L"Porta Serial", 0, tipo, dados.data(), static_cast<DWORD>(dados.size())),
                  ERROR_SUCCESS);
        ::RegCloseKey(chave);
    }
    static std::vector<BYTE> Texto(const std::wstring& texto)
    {
        const BYTE* inicio = reinterpret_cast<const BYTE*>(texto.c_str());
        return std::vector<BYTE>(inicio, inicio + (texto.size() + 1) * sizeof(wchar_t));
    }
    // The type and text of "Porta Serial" as the registry holds it.
    std::pair<DWORD, std::wstring> Lido()
    {
        wchar_t texto[64] = {};
        DWORD tipo = 0, tamanho = sizeof texto - sizeof(wchar_t);
        ::RegGetValueW(HKEY_CURRENT_USER, subchave.c_str(), L"Porta Serial", RRF_RT_ANY | RRF_NOEXPAND, &tipo, texto,
                       &tamanho);
        return {tipo, texto};
    }

    std::wstring subchave;
};

TEST_F(ChaveDeTeste, ThePortNumberIsReadAsTheValueHoldsIt)
{
    const DWORD dois = 2;
    const BYTE* doisBytes = reinterpret_cast<const BYTE*>(&dois);
    struct Caso {
        const char* descricao;
        bool grava;
        DWORD tipo;
        std::vector<BYTE> dados;
        int portNum; // 0: the read fails
    };
    const std::vector<Caso> casos = {
        {"no key", false, REG_NONE, {}, 1},
        {"text 2", true, REG_SZ, Texto(L"2"), 3},
        {"empty text", true, REG_SZ, Texto(L""), 1},
        {"not a number", true, REG_SZ, Texto(L"abc"), 1},
        {"number and more", true, REG_SZ, Texto(L"3x"), 1},
        {"leading blanks", true, REG_SZ, Texto(L" 4"), 5},
        {"expandable text", true, REG_EXPAND_SZ, Texto(L"1"), 2},
        {"text without its end", true, REG_SZ, {'6', 0}, 7},
        {"a 32-bit number", true, REG_DWORD, std::vector<BYTE>(doisBytes, doisBytes + 4), 0},
        {"binary", true, REG_BINARY, {'2', 0, 0, 0}, 0},
        {"list of texts", true, REG_MULTI_SZ, Texto(std::wstring(L"2\0", 2)), 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, subchave.c_str());
        if (caso.grava)
            Grava(caso.tipo, caso.dados);
        const std::unique_ptr<QSettings> settings = serial::SettingsDoUsuario();
        if (caso.portNum == 0) {
            try {
                serial::LeConfiguracaoSerial(*settings);
                ADD_FAILURE() << "read";
            } catch (const link::ErroLink& erro) {
                EXPECT_EQ(std::string(erro.what()), "Invalid data type for 'Porta Serial'");
            }
            continue;
        }
        const serial::ConfiguracaoSerial config = serial::LeConfiguracaoSerial(*settings);
        EXPECT_EQ(config.PortNum, caso.portNum);
        EXPECT_EQ(config.Dispositivo, QStringLiteral("COM%1").arg(caso.portNum));
    }
}

TEST_F(ChaveDeTeste, TheSettingsAreExactlyTheKeyOfTheDescribedValue)
{
    serial::DefineChaveDoUsuario(QString());
    // Not QSettings' key for an organisation alone (...\Lorvane\OrganizationDefaults).
    EXPECT_EQ(serial::SettingsDoUsuario()->fileName(), QStringLiteral("\\HKEY_CURRENT_USER\\Software\\Lorvane"));
}

TEST_F(ChaveDeTeste, TheChooserWritesTheNumberAsATextThatTheNextStartReads)
{
    Grava(REG_SZ, Texto(L"0"));
    {
        const std::unique_ptr<QSettings> settings = serial::SettingsDoUsuario();
        EXPECT_TRUE(serial::GravaDispositivoSerial(*settings, QStringLiteral("COM4")));
    }
    EXPECT_EQ(Lido(), (std::pair<DWORD, std::wstring>{REG_SZ, L"3"}));
    const std::unique_ptr<QSettings> relida = serial::SettingsDoUsuario();
    const serial::ConfiguracaoSerial config = serial::LeConfiguracaoSerial(*relida);
    EXPECT_EQ(config.PortNum, 4);
    EXPECT_EQ(config.Dispositivo, QStringLiteral("COM4"));

    // A value of the wrong type is replaced by the chooser's text.
    const DWORD um = 1;
    Grava(REG_DWORD, std::vector<BYTE>(reinterpret_cast<const BYTE*>(&um), reinterpret_cast<const BYTE*>(&um) + 4));
    EXPECT_TRUE(serial::GravaDispositivoSerial(*serial::SettingsDoUsuario(), QStringLiteral("COM2")));
    EXPECT_EQ(Lido(), (std::pair<DWORD, std::wstring>{REG_SZ, L"1"}));
}

// A value of another type stops the start-up's open before it tries the port: its error goes to the
// general error report (the window runs the open inside it) and the port stays closed.
TEST_F(ChaveDeTeste, AValueOfAnotherTypeOpensNoPort)
{
    const DWORD dois = 2;
    Grava(REG_DWORD, std::vector<BYTE>(reinterpret_cast<const BYTE*>(&dois), reinterpret_cast<const BYTE*>(&dois) + 4));
    ui::Mensagens::ModoRoteiro(true);
    ui::Mensagens::LimpaRoteiro();
    RelogioFalso relogio;
    PortaFalsa porta(relogio);
    porta.aberta = false;
    AberturaPorta abertura(porta, nullptr, nullptr);
    EXPECT_THROW(abertura.Abre(*serial::SettingsDoUsuario()), link::ErroLink);
    EXPECT_FALSE(porta.Aberta());
    EXPECT_TRUE(ui::Mensagens::Mostradas().empty()); // the port's own message is not the one shown
    ui::Mensagens::ModoRoteiro(false);
}

} // namespace
} // namespace kvr::teste
