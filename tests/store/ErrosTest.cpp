// The texts the error report shows for the store's failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "store/Erros.h"

namespace kvr {
namespace {

TEST(ErroES, TheTextOfEachCode)
{
    const struct {
        int codigo;
        const char* texto;
    } casos[] = {{2, "File not found"}, {5, "File access denied"}, {80, "I/O error 80"}, {103, "I/O error 103"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        const ErroES erro = ErroES::DeCodigo(caso.codigo);
        EXPECT_STREQ(erro.what(), caso.texto);
        EXPECT_EQ(erro.codigo(), caso.codigo);
    }
}

TEST(ErroES, SystemErrorsBecomeTheProgramsTexts)
{
    const struct {
        int numero;
        const char* texto;
    } casos[] = {{ENOENT, "File not found"}, {ENOTDIR, "File not found"}, {EACCES, "File access denied"},
                 {EPERM, "File access denied"}, {EROFS, "File access denied"}, {EISDIR, "File access denied"},
                 {EEXIST, "I/O error 80"}};
    for (const auto& caso : casos)
        EXPECT_STREQ(ErroES::DeErrno(caso.numero).what(), caso.texto) << caso.numero;
}

TEST(ErroConversao, TheTextInQuotes)
{
    EXPECT_STREQ(ErroConversao("abc").what(), "'abc' is not a valid integer value");
    EXPECT_STREQ(ErroConversao("").what(), "'' is not a valid integer value");
}

} // namespace
} // namespace kvr
