#include "store/AcessoArquivo.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "store/Erros.h"

namespace kvr {

namespace fs = std::filesystem;

namespace {
InjetorFalhas& Injetor()
{
    static InjetorFalhas injetor;
    return injetor;
}
} // namespace

int FalhaInjetada(OperacaoArquivo operacao, const fs::path& caminho)
{
    const InjetorFalhas& injetor = Injetor();
    return injetor ? injetor(operacao, caminho) : 0;
}

void DefineInjetorFalhas(InjetorFalhas injetor)
{
    Injetor() = std::move(injetor);
}

void PontoDeFalha(OperacaoArquivo operacao, const fs::path& caminho)
{
    if (const int erro = FalhaInjetada(operacao, caminho))
        throw ErroDoSistema(operacao, erro, caminho);
}

std::string CaminhoParaUsuario(const fs::path& caminho)
{
    fs::path nativo = caminho.lexically_normal();
    nativo.make_preferred();
    std::string texto = nativo.u8string();
    while (texto.size() > 1 && (texto.back() == '/' || texto.back() == '\\'))
        texto.pop_back();
    return texto;
}

namespace {
// The nearest of `caminho` and its folders that exists.
fs::path ExistenteMaisProximo(fs::path caminho)
{
    std::error_code ec;
    while (!caminho.empty() && !fs::exists(fs::symlink_status(caminho, ec)) && caminho.has_relative_path())
        caminho = caminho.parent_path();
    return caminho;
}

// What stands, on the way to `caminho`, where a folder should: a file, say Dic/anteriores. Empty if none.
fs::path NaoPastaNoCaminho(const fs::path& caminho)
{
    std::error_code ec;
    for (fs::path p = caminho; !p.empty() && p.has_relative_path(); p = p.parent_path()) {
        if (fs::exists(p, ec) && !fs::is_directory(p, ec))
            return p;
    }
    return {};
}
} // namespace

ErroES ErroDoSistema(OperacaoArquivo operacao, int numero, const fs::path& caminho)
{
    const bool pasta = operacao == OperacaoArquivo::CriarPasta;
    switch (numero) {
    case EROFS:
        return ErroES::SomenteLeitura(CaminhoParaUsuario(pasta ? ExistenteMaisProximo(caminho) : caminho.parent_path()));
    case ENOTDIR:
    case EEXIST:
        if (const fs::path arquivo = NaoPastaNoCaminho(pasta ? caminho : caminho.parent_path()); !arquivo.empty())
            return ErroES::NaoEPasta(CaminhoParaUsuario(arquivo));
        break;
    case EACCES:
    case EPERM:
        if (pasta) {
            const fs::path onde = ExistenteMaisProximo(caminho);
            return ErroES::SemPermissaoParaCriar(CaminhoParaUsuario(caminho), CaminhoParaUsuario(onde));
        }
        break;
    default:
        break;
    }
    return ErroES::DeErrno(numero);
}

ErroES ErroAoCriarArquivo(int numero, const fs::path& caminho)
{
    std::error_code ec;
    const fs::path pasta = caminho.parent_path();
    if ((numero == EACCES || numero == EPERM) && fs::is_directory(pasta, ec))
        return ErroES::SemPermissaoParaGravar(CaminhoParaUsuario(pasta));
    if (numero == ENOENT && !fs::exists(pasta, ec) && NaoPastaNoCaminho(pasta).empty())
        return ErroES::PastaNaoExiste(CaminhoParaUsuario(pasta));
    return ErroDoSistema(OperacaoArquivo::Abrir, numero, caminho);
}

std::FILE* AbreArquivo(const fs::path& caminho, const char* modo)
{
    if (const int erro = FalhaInjetada(OperacaoArquivo::Abrir, caminho)) {
        errno = erro;
        return nullptr;
    }
#ifdef _WIN32
    // The narrow API would take the path in the ANSI code page and lose what it cannot hold; and
    // msvcrt ignores fopen's "x" (it would empty an existing file), so an exclusive create is _O_EXCL.
    const std::string_view pedido(modo);
    if (pedido.find('x') != std::string_view::npos) {
        const int fd = ::_wopen(caminho.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0)
            return nullptr;
        std::FILE* arquivo = ::_fdopen(fd, "wb");
        if (!arquivo)
            ::_close(fd);
        return arquivo;
    }
    wchar_t modoLargo[8] = {};
    for (int i = 0; i < 7 && modo[i]; ++i)
        modoLargo[i] = static_cast<wchar_t>(modo[i]);
    return ::_wfopen(caminho.c_str(), modoLargo);
#else
    return std::fopen(caminho.c_str(), modo);
#endif
}

std::FILE* AbreParaLer(const fs::path& caminho)
{
    PontoDeFalha(OperacaoArquivo::Abrir, caminho);
#ifdef _WIN32
    std::FILE* arquivo = ::_wfopen(caminho.c_str(), L"rb");
    if (!arquivo) {
        std::error_code ec;
        throw fs::is_directory(caminho, ec) ? ErroES::DeCodigo(5) : ErroES::DeErrno(errno);
    }
    // Only files on a disk: a name in Dic cannot be a pipe or a console there, but a path could be.
    if (::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(arquivo)))) != FILE_TYPE_DISK) {
        std::fclose(arquivo);
        throw ErroES::NaoComum(caminho.filename().u8string());
    }
    return arquivo;
