#include "store/GravacaoAtomica.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <atomic>
#include <fcntl.h>
#include <io.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "store/AcessoArquivo.h"
#include "store/Erros.h"

namespace kvr {

namespace fs = std::filesystem;

namespace {
#ifndef _WIN32
mode_t ModoNovoArquivo()
{
    // Files the program makes get the usual 0666 less the user's umask, like any other new file.
    static const mode_t modo = [] {
        const mode_t mascara = ::umask(0);
        ::umask(mascara);
        return static_cast<mode_t>(0666 & ~mascara);
    }();
    return modo;
}

#endif
// The file a chain of symbolic links ends at: a dictionary that is a link is written through it, in
// its target's folder, rather than replaced by a regular file that leaves the target behind.
fs::path AlvoFinal(fs::path caminho)
{
    std::error_code ec;
    for (int passo = 0; fs::is_symlink(caminho, ec); ++passo) {
        if (passo == 40)
            throw ErroES::DeErrno(ELOOP);
        const fs::path alvo = fs::read_symlink(caminho, ec);
        if (ec)
            throw ErroES::DeErrno(ec.value());
        caminho = alvo.is_absolute() ? alvo : caminho.parent_path() / alvo;
    }
    return caminho.lexically_normal();
}
} // namespace

GravacaoAtomica::GravacaoAtomica(fs::path destino) : destino_(AlvoFinal(std::move(destino)))
{
    const fs::path pasta = destino_.parent_path();
    // A "?" in a name is what a character with no Windows-1252 form becomes: a new file never gets one,
    // or it would stand for another name (an existing file of such a name is still written in place).
    std::error_code ecExiste;
    if (destino_.filename().u8string().find('?') != std::string::npos && !fs::exists(destino_, ecExiste))
        throw ErroES::NomeComInterrogacao(destino_.filename().u8string());
    // Dic made again if it went (a folder that cannot be made says why, not "File not found").
    CriaPasta(pasta);
#ifndef _WIN32
    // The temporary name ends in random letters, never in .TXT, so no catalogue fill can list it.
    std::string modelo = (pasta / (std::string(PrefixoTemporario) + destino_.filename().string() + ".")).string();
    modelo += "XXXXXX";
    PontoDeFalha(OperacaoArquivo::Abrir, modelo);
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0)
        throw ErroAoCriarArquivo(errno, modelo);
    struct stat atual {};
    ::fchmod(fd, ::stat(destino_.c_str(), &atual) == 0 ? (atual.st_mode & 07777) : ModoNovoArquivo());
    arquivo_ = ::fdopen(fd, "wb");
    if (!arquivo_) {
        const int erro = errno;
        ::close(fd);
        ::unlink(modelo.c_str());
        throw ErroES::DeErrno(erro);
    }
    temporario_ = modelo;
#else
    // The name ends in this process's id and a count, never in .TXT; CREATE_NEW never opens a file
    // that is already there (another copy's, or one a killed program left), it tries the next count.
    static std::atomic<unsigned long> contagem{0};
    PontoDeFalha(OperacaoArquivo::Abrir, pasta / (std::string(PrefixoTemporario) + "novo"));
    HANDLE arquivo = INVALID_HANDLE_VALUE;
    DWORD codigo = ERROR_FILE_EXISTS;
    for (int tentativa = 0; arquivo == INVALID_HANDLE_VALUE && tentativa < 100; ++tentativa) {
        fs::path nome = pasta / std::string(PrefixoTemporario);
        nome += destino_.filename().native();
        nome += "." + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++contagem);
        arquivo = ::CreateFileW(nome.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        codigo = ::GetLastError();
        if (arquivo != INVALID_HANDLE_VALUE)
            temporario_ = std::move(nome);
        else if (codigo != ERROR_FILE_EXISTS && codigo != ERROR_ALREADY_EXISTS)
            break;
    }
    if (arquivo == INVALID_HANDLE_VALUE) {
        // Path not found, access denied: the folder's cause, told with its name.
        if (codigo == ERROR_PATH_NOT_FOUND || codigo == ERROR_ACCESS_DENIED)
            throw ErroAoCriarArquivo(codigo == ERROR_ACCESS_DENIED ? EACCES : ENOENT, pasta / "novo");
        throw ErroES::DoWindows(codigo);
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(arquivo), _O_WRONLY | _O_BINARY);
    if (fd < 0)
        ::CloseHandle(arquivo);
    else if (!(arquivo_ = ::_fdopen(fd, "wb")))
        ::_close(fd);
    if (!arquivo_) {
        std::error_code ec;
        fs::remove(temporario_, ec);
        throw ErroES::DeCodigo(4);
    }
#endif
}

