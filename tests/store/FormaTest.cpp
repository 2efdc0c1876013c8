// The form a writer gives a dictionary, which received content must have before it replaces one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "store/FormaDic.h"

namespace kvr::teste {
namespace {

TEST(WritersForm, EveryLineIsTypeNameAndTimeEachClosedAndCrLf)
{
    struct Caso {
        const char* descricao;
        std::string conteudo;
        const char* problema; // nullptr: in form
    } casos[] = {
        {"empty: a dictionary with no feature", "", nullptr},
        {"as the program writes", "PM,POSTE,90,\r\nLC,CERCA,0,\r\nAC,LAGO,0,\r\nMA,PLACA,65535,\r\n", nullptr},
        {"accents and blanks in a name", "AC,PO\xC7O DO SUL,0,\r\n", nullptr},
        {"a name of 60", "PM," + std::string(60, 'N') + ",0,\r\n", nullptr},
        {"time and line end lost", "PM,POSTE,", "a linha 1 n\xE3o termina com CR LF"},
        {"time and its comma lost", "PM,POSTE,90,\r\nPM,POSTE,\r\n", "a linha 2 n\xE3o tem tipo, nome e tempo, cada um seguido de v\xEDrgula"},
        {"a comma lost into the name", "PM,POSTE90,\r\n", "a linha 1 n\xE3o tem tipo, nome e tempo, cada um seguido de v\xEDrgula"},
        {"text after the third comma", "PM,POSTE,90,x\r\n", "a linha 1 n\xE3o tem tipo, nome e tempo, cada um seguido de v\xEDrgula"},
        {"LF alone", "PM,POSTE,90,\n", "a linha 1 n\xE3o termina com CR LF"},
        {"CR alone", "PM,POSTE,90,\rLC,CERCA,0,\r\n", "a linha 1 n\xE3o termina com CR LF"},
        {"a blank line", "PM,POSTE,90,\r\n\r\n", "a linha 2 n\xE3o tem tipo, nome e tempo, cada um seguido de v\xEDrgula"},
        {"an unknown type", "XX,POSTE,90,\r\n", "a linha 1 tem um tipo desconhecido"},
        {"a type in small letters", "pm,POSTE,90,\r\n", "a linha 1 tem um tipo desconhecido"},
        {"an empty name", "PM,,90,\r\n", "a linha 1 n\xE3o tem um nome de 1 a 60 caracteres"},
        {"a name marked deleted", "PM,*POSTE,90,\r\n", "a linha 1 n\xE3o tem um nome de 1 a 60 caracteres"},
        {"a name of 61", "PM," + std::string(61, 'N') + ",0,\r\n", "a linha 1 n\xE3o tem um nome de 1 a 60 caracteres"},
        {"NUL in a name", std::string("LC,R\0X,0,\r\n", 11), "a linha 1 tem um caractere de controle no nome"},
        {"TAB in a name", "LC,R\tX,0,\r\n", "a linha 1 tem um caractere de controle no nome"},
        {"an unassigned byte in a name", "LC,R\x81X,0,\r\n", "a linha 1 tem um caractere de controle no nome"},
        {"an empty time", "PM,POSTE,,\r\n", "a linha 1 n\xE3o tem um tempo de 0 a 65535 segundos"},
        {"a time past 65535", "PM,POSTE,65536,\r\n", "a linha 1 n\xE3o tem um tempo de 0 a 65535 segundos"},
        {"a time of six digits", "PM,POSTE,000001,\r\n", "a linha 1 n\xE3o tem um tempo de 0 a 65535 segundos"},
        {"a signed time", "PM,POSTE,+5,\r\n", "a linha 1 n\xE3o tem um tempo de 0 a 65535 segundos"},
        {"a byte 26 ends the file", "PM,POSTE,90,\r\n\x1A", nullptr},
        {"a byte 26 inside a line", "PM,POSTE,90\x1A", "a linha 1 n\xE3o termina com CR LF"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        const std::optional<std::string> problema = ProblemaDeForma(caso.conteudo);
        if (caso.problema) {
            ASSERT_TRUE(problema.has_value());
            EXPECT_EQ(*problema, caso.problema);
        } else {
            EXPECT_FALSE(problema.has_value()) << *problema;
        }
    }
}

} // namespace
} // namespace kvr::teste
