// Where the program keeps its dictionaries: beside itself, or in the user's data folder when the Debian
// package installed it into the system.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <optional>

#include "app/PastaDic.h"
#include "support/Arquivos.h"

namespace kvr::teste {
namespace {

QString Texto(const fs::path& caminho)
{
    return QString::fromStdString(caminho.u8string());
}

// An environment variable for the length of a test, then as it was.
class VariavelNoTeste {
public:
    VariavelNoTeste(const char* nome, const std::optional<QByteArray>& valor) : nome_(nome)
    {
        if (qEnvironmentVariableIsSet(nome))
            antes_ = qgetenv(nome);
        if (valor)
            qputenv(nome, *valor);
        else
            qunsetenv(nome);
    }
    ~VariavelNoTeste()
    {
        if (antes_)
            qputenv(nome_, *antes_);
        else
            qunsetenv(nome_);
    }
    VariavelNoTeste(const VariavelNoTeste&) = delete;
    VariavelNoTeste& operator=(const VariavelNoTeste&) = delete;

private:
    const char* nome_;
    std::optional<QByteArray> antes_;
};

TEST(DicFolder, BesideTheProgramWithoutTheSystemMark)
{
    PastaTemporaria raiz;
    const fs::path programa = raiz.Caminho() / "KVR-Desktop-1.01";
    fs::create_directories(programa);
    // A share folder of another program, or a folder named like the mark, is no mark.
    fs::create_directories(raiz.Caminho() / "share" / "kvr-desktop" / "instalado-no-sistema");

    EXPECT_EQ(PastaDicDoPrograma(Texto(programa)), programa / "Dic");
    EXPECT_TRUE(fs::is_directory(programa / "Dic"));
}

#ifndef _WIN32
TEST(DicFolder, InTheUsersDataFolderWhenInstalledIntoTheSystem)
{
    PastaTemporaria raiz;
    const fs::path bin = raiz.Caminho() / "usr" / "bin";
    fs::create_directories(bin);
    fs::create_directories(raiz.Caminho() / "usr" / "share" / "kvr-desktop");
    EscreveArquivo(raiz.Caminho() / "usr" / "share" / "kvr-desktop" / "instalado-no-sistema", "");
    const fs::path casa = raiz.Caminho() / "casa";
    fs::create_directories(casa);
    VariavelNoTeste home("HOME", QByteArray::fromStdString(casa.string()));

    {
        SCOPED_TRACE("XDG_DATA_HOME set");
        VariavelNoTeste dados("XDG_DATA_HOME", QByteArray::fromStdString((raiz.Caminho() / "dados").string()));
        EXPECT_EQ(PastaDicDoPrograma(Texto(bin)), raiz.Caminho() / "dados" / "kvr-desktop" / "Dic");
        EXPECT_TRUE(fs::is_directory(raiz.Caminho() / "dados" / "kvr-desktop" / "Dic"));
    }
    {
        SCOPED_TRACE("XDG_DATA_HOME unset: ~/.local/share");
        VariavelNoTeste dados("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(PastaDicDoPrograma(Texto(bin)), casa / ".local" / "share" / "kvr-desktop" / "Dic");
        EXPECT_TRUE(fs::is_directory(casa / ".local" / "share" / "kvr-desktop" / "Dic"));
    }
    EXPECT_FALSE(fs::exists(bin / "Dic")) << "nothing is made beside a program installed into the system";
}
#endif

} // namespace
} // namespace kvr::teste
