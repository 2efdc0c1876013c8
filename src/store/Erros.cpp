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

ErroES ErroES::SomenteLeitura(const std::string& lugarUtf8)
{
    return ErroES(Utf8ParaCp1252(lugarUtf8) + " est\xE1 num disco ou pasta somente leitura", 5);
}

ErroES ErroES::NaoEPasta(const std::string& lugarUtf8)
{
    return ErroES(Utf8ParaCp1252(lugarUtf8) + " n\xE3o \xE9 uma pasta (\xE9 um arquivo com o nome que a pasta teria)", 2);
}

ErroES ErroES::SemPermissaoParaCriar(const std::string& pastaUtf8, const std::string& ondeUtf8)
{
    return ErroES("sem permiss\xE3o para criar a pasta " + Utf8ParaCp1252(pastaUtf8) + " em " + Utf8ParaCp1252(ondeUtf8),
                  5);
}

ErroES ErroES::SemPermissaoParaGravar(const std::string& pastaUtf8)
{
    return ErroES("sem permiss\xE3o para gravar na pasta " + Utf8ParaCp1252(pastaUtf8), 5);
}

ErroES ErroES::PastaNaoExiste(const std::string& pastaUtf8)
{
    return ErroES("a pasta " + Utf8ParaCp1252(pastaUtf8) + " n\xE3o existe", 2);
}

ErroES ErroES::NomeComInterrogacao(const std::string& arquivoUtf8)
{
    return ErroES("O nome " + Utf8ParaCp1252(arquivoUtf8)
                      + " tem \"?\", a marca de uma letra perdida; um arquivo com esse nome n\xE3o \xE9 gravado",
                  CodigoNomeInvalido);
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