#else
    // Non-blocking, so that opening a FIFO with no writer returns at once; its type is then checked on
    // the open descriptor itself, never on a name that could change in between.
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ErroES::DeErrno(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int erro = errno;
        ::close(fd);
        throw ErroES::DeErrno(erro);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode))
            throw ErroES::DeCodigo(5);
        throw ErroES::NaoComum(caminho.filename().u8string());
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* arquivo = ::fdopen(fd, "rb");
    if (!arquivo) {
        const int erro = errno;
        ::close(fd);
        throw ErroES::DeErrno(erro);
    }
    return arquivo;
#endif
}

void CriaPasta(const fs::path& pasta)
{
    std::error_code ec;
    if (fs::is_directory(pasta, ec))
        return;
    PontoDeFalha(OperacaoArquivo::CriarPasta, pasta);
    // A file of that name in its place, or in a folder's place on the way to it.
    if (const fs::path arquivo = NaoPastaNoCaminho(pasta); !arquivo.empty())
        throw ErroES::NaoEPasta(CaminhoParaUsuario(arquivo));
    fs::create_directories(pasta, ec);
    if (ec)
        throw ErroDoSistema(OperacaoArquivo::CriarPasta, ec.value(), pasta);
    if (!fs::is_directory(pasta, ec))
        throw ErroES::NaoEPasta(CaminhoParaUsuario(pasta));
}

std::size_t LeBloco(std::FILE* arquivo, char* destino, std::size_t n, const fs::path& caminho)
{
    PontoDeFalha(OperacaoArquivo::Ler, caminho);
    const std::size_t lidos = std::fread(destino, 1, n, arquivo);
    if (lidos < n && std::ferror(arquivo))
        throw ErroES::DeErrno(errno ? errno : EIO);
    return lidos;
}

std::string LeInteiro(const fs::path& caminho, std::uintmax_t maximo)
{
    std::FILE* aberto = AbreParaLer(caminho);
    std::string conteudo;
    try {
        std::array<char, 64 * 1024> bloco; // only what a read put there is used
        for (std::size_t lidos; (lidos = LeBloco(aberto, bloco.data(), bloco.size(), caminho)) > 0;) {
            conteudo.append(bloco.data(), lidos);
            if (conteudo.size() > maximo)
                throw ErroES::GrandeDemais(caminho.filename().u8string());
        }
    } catch (...) {
        std::fclose(aberto);
        throw;
    }
    std::fclose(aberto);
    return conteudo;
}

void Renomeia(const fs::path& de, const fs::path& para)
{
    PontoDeFalha(OperacaoArquivo::Renomear, para);
#ifdef _WIN32
    if (!::MoveFileExW(de.c_str(), para.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw ErroES::DoWindows(::GetLastError());
#else
    std::error_code ec;
    fs::rename(de, para, ec);
    if (ec)
        throw ErroDoSistema(OperacaoArquivo::Renomear, ec.value(), para);
#endif
}

void RemoveArquivo(const fs::path& caminho)
{
    PontoDeFalha(OperacaoArquivo::Remover, caminho);
    std::error_code ec;
    if (!fs::remove(caminho, ec) && !ec)
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec)
        throw ErroDoSistema(OperacaoArquivo::Remover, ec.value(), caminho);
}

void SincronizaArquivo(std::FILE* arquivo, const fs::path& caminho)
{
    PontoDeFalha(OperacaoArquivo::Sincronizar, caminho);
#ifndef _WIN32
    if (::fsync(::fileno(arquivo)) != 0)
        throw ErroDoSistema(OperacaoArquivo::Sincronizar, errno, caminho);
#else
    if (::_commit(::_fileno(arquivo)) != 0)
        throw ErroDoSistema(OperacaoArquivo::Sincronizar, errno, caminho);
#endif
}

void SincronizaPasta(const fs::path& pasta)
{
    if (FalhaInjetada(OperacaoArquivo::SincronizarPasta, pasta))
        return;
#ifndef _WIN32
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

} // namespace kvr
