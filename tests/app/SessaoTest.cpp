// The session without a widget, as the window and the link use it: a file far larger than any
// dictionary that took a listed dictionary's place after the list was filled, and the dictionary the Yes
// of "Salvar no Palm" sends.
#include <fstream>
#include <gtest/gtest.h>

#include "sessao/SessaoDic.h"
#include "store/Erros.h"
#include "support/Arquivos.h"

namespace kvr::teste {
namespace {

class Session : public ::testing::Test {
protected:
    Session() { fs::create_directories(pasta); }
    int Entrada(const std::string& nome) const
    {
        for (const sessao::ItemDicionario& item : sessao->Dicionarios())
            if (item.Nome == nome)
                return item.Entrada;
        return -1;
    }
    void Inicia()
    {
        sessao = std::make_unique<sessao::SessaoDic>(pasta);
        sessao->Inicia(true);
    }
    // Another program puts a sparse file of 1 MiB and 10 bytes in dictionary `nome`'s place.
    void GrandeDemais(const std::string& nome)
    {
        fs::remove(pasta / (nome + ".TXT"));
        std::ofstream grande(pasta / (nome + ".TXT"), std::ios::binary);
        grande.seekp(1024 * 1024 + 10);
        grande.put('x');
    }

    PastaTemporaria raiz{"kvr-sessao"};
    fs::path pasta = raiz.Caminho() / "Dic";
    std::unique_ptr<sessao::SessaoDic> sessao;
};

const std::string MaisDe1MiB = "PONTE.TXT tem mais de 1 MiB, tamanho que nenhum dicion\xE1rio atinge";

// Once found by the session walk (seeds 5040, 5049, 5055, 5125, 5160 and 5177): choosing the stale entry
// read the file as an empty dictionary that could be written back over it, and an upload sent a mebibyte
// of zero bytes.
TEST_F(Session, AFileFarTooLargeInAListedDictionarysPlaceIsNeitherReadSentNorDeleted)
{
    EscreveArquivo(pasta / "AGUA.TXT", "PM,A,1,\r\n");
    EscreveArquivo(pasta / "PONTE.TXT", "LC,P,0,\r\n");
    Inicia();
    GrandeDemais("PONTE");
    const auto tamanho = fs::file_size(pasta / "PONTE.TXT");

    try {
        sessao->Escolhe(Entrada("PONTE"));
        ADD_FAILURE() << "read as a dictionary";
    } catch (const ErroES& erro) {
        EXPECT_EQ(erro.what(), MaisDe1MiB);
    }
    EXPECT_EQ(sessao->NomeCarregado(), std::optional<std::string>("PONTE"));
    EXPECT_FALSE(sessao->Editavel());
    EXPECT_TRUE(sessao->Feicoes().empty());

    EXPECT_THROW(sessao->ConteudoParaEnvio("PONTE"), ErroES);

    const sessao::PedidoDicionario pedido = sessao->PedeExclusaoDicionario();
    try {
        sessao->ExcluiDicionario(pedido.Alvo);
        ADD_FAILURE() << "deleted";
    } catch (const ErroES& erro) {
        EXPECT_EQ(std::string(erro.what()), "O dicion\xE1rio PONTE n\xE3o foi exclu\xED" "do: " + MaisDe1MiB);
    }
    EXPECT_EQ(fs::file_size(pasta / "PONTE.TXT"), tamanho);
    EXPECT_EQ(LeArquivo(pasta / "AGUA.TXT"), "PM,A,1,\r\n");
}

// The question's event loop may let a download select another dictionary: the Yes sends the one the
// question named, and says so when that one is gone meanwhile.
TEST_F(Session, TheYesOfSalvarNoPalmSendsTheDictionaryTheQuestionNamed)
{
    EscreveArquivo(pasta / "AGUA.TXT", "PM,A,1,\r\n");
    EscreveArquivo(pasta / "CAMPO.TXT", "LC,C,0,\r\n");
    Inicia();
    const sessao::PedidoEnvio pedido = sessao->PedeEnvio();
    ASSERT_TRUE(pedido.Questao);
    EXPECT_EQ(pedido.Questao->Texto,
              "Atenção,\r\nos dados existentes no Palm deste dicionário serão substituídos,\r\ndeseja continuar?");
    sessao->AtualizaAposRecepcao("CAMPO"); // a download of CAMPO ended while the question was open
    ASSERT_EQ(sessao->NomeCarregado(), std::optional<std::string>("CAMPO"));
    const auto confirmado = sessao->ConfirmaEnvio(pedido.Alvo);
    ASSERT_TRUE(std::holds_alternative<std::string>(confirmado));
    EXPECT_EQ(std::get<std::string>(confirmado), "AGUA");

    fs::remove(pasta / "AGUA.TXT"); // another program, while the question was open
    const auto sumido = sessao->ConfirmaEnvio(pedido.Alvo);
    ASSERT_TRUE(std::holds_alternative<sessao::Desfecho>(sumido));
    const sessao::Desfecho& recusa = std::get<sessao::Desfecho>(sumido);
    ASSERT_TRUE(recusa.Recusa);
    EXPECT_EQ(recusa.Recusa->Texto,
              "O dicionário AGUA não foi enviado ao Palm: enquanto a pergunta estava aberta, ele deixou de existir.");
    EXPECT_EQ(sessao->Dicionarios().size(), 1u) << "the list still shows what is gone";
}

} // namespace
} // namespace kvr::teste