GravacaoAtomica::~GravacaoAtomica()
{
    Descarta();
}

GravacaoAtomica::GravacaoAtomica(GravacaoAtomica&& outro) noexcept
    : arquivo_(outro.arquivo_), fixada_(outro.fixada_), destino_(std::move(outro.destino_)),
      temporario_(std::move(outro.temporario_))
{
    outro.arquivo_ = nullptr;
    outro.fixada_ = false;
}

GravacaoAtomica& GravacaoAtomica::operator=(GravacaoAtomica&& outro) noexcept
{
    if (this != &outro) {
        Descarta();
        arquivo_ = outro.arquivo_;
        fixada_ = outro.fixada_;
        destino_ = std::move(outro.destino_);
        temporario_ = std::move(outro.temporario_);
        outro.arquivo_ = nullptr;
        outro.fixada_ = false;
    }
    return *this;
}

void GravacaoAtomica::Grava(std::string_view bytes)
{
    if (!arquivo_)
        throw ErroES::DeCodigo(105); // not open for output
    PontoDeFalha(OperacaoArquivo::Escrever, temporario_);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), arquivo_) != bytes.size())
        throw ErroES::DeErrno(errno ? errno : EIO);
}

void GravacaoAtomica::Fixa()
{
    if (!arquivo_)
        throw ErroES::DeCodigo(103); // not open
    int erro = FalhaInjetada(OperacaoArquivo::Escrever, temporario_);
    if (!erro && std::fflush(arquivo_) != 0)
        erro = errno;
    std::optional<ErroES> falha;
    if (erro)
        falha = ErroES::DeErrno(erro);
    // The content reaches the disk before the name moves to it.
    if (!falha) {
        try {
            SincronizaArquivo(arquivo_, temporario_);
        } catch (const ErroES& e) {
            falha = e;
        }
    }
    if (std::fclose(arquivo_) != 0 && !falha)
        falha = ErroES::DeErrno(errno);
    arquivo_ = nullptr;
    if (falha) {
        std::error_code ec;
        fs::remove(temporario_, ec);
        throw *falha;
    }
    fixada_ = true;
}

void GravacaoAtomica::Instala()
{
    if (!fixada_)
        throw ErroES::DeCodigo(103);
    fixada_ = false;
    try {
        Renomeia(temporario_, destino_);
    } catch (...) {
        std::error_code ec;
        fs::remove(temporario_, ec);
        throw;
    }
    SincronizaPasta(destino_.parent_path());
}

void GravacaoAtomica::Conclui()
{
    Fixa();
    Instala();
}

void GravacaoAtomica::Descarta()
{
    if (!arquivo_ && !fixada_)
        return;
    if (arquivo_)
        std::fclose(arquivo_);
    arquivo_ = nullptr;
    fixada_ = false;
    std::error_code ec;
    fs::remove(temporario_, ec);
}

int RemoveTemporariosAbandonados(const fs::path& pasta, std::chrono::seconds idade)
{
    int removidos = 0;
    std::error_code ec;
    const auto limite = fs::file_time_type::clock::now() - idade;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ecArquivo;
        const std::string nome = it->path().filename().string();
        if (nome.compare(0, PrefixoTemporario.size(), PrefixoTemporario) != 0 || !it->is_regular_file(ecArquivo))
            continue;
        const auto instante = fs::last_write_time(it->path(), ecArquivo);
        if (!ecArquivo && instante < limite && fs::remove(it->path(), ecArquivo))
            ++removidos;
    }
    return removidos;
}

} // namespace kvr
