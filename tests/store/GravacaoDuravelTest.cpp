// Every kind of rewrite reaches the disk in the order that survives a power cut: the temporary file is
// written, its bytes forced to the disk, then renamed over the target, then the folder's names forced to
// the disk. Seen through the file-access seam, which records each call.
#include <gtest/gtest.h>

#include <functional>

#include "PastaDic.h"
#include "store/AcessoArquivo.h"
#include "store/Anteriores.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Dicionarios.h"
#include "support/FalhasArquivo.h"
#include "support/RelogioCivil.h"

namespace kvr::teste {
namespace {

using Op = OperacaoArquivo;

bool TemporarioDe(const fs::path& temporario, const fs::path& alvo)
{
    return temporario.parent_path() == alvo.parent_path()
           && temporario.filename().u8string().rfind(".kvr-tmp-" + alvo.filename().u8string() + ".", 0) == 0;
}

// Each rename of a temporary file over a target: the temporary's last write, then its sync, then the
// rename, then at once the sync of the target's folder. Returns the targets renamed, in order.
std::vector<fs::path> ConfereOrdem(const std::vector<FalhasArquivo::Chamada>& registro)
{
    std::vector<fs::path> alvos;
    for (std::size_t r = 0; r < registro.size(); ++r) {
        if (registro[r].operacao != Op::Renomear)
            continue;
        const fs::path& alvo = registro[r].caminho;
        alvos.push_back(alvo);
        SCOPED_TRACE("rename over " + alvo.u8string());
        int escrita = -1, sincronia = -1;
        for (std::size_t i = 0; i < r; ++i) {
            if (!TemporarioDe(registro[i].caminho, alvo))
                continue;
            if (registro[i].operacao == Op::Escrever)
                escrita = static_cast<int>(i);
            if (registro[i].operacao == Op::Sincronizar)
                sincronia = static_cast<int>(i);
        }
        EXPECT_GE(escrita, 0) << "nothing was written to its temporary file";
        EXPECT_GT(sincronia, escrita) << "the temporary file was not forced to the disk after its last write";
        const bool seguinte = r + 1 < registro.size();
        EXPECT_TRUE(seguinte && registro[r + 1].operacao == Op::SincronizarPasta
                    && registro[r + 1].caminho == alvo.parent_path())
            << "the folder was not forced to the disk right after the rename";
    }
    return alvos;
}

class DurableWrites : public PastaDicTest {};

TEST_F(DurableWrites, WriteSyncRenameSyncTheFolderForEveryKindOfWrite)
{
    const auto agora = teste::Instante(2026, 12, 14);
    const auto anteriores = [&](const char* palavra) {
        return [this, palavra](const fs::path& alvo) {
            return alvo.parent_path() == pasta_ / "anteriores" && alvo.filename().u8string().find(palavra) != std::string::npos;
        };
    };
    const auto dicionario = [this](const fs::path& alvo) { return alvo == pasta_ / "AGUA.TXT"; };
    const struct {
        const char* escrita;
        std::function<void()> faz;
        std::vector<std::function<bool(const fs::path&)>> alvos; // the renames it must make, in order
    } casos[] = {
        {"save (Incluir, Alterar, Excluir a feature)",
         [&] {
             PreparaBufferFei(armazem_);
             LerRegistroLinha(armazem_, "AGUA");
             armazem_.BufferFei[1] = {TipoLC, "CERCA", 0};
             GravaArqDicionario(armazem_, "AGUA");
         },
         {dicionario}},
        {"copy kept (Excluir the dictionary)", [&] { ExcluiDicionario(pasta_, "AGUA", agora); }, {anteriores("excluido")}},
        {"download installed",
         [&] {
             const DestinoDicionario destino = DestinoParaGravar(pasta_, "AGUA");
             GravacaoAtomica gravacao(destino.Caminho);
             gravacao.Grava("PM,RECEBIDA,0,\r\n");
             gravacao.Fixa();
             InstalaDicionario(pasta_, destino, gravacao, MotivoCopia::Palm, agora);
         },
         {anteriores("palm"), dicionario}},
        {"restore",
         [&] {
             fs::create_directories(pasta_ / "anteriores");
             EscreveArquivo(pasta_ / "anteriores" / "AGUA-20261201-120000.TXT", "AC,LAGO,0,\r\n");
             RestauraCopia(pasta_, "AGUA", pasta_ / "anteriores" / "AGUA-20261201-120000.TXT", agora);
         },
         {anteriores("restaurado"), dicionario}},
        {"refused download kept", [&] {
             EscreveArquivo(raiz_ / "chegou", "XX,DANIFICADA\r\n");
             GuardaRecusado(pasta_, "AGUA", raiz_ / "chegou", agora);
         },
         {[this](const fs::path& alvo) { return alvo.parent_path() == PastaRecusados(pasta_); }}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.escrita);
        fs::remove_all(pasta_ / "anteriores");
        Arquivo("AGUA", "PM,POSTE,90,\r\n");
        FalhasArquivo registro;
        caso.faz();
        const std::vector<fs::path> alvos = ConfereOrdem(registro.Registro());
        ASSERT_EQ(alvos.size(), caso.alvos.size());
        for (std::size_t i = 0; i < alvos.size(); ++i)
            EXPECT_TRUE(caso.alvos[i](alvos[i])) << alvos[i].u8string();
    }
}

// A sync that fails is a write that failed: nothing replaced, no temporary file left.
TEST_F(DurableWrites, ASyncThatFailsReplacesNothing)
{
    Arquivo("AGUA", "PM,POSTE,90,\r\n");
    PreparaBufferFei(armazem_);
    LerRegistroLinha(armazem_, "AGUA");
    armazem_.BufferFei[0].Nome = "MURO";
    {
        FalhasArquivo falhas;
        falhas.Falha(Op::Sincronizar, "", EIO);
        EXPECT_THROW(GravaArqDicionario(armazem_, "AGUA"), ErroES);
        EXPECT_EQ(falhas.Chamadas(Op::Renomear), 0);
    }
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
    EXPECT_EQ(NomesNaPasta(pasta_), std::set<std::string>{"AGUA.TXT"});
}

} // namespace
} // namespace kvr::teste
