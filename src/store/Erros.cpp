#include "store/Erros.h"

#include <cerrno>

#include "store/Cp1252.h"

namespace kvr {

ErroES ErroES::DeCodigo(int codigo)
{
    switch (codigo) {
    case 2: return ErroES("File not found", codigo);
    case 4: return ErroES("Too many open files", codigo);
    case 5: return ErroES("File access denied", codigo);
    case 100: return ErroES("Read beyond end of file", codigo);
    case 101: return ErroES("Disk full", codigo);
    default: return ErroES("I/O error " + std::to_string(codigo), codigo);
    }
}

ErroES ErroES::DeErrno(int numero)
{
    switch (numero) {
    case ENOENT:
    case ENOTDIR: return DeCodigo(2);
    case EMFILE:
    case ENFILE: return DeCodigo(4);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY: return DeCodigo(5);
    case ENOSPC: return DeCodigo(101);
    case EEXIST: return DeCodigo(80);
    default: return DeCodigo(numero);
    }
}

ErroES ErroES::DoWindows(unsigned long codigo)
{
    switch (codigo) {
    case 3: return DeCodigo(2);  // path not found, as ENOENT and ENOTDIR elsewhere
    case 32:                     // sharing violation: another program holds the file
    case 33: return DeCodigo(5); // lock violation
    case 39:                     // handle disk full
    case 112: return DeCodigo(101);
    case 183: return DeCodigo(80); // already exists
    default: return DeCodigo(static_cast<int>(codigo));
    }
}

ErroES ErroES::NaoComum(const std::string& arquivoUtf8)
{
    return ErroES(Utf8ParaCp1252(arquivoUtf8) + " n\xE3o \xE9 um arquivo comum (\xE9 um FIFO, um dispositivo ou um soquete)",
                  CodigoNaoComum);
}

ErroES ErroES::GrandeDemais(const std::string& arquivoUtf8)
{
    return ErroES(Utf8ParaCp1252(arquivoUtf8) + " tem mais de 1 MiB, tamanho que nenhum dicion\xE1rio atinge",
                  CodigoGrandeDemais);
}

ErroConversao::ErroConversao(const std::string& texto) : ErroStore("'" + texto + "' is not a valid integer value") {}

// Windows-1252, like every store text.
ErroTabelaIncompleta::ErroTabelaIncompleta(const std::string& motivo)
    : ErroStore("O dicion\xE1rio n\xE3o foi lido por inteiro e n\xE3o pode ser gravado sem perder fei\xE7\xF5" "es"
                + (motivo.empty() ? std::string() : " (" + motivo + ")"))
{
}

ErroTabelaDesatualizada::ErroTabelaDesatualizada(const std::string& nome, Causa causa)
    : ErroStore("O arquivo do dicion\xE1rio " + nome
                + (causa == Removido ? " foi removido depois de lido; nada foi gravado"
                                     : " mudou depois de lido (outro programa ou o Palm o gravou); nada foi gravado"))
{
}

} // namespace kvr
