#pragma once
// Errors of the link. Their texts are UTF-8 (they never carry store bytes unconverted).
#include <stdexcept>
#include <string>

namespace kvr::link {

class ErroLink : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // "Write error (%d), %s" and "Read error (%d), %s": the system's code and its text.
    static ErroLink Escrita(int codigo, const std::string& texto)
    {
        return ErroLink("Write error (" + std::to_string(codigo) + "), " + texto);
    }
    static ErroLink Leitura(int codigo, const std::string& texto)
    {
        return ErroLink("Read error (" + std::to_string(codigo) + "), " + texto);
    }
};

// A write or read on a line that is gone (the other side hung up, the adapter was pulled). The port
// tells the user once (PortaPerdida), so the link shows nothing of its own for it.
class ErroLinhaPerdida : public ErroLink {
public:
    explicit ErroLinhaPerdida(const ErroLink& erro) : ErroLink(erro) {}
};

} // namespace kvr::link
