#include "store/LeitorTexto.h"

#include <cerrno>
#include <system_error>

#include "store/Erros.h"

namespace kvr {

namespace {
constexpr int FimDeArquivo = 26; // a byte 26 ends a text file for every reader
constexpr int CR = 13;
constexpr int LF = 10;
} // namespace

LeitorTexto::LeitorTexto(const std::filesystem::path& caminho) : caminho_(caminho)
{
    std::error_code ec;
    if (std::filesystem::is_directory(caminho, ec))
        throw ErroES::DeCodigo(5);
#ifdef _WIN32
    // Wide names: the narrow fopen goes through the ANSI code page, which cannot name every file.
    arquivo_ = ::_wfopen(caminho.c_str(), L"rb");
#else
    arquivo_ = std::fopen(caminho.c_str(), "rb");
#endif
    if (!arquivo_)
        throw ErroES::DeErrno(errno);
}

LeitorTexto::~LeitorTexto()
{
    if (arquivo_)
        std::fclose(arquivo_);
}

int LeitorTexto::Le()
{
    const int c = std::getc(arquivo_);
    if (c == EOF && std::ferror(arquivo_))
        throw ErroES::DeErrno(errno ? errno : EIO);
    return c;
}

int LeitorTexto::Espia()
{
    const int c = Le();
    if (c != EOF)
        std::ungetc(c, arquivo_);
    return c;
}

bool LeitorTexto::Fim()
{
    const int c = Espia();
    return c == EOF || c == FimDeArquivo;
}

bool LeitorTexto::HaBytesAposFim()
{
    if (Espia() != FimDeArquivo)
        return false;
    Le();
    return Espia() != EOF;
}

void LeitorTexto::PulaBrancos()
{
    for (int c = Espia(); c != EOF && c != FimDeArquivo && c <= 32; c = Espia())
        Le();
}

std::string LeitorTexto::LeLinha()
{
    return LeLinha(std::string::npos, nullptr);
}

std::string LeitorTexto::LeLinha(std::size_t maximo, bool* cortada)
{
    std::string linha;
    bool cortou = false;
    for (int c = Espia(); c != EOF && c != FimDeArquivo; c = Espia()) {
        Le();
        if (c == CR) {
            if (Espia() == LF)
                Le();
            break;
        }
        if (linha.size() < maximo)
            linha += static_cast<char>(c);
        else
            cortou = true;
    }
    if (cortada)
        *cortada = cortou;
    return linha;
}

} // namespace kvr
