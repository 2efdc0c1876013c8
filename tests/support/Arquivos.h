#pragma once
// Files as tests see them: whole contents in and out, the names in a folder, a scratch folder.
// Header only and standard C++ only, so the store's tests built for Windows and the fuzz targets
// (which build no test library) use the same helpers.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <random>
#else
#include <stdlib.h> // mkdtemp
#endif

namespace kvr::teste {

namespace fs = std::filesystem;

// The whole file. A file that cannot be read throws, so that it never passes for an empty one.
inline std::string LeArquivo(const fs::path& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo)
        throw std::runtime_error("cannot read " + caminho.u8string());
    return std::string(std::istreambuf_iterator<char>(arquivo), {});
}

// Exactly these bytes, replacing whatever the file held.
inline void EscreveArquivo(const fs::path& caminho, std::string_view bytes)
{
    std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
    arquivo.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    arquivo.close();
    if (!arquivo)
        throw std::runtime_error("cannot write " + caminho.u8string());
}

// The names of the entries directly in `pasta`, as UTF-8.
inline std::set<std::string> NomesNaPasta(const fs::path& pasta)
{
    std::set<std::string> nomes;
    for (const fs::directory_entry& entrada : fs::directory_iterator(pasta))
        nomes.insert(entrada.path().filename().u8string());
    return nomes;
}

// A new empty folder under the system's temporary folder, removed with everything in it.
class PastaTemporaria {
public:
    // Under `base`: by default the system's temporary folder.
    explicit PastaTemporaria(const std::string& prefixo = "kvr-teste", const fs::path& base = fs::temp_directory_path())
    {
#ifdef _WIN32
        std::random_device semente;
        std::mt19937_64 aleatorio(semente());
        for (int tentativa = 0; tentativa < 100 && caminho_.empty(); ++tentativa) {
            const fs::path pasta = base / (prefixo + "-" + std::to_string(aleatorio()));
            if (fs::create_directory(pasta))
                caminho_ = pasta;
        }
        if (caminho_.empty())
            throw std::runtime_error("no new temporary folder");
#else
        std::string modelo = (base / (prefixo + "-XXXXXX")).string();
        if (!::mkdtemp(modelo.data()))
            throw std::runtime_error("mkdtemp failed: " + modelo);
        caminho_ = modelo;
#endif
    }
    ~PastaTemporaria()
    {
        std::error_code ec;
        fs::remove_all(caminho_, ec);
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const fs::path& Caminho() const { return caminho_; }

private:
    fs::path caminho_;
};

} // namespace kvr::teste
