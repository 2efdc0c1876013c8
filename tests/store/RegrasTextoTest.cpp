// The name rule and the time rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "store/Erros.h"
#include "store/RegrasTexto.h"

namespace kvr {
namespace {

// What each Windows-1252 byte becomes under the name rule, written out row by row from the rule itself
// (16 bytes a row, 0x00 first); '-' marks a dropped byte (the rule never outputs '-').
constexpr const char* TabelaNome[16] = {
    "----------------", // 00 control characters
    "----------------", // 10 control characters
    "_---------------", // 20 blank -> _, punctuation dropped
    "0123456789------", // 30 digits kept
    "-ABCDEFGHIJKLMNO", // 40 @ dropped
    "PQRSTUVWXYZ----_", // 50 [ \ ] ^ dropped, _ kept
    "-ABCDEFGHIJKLMNO", // 60 ` dropped, small letters raised
    "PQRSTUVWXYZ-----", // 70 { | } ~ DEL dropped
    "----------------", // 80 Euro sign, quotes, Š, Œ, Ž ... dropped
    "----------------", // 90 š, œ, ž, Ÿ ... dropped
    "----------A-----", // A0 ª -> A
    "----------O-----", // B0 º -> O
    "AAAAAA-CEEEEIIII", // C0 À..Å -> A, Æ dropped, Ç -> C, È..Ë -> E, Ì..Ï -> I
    "--OOOOO--UUUU---", // D0 Ð Ñ dropped, Ò..Ö -> O, × Ø dropped, Ù..Ü -> U, Ý Þ ß dropped
    "AAAAAA-CEEEEIIII", // E0 à..å -> A, æ dropped, ç -> C, è..ë -> E, ì..ï -> I
    "--OOOOO--UUUU---", // F0 ð ñ dropped, ò..ö -> O, ÷ ø dropped, ù..ü -> U, ý þ ÿ dropped
};

std::string EsperadoDoByte(int b)
{
    const char c = TabelaNome[b / 16][b % 16];
    return c == '-' ? std::string() : std::string(1, c);
}

TEST(TiraChrEspecial, EachByteFollowsTheTable)
{
    for (int b = 0; b < 256; ++b) {
        const std::string entrada(1, static_cast<char>(b));
        EXPECT_EQ(TiraChrEspecial(entrada), EsperadoDoByte(b)) << "byte " << b;
    }
}

TEST(TiraChrEspecial, AllBytesInOneNameStillFollowTheTable)
{
    // All 256 bytes in one name: each contributes its own output, in order, and the whole is cut at 60.
    std::string entrada, esperado;
    for (int b = 0; b < 256; ++b) {
        entrada += static_cast<char>(b);
        esperado += EsperadoDoByte(b);
    }
    ASSERT_GT(esperado.size(), 60u);
    EXPECT_EQ(TiraChrEspecial(entrada), esperado.substr(0, 60));
}

TEST(TiraChrEspecial, EachOutputStaysTheSameOnASecondPass)
{
    for (int b = 0; b < 256; ++b) {
        const std::string uma = TiraChrEspecial(std::string(1, static_cast<char>(b)));
        EXPECT_EQ(TiraChrEspecial(uma), uma) << "byte " << b;
    }
}

struct ExemploNome {
    const char* rotulo;
    const char* entrada; // Windows-1252
    const char* saida;
};

std::ostream& operator<<(std::ostream& os, const ExemploNome& exemplo) { return os << exemplo.rotulo; }

class TiraChrEspecialExamples : public ::testing::TestWithParam<ExemploNome> {};

TEST_P(TiraChrEspecialExamples, NormalisesAndStaysStable)
{
    const std::string saida = TiraChrEspecial(GetParam().entrada);
    EXPECT_EQ(saida, GetParam().saida);
    EXPECT_EQ(TiraChrEspecial(saida), saida);
}

INSTANTIATE_TEST_SUITE_P(Names, TiraChrEspecialExamples,
    ::testing::Values(ExemploNome{"poco dagua", "Po\xE7o d'\xE1gua 2", "POCO_DAGUA_2"},
                      ExemploNome{"acao", "a\xE7\xE3o-\xBA" "1", "ACAOO1"},
                      ExemploNome{"nino", "Ni\xF1o", "NIO"},
                      ExemploNome{"exclamations", "!!!", ""},
                      ExemploNome{"empty", "", ""},
                      ExemploNome{"already normal", "POCO_DAGUA_2", "POCO_DAGUA_2"},
                      ExemploNome{"dropped letters", "\xC6sop \xDF\xF8", "SOP_"}, // Æsop ßø
                      ExemploNome{"punctuation", "rua 7, n\xBA 12/b", "RUA_7_NO_12B"}));

TEST(TiraChrEspecial, KeepsAtMost60Characters)
{
    EXPECT_EQ(TiraChrEspecial(std::string(70, 'a')), std::string(60, 'A'));
    EXPECT_EQ(TiraChrEspecial(std::string(60, 'z')), std::string(60, 'Z'));
    // Dropped characters take no place: 20 hyphens and 60 letters still give 60 letters.
    EXPECT_EQ(TiraChrEspecial(std::string(20, '-') + std::string(60, 'b')), std::string(60, 'B'));
    // The 60th character may come from an accented letter; what follows it is dropped.
    EXPECT_EQ(TiraChrEspecial(std::string(59, 'x') + "\xE7\xE3o"), std::string(59, 'X') + "C");
}

TEST(SegundosParaHora, LimitsAndParts)
{
    const struct {
        std::int32_t segundos;
        const char* texto;
    } casos[] = {
        {0, "00:00:00"},     {9, "00:00:09"},     {59, "00:00:59"},    {60, "00:01:00"},
        {90, "00:01:30"},    {599, "00:09:59"},   {3599, "00:59:59"},  {3600, "01:00:00"},
        {36000, "10:00:00"}, {65535, "18:12:15"}, {359999, "99:59:59"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(SegundosParaHora(caso.segundos), caso.texto) << caso.segundos;
}

TEST(HoraParaSegundos, AddsTheThreeParts)
{
    const struct {
        const char *h, *m, *s;
        std::int64_t segundos;
    } casos[] = {
        {"01", "02", "03", 3600 + 120 + 3},
        {"00", "00", "00", 0},
        {"0", "0", "1", 1},
        {"18", "12", "15", 65535},
        {"18", "12", "16", 65536}, // no range check here: the caller refuses it
        {"99", "59", "59", 359999},
        {" 1", "+2", "-3", 3600 + 120 - 3}, // leading blanks and a sign are allowed
        {"2147483647", "2147483647", "2147483647", 2147483647LL * 3661}, // no overflow
        {"-2147483648", "0", "0", -2147483648LL * 3600},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(HoraParaSegundos(caso.h, caso.m, caso.s), caso.segundos) << caso.h << ":" << caso.m << ":" << caso.s;
}

TEST(HoraParaSegundos, TheFirstTextThatIsNoIntegerStopsIt)
{
    const struct {
        const char *h, *m, *s;
        const char* mensagem;
    } casos[] = {
        {"", "00", "00", "'' is not a valid integer value"},
        {"01", "ab", "cd", "'ab' is not a valid integer value"}, // the first bad text is the one reported
        {"01", "02", " ", "' ' is not a valid integer value"},
        {"2147483648", "0", "0", "'2147483648' is not a valid integer value"},
        {"1 ", "0", "0", "'1 ' is not a valid integer value"},
    };
    for (const auto& caso : casos) {
        try {
            HoraParaSegundos(caso.h, caso.m, caso.s);
            ADD_FAILURE() << "no error for " << caso.h << ":" << caso.m << ":" << caso.s;
        } catch (const ErroConversao& erro) {
            EXPECT_STREQ(erro.what(), caso.mensagem);
        }
    }
}

// What a time editor holds is what was typed: one digit is that number wherever it stands.
TEST(ValorParteTempo, TheDigitsTypedWhereverTheyStand)
{
    const struct {
        const char* texto;
        std::int32_t valor;
    } casos[] = {
        {"", 0}, {"  ", 0}, {"5", 5}, {"5 ", 5}, {" 5", 5}, {"05", 5}, {"50", 50}, {"00", 0}, {"59", 59}, {"99", 99},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ValorParteTempo(caso.texto), caso.valor) << "'" << caso.texto << "'";
    for (const char* invalido : {"a", "5a", "1 2", "_5"}) {
        try {
            ValorParteTempo(invalido);
            ADD_FAILURE() << "accepted '" << invalido << "'";
        } catch (const ErroConversao&) {
        }
    }
}

TEST(StrToInt, DecimalWithASignAndLeadingBlanks)
{
    const struct {
        const char* texto;
        std::int32_t valor;
    } validos[] = {
        {"0", 0}, {"90", 90}, {"007", 7}, {"  42", 42}, {"+5", 5}, {"-1", -1}, {"-0", 0},
        {"65536", 65536}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
    };
    for (const auto& caso : validos)
        EXPECT_EQ(StrToInt(caso.texto), caso.valor) << caso.texto;

    for (const char* invalido : {"", " ", "+", "-", "abc", "12a", "1 2", "1.5", "\t7", "7\r", "2147483648", "-2147483649",
                                 "99999999999999999999", "0x10", "$10", "--1"}) {
        try {
            StrToInt(invalido);
            ADD_FAILURE() << "accepted '" << invalido << "'";
        } catch (const ErroConversao& erro) {
            EXPECT_EQ(erro.what(), "'" + std::string(invalido) + "' is not a valid integer value");
        }
    }
}

TEST(Apara, TrimsControlsAndBlanksFromBothEnds)
{
    EXPECT_EQ(Apara(""), "");
    EXPECT_EQ(Apara(" \t\r\n"), "");
    EXPECT_EQ(Apara("  A B \r\n"), "A B");
    EXPECT_EQ(Apara("\xA0X\xA0"), "\xA0X\xA0"); // a no-break space (160) is no control character
}

} // namespace
} // namespace kvr
