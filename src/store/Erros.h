#pragma once
// Errors of the store, carrying the texts the user sees in the error report.
#include <stdexcept>
#include <string>

namespace kvr {

class ErroStore : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Input/output failures: "File not found", "File access denied", "I/O error %d", "Cannot open file %s".
class ErroES : public ErroStore {
public:
    ErroES(std::string texto, int codigo) : ErroStore(std::move(texto)), codigo_(codigo) {}
    int codigo() const { return codigo_; }
    // The text for a run-time error code (2 -> "File not found", 5 -> "File access denied", else "I/O error %d").
    static ErroES DeCodigo(int codigo);
    // The same for an errno value.
    static ErroES DeErrno(int numero);
    // The same for a Windows system error code (GetLastError); the run-time codes are the same numbers.
    static ErroES DoWindows(unsigned long codigo);
    // `arquivoUtf8` is a FIFO, a device or a socket: nothing a dictionary can be, and opening or copying
    // it could block or never end.
    static ErroES NaoComum(const std::string& arquivoUtf8);
    static constexpr int CodigoNaoComum = -1;
    // `arquivoUtf8` is far larger than any dictionary: it is never read or copied whole.
    static ErroES GrandeDemais(const std::string& arquivoUtf8);
    static constexpr int CodigoGrandeDemais = -2;
    // Causes a user can mend, told in Portuguese with the place (a folder or file as the user knows it,
    // UTF-8): "X está num disco somente leitura", "X não é uma pasta", "sem permissão para ...".
    // Each keeps the run-time code its errno would give.
    static ErroES SomenteLeitura(const std::string& lugarUtf8);
    static ErroES NaoEPasta(const std::string& lugarUtf8);
    static ErroES SemPermissaoParaCriar(const std::string& pastaUtf8, const std::string& ondeUtf8);
    static ErroES SemPermissaoParaGravar(const std::string& pastaUtf8);
    static ErroES PastaNaoExiste(const std::string& pastaUtf8);
    // A new file would be named with "?", the mark of a character lost in a conversion: never written.
    static ErroES NomeComInterrogacao(const std::string& arquivoUtf8);
    static constexpr int CodigoNomeInvalido = -3;

private:
    int codigo_;
};

// A text that is not a whole number: "'%s' is not a valid integer value".
class ErroConversao : public ErroStore {
public:
    explicit ErroConversao(const std::string& texto);
};

// The feature table does not hold the whole file, so writing it would lose features. `motivo` says why
// (Windows-1252, may be empty).
class ErroTabelaIncompleta : public ErroStore {
public:
    explicit ErroTabelaIncompleta(const std::string& motivo = {});
};

// The dictionary's file is no longer what the feature table was read from (another program, or a
// download, changed it), or the table came from another file: writing would lose what is there now.
class ErroTabelaDesatualizada : public ErroStore {
public:
    enum Causa { Mudou, Removido };
    explicit ErroTabelaDesatualizada(const std::string& nome, Causa causa = Mudou);
};

} // namespace kvr
