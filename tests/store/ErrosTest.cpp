// The texts the error report shows for the store's failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "PastaDic.h"
#include "store/AcessoArquivo.h"
#include "store/ArquivoDic.h"
#include "store/Dicionarios.h"
#include "store/Erros.h"
#include "support/FalhasArquivo.h"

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

// Where the cause is a folder's, the message says so in Portuguese and names the place: a disk mounted
// read-only, a file where the folder of copies should be, a program folder where Dic cannot be made.
namespace fs = std::filesystem;
class FolderCauses : public teste::PastaDicTest {};

TEST_F(FolderCauses, TheMessageNamesWhatIsWrongAndWhere)
{
    using teste::FalhasArquivo;
    const std::string dic = CaminhoParaUsuario(pasta_);
    const std::string raiz = CaminhoParaUsuario(raiz_);
    const auto salva = [this] {
        ArmazemDic armazem(pasta_);
        LerRegistroLinha(armazem, "AGUA");
        armazem.BufferFei[1] = {TipoLC, "CERCA", 0};
        GravaArqDicionario(armazem, "AGUA");
    };
    const auto recebe = [this] {
        const DestinoDicionario destino = DestinoParaGravar(pasta_, "AGUA");
        GravacaoAtomica gravacao(destino.Caminho);
        gravacao.Grava("PM,RECEBIDA,0,\r\n");
        gravacao.Fixa();
        InstalaDicionario(pasta_, destino, gravacao, MotivoCopia::Palm, std::chrono::system_clock::now());
    };
    const auto novo = [this] { CriaArqDicionario(pasta_, "NOVO"); };
    const struct {
        const char* caso;
        std::function<void(FalhasArquivo&)> prepara;
        std::function<void()> faz;
        std::string texto;
    } casos[] = {
        {"a save on a disk mounted read-only",
         [](FalhasArquivo& f) { f.Falha(OperacaoArquivo::Abrir, ".kvr-tmp-", EROFS); }, salva,
         dic + " est\xE1 num disco ou pasta somente leitura"},
        {"Novo on a disk mounted read-only",
         [](FalhasArquivo& f) { f.Falha(OperacaoArquivo::Abrir, "NOVO", EROFS); }, novo,
         dic + " est\xE1 num disco ou pasta somente leitura"},
        {"a download with a file where Dic/anteriores should be",
         [this](FalhasArquivo&) { teste::EscreveArquivo(pasta_ / "anteriores", "x"); }, recebe,
         CaminhoParaUsuario(pasta_ / "anteriores") + " n\xE3o \xE9 uma pasta (\xE9 um arquivo com o nome que a pasta teria)"},
        {"Novo in a program folder where Dic cannot be made",
         [this](FalhasArquivo& f) {
             fs::remove_all(pasta_);
             f.Falha(OperacaoArquivo::CriarPasta, "Dic", EACCES);
         },
         novo, "sem permiss\xE3o para criar a pasta " + dic + " em " + raiz},
        {"a download in a program folder where Dic cannot be made",
         [this](FalhasArquivo& f) {
             fs::remove_all(pasta_);
             f.Falha(OperacaoArquivo::CriarPasta, "Dic", EACCES);
         },
         [this] { GravacaoAtomica gravacao(pasta_ / "AGUA.TXT"); }, "sem permiss\xE3o para criar a pasta " + dic + " em " + raiz},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
        teste::EscreveArquivo(pasta_ / "AGUA.TXT", "PM,POSTE,90,\r\n");
        FalhasArquivo falhas;
        caso.prepara(falhas);
        try {
            caso.faz();
            ADD_FAILURE() << "no error";
        } catch (const ErroES& erro) {
            EXPECT_EQ(erro.what(), caso.texto);
        }
        if (fs::exists(pasta_ / "AGUA.TXT")) {
            EXPECT_EQ(teste::LeArquivo(pasta_ / "AGUA.TXT"), "PM,POSTE,90,\r\n");
        }
    }
}

} // namespace
} // namespace kvr
