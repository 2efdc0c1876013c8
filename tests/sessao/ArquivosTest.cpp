// Duplicar, Exportar and Importar through the session as the window uses them: what each writes, where,
// and what each refuses.
#include "SessaoTeste.h"
#include "support/FalhasArquivo.h"

namespace kvr::teste {
namespace {

using Duplicate = SessaoTeste;
using ExportFromSession = SessaoTeste;
using ImportFromSession = SessaoTeste;

const std::string Margem(11, ' ');

TEST_F(Duplicate, ANewDictionaryWithTheFeaturesShownThenShown)
{
    Dicionario("AGUA", "PM,POSTE,90,\nLC,CERCA,0,\n");
    Abre();
    EXPECT_EQ(Texto(S().PedeDuplicacao()), "");
    const sessao::Criacao criacao = S().Duplica("AGUA", "  agua 2 ");
    ASSERT_TRUE(criacao.Criado) << Texto(criacao.Resultado);
    EXPECT_EQ(criacao.NomeNoEditor, "AGUA_2");
    EXPECT_EQ(Conteudo("AGUA_2"), "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\nLC,CERCA,0,\n") << "the original is untouched";
    EXPECT_EQ(S().NomeCarregado(), std::optional<std::string>("AGUA_2"));
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"pm POSTE 00:01:30 ", "lc CERCA  "}));
    EXPECT_TRUE(S().Editavel());
}

// The name dialog's rules, and the 31 dictionaries.
struct NomeRecusado {
    const char* digitado;
    const char* texto;
};
class DuplicateName : public SessaoTeste, public ::testing::WithParamInterface<NomeRecusado> {};

TEST_P(DuplicateName, IsRefusedAsTheNameDialogRefusesIt)
{
    Dicionario("AGUA", "PM,POSTE,0,\r\n");
    Dicionario("rios", "");
    Abre();
    const sessao::Criacao criacao = S().Duplica("AGUA", GetParam().digitado);
    EXPECT_FALSE(criacao.Criado);
    ASSERT_TRUE(criacao.Resultado.Recusa.has_value());
    EXPECT_EQ(criacao.Resultado.Recusa->Caixa, sessao::Aviso::Tipo::Simples);
    EXPECT_EQ(criacao.Resultado.Recusa->Texto, Margem + GetParam().texto + Margem);
    EXPECT_EQ(NomesNaPasta(pasta_), (std::set<std::string>{"AGUA.TXT", "rios.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(Duplicate, DuplicateName,
                         ::testing::Values(NomeRecusado{"   ", "Campo nome vazio."}, NomeRecusado{"!!!", "Campo nome vazio."},
                                           NomeRecusado{"agua", "Dicionário já cadastrado."},
                                           NomeRecusado{"RIOS", "Dicionário já cadastrado."}));

TEST_F(Duplicate, NotThe32ndNorADictionaryNotReadWholeNorAnotherThanAskedAbout)
{
    for (int i = 0; i < 31; ++i)
        Dicionario("D" + std::to_string(i), "PM,X,0,\r\n");
    Abre();
    EXPECT_EQ(Texto(S().Duplica("D0", "NOVO").Resultado), Margem + "Já existem 31 dicionários cadastrados." + Margem);

    fs::remove(Arquivo("D30"));
    Dicionario("D1", "PM,X,0,\r\nXX,Y,0,\r\n");
    Escolhe("D1");
    EXPECT_NE(Texto(S().PedeDuplicacao()).find("não foi lido por inteiro"), std::string::npos);
    EXPECT_FALSE(S().Duplica("D1", "NOVO").Criado);
    // The dictionary shown changed while the name was asked (a download, say): nothing is made.
    Escolhe("D2");
    const sessao::Criacao criacao = S().Duplica("D1", "NOVO");
    EXPECT_FALSE(criacao.Criado);
    EXPECT_NE(Texto(criacao.Resultado).find("D1 não foi duplicado"), std::string::npos);
    EXPECT_FALSE(fs::exists(Arquivo("NOVO")));
}

// ---------------------------------------------------------------- Exportar

TEST_F(ExportFromSession, ASpreadsheetOrTheFileByteForByteOutsideDicAccentsIncluded)
{
    Dicionario("PO\xC3\x87O", "PM,POSTE,90,\nLC,C\xC9U,0,\n"); // POÇO, a name with É from a file
    Abre();
    const fs::path pasta = raiz_.Caminho() / fs::u8path("Exportação");
    fs::create_directory(pasta);

    ASSERT_EQ(Texto(S().Exporta(pasta / fs::u8path("poço.csv"), FormatoExportacao::Planilha)), "");
    EXPECT_EQ(LeArquivo(pasta / fs::u8path("poço.csv")),
              "\xEF\xBB\xBFTipo;Nome;Tempo\r\nPM;POSTE;00:01:30\r\nLC;CÉU;00:00:00\r\n");
    EXPECT_EQ(S().Situacao().rfind("Dicionário POÇO exportado para poço.csv (", 0), 0u) << S().Situacao();

    ASSERT_EQ(Texto(S().Exporta(pasta / fs::u8path("cópia.TXT"), FormatoExportacao::Dicionario)), "");
    EXPECT_EQ(LeArquivo(pasta / fs::u8path("cópia.TXT")), "PM,POSTE,90,\nLC,C\xC9U,0,\n");

    // Inside Dic a file is a dictionary: refused, nothing written there.
    const std::set<std::string> antes = NomesNaPasta(pasta_);
    for (const fs::path& dentro : {pasta_ / "AGUA.TXT", pasta_ / "anteriores" / "x.csv", pasta_ / "x.csv"})
        EXPECT_NE(Texto(S().Exporta(dentro, FormatoExportacao::Dicionario)).find("pasta Dic"), std::string::npos);
    EXPECT_EQ(NomesNaPasta(pasta_), antes);
}

TEST_F(ExportFromSession, WhatTheListShowsOrNothing)
{
    Dicionario("AGUA", "PM,POSTE,0,\r\nXX,ESTRANHA,0,\r\n");
    Dicionario("RIOS", "LC,RIO,0,\r\n");
    Abre();
    const fs::path destino = raiz_.Caminho() / "saida.csv";
    // A spreadsheet of a dictionary not read whole would lose what was not read; its file is whole.
    EXPECT_NE(Texto(S().Exporta(destino, FormatoExportacao::Planilha)).find("não foi lido por inteiro"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(destino));
    ASSERT_EQ(Texto(S().Exporta(raiz_.Caminho() / "saida.txt", FormatoExportacao::Dicionario)), "");
    EXPECT_EQ(LeArquivo(raiz_.Caminho() / "saida.txt"), "PM,POSTE,0,\r\nXX,ESTRANHA,0,\r\n");

    // Another program changed the file: it is read again and nothing is exported.
    Escolhe("RIOS");
    Dicionario("RIOS", "AC,LAGO,0,\r\n");
    EXPECT_THROW(S().Exporta(destino, FormatoExportacao::Planilha), ErroTabelaDesatualizada);
    EXPECT_FALSE(fs::exists(destino));
    EXPECT_EQ(Linhas(), std::vector<std::string>{"ac LAGO  "});
    // A write that fails leaves nothing behind.
    {
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Renomear, "");
        EXPECT_THROW(S().Exporta(destino, FormatoExportacao::Planilha), ErroES);
    }
    EXPECT_EQ(NomesNaPasta(raiz_.Caminho()), (std::set<std::string>{"Dic", "saida.txt"}));
}

// ---------------------------------------------------------------- Importar

class ImportFile : public SessaoTeste {
protected:
    fs::path Fora(const std::string& nomeUtf8, const std::string& bytes)
    {
        const fs::path pasta = raiz_.Caminho() / fs::u8path("De fora ção");
        fs::create_directories(pasta);
        EscreveArquivo(pasta / fs::u8path(nomeUtf8), bytes);
        return pasta / fs::u8path(nomeUtf8);
    }
    static std::vector<std::string> Nomes(const std::vector<FeicaoLida>& lidas)
    {
        std::vector<std::string> nomes;
        for (const FeicaoLida& l : lidas)
            nomes.push_back(l.Feicao.Nome);
        return nomes;
    }
};

// The preview writes nothing; Importar writes once, and one Desfazer takes it all back.
TEST_F(ImportFile, IntoTheDictionaryShownWrittenOnceUndoneAtOnce)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    const fs::path csv = Fora("Campo água.csv", "\xEF\xBB\xBFTipo;Nome;Tempo\r\nLC;rio doce;\r\nPM;poste;00:00:10\r\n"
                                                "AC;Lago;00:00:00\r\nPM;MUŁ;\r\n");
    const std::set<std::string> antes = NomesNaPasta(pasta_);
    const sessao::PedidoImportacao pedido = S().PedeImportacao(csv);
    ASSERT_FALSE(pedido.Recusa.Recusa.has_value()) << Texto(pedido.Recusa);
    EXPECT_EQ(pedido.Dicionario, std::optional<std::string>("AGUA"));
    EXPECT_EQ(pedido.NomeNovo, "CAMPO_AG");
    const sessao::PreviaImportacao previa = S().Previa(pedido, sessao::DestinoImportacao::Carregado);
    EXPECT_EQ(Nomes(previa.Incluidas), (std::vector<std::string>{"RIO_DOCE", "LAGO"}));
    ASSERT_EQ(previa.Recusadas.size(), 2u);
    EXPECT_EQ(previa.Recusadas[0].Linha, 3);
    EXPECT_NE(previa.Recusadas[0].Motivo.find("já tem a feição POSTE"), std::string::npos);
    EXPECT_EQ(previa.Recusadas[1].Linha, 5);
    EXPECT_NE(previa.Recusadas[1].Motivo.find("U+0141"), std::string::npos);
    // As a new dictionary, POSTE is no repeat.
    EXPECT_EQ(Nomes(S().Previa(pedido, sessao::DestinoImportacao::Novo).Incluidas),
              (std::vector<std::string>{"RIO_DOCE", "POSTE", "LAGO"}));
    EXPECT_EQ(NomesNaPasta(pasta_), antes);
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");

    {
        FalhasArquivo contagem;
        const sessao::Importacao importacao = S().Importa(pedido, sessao::DestinoImportacao::Carregado, "");
        EXPECT_TRUE(importacao.Feita) << Texto(importacao.Resultado);
        EXPECT_EQ(contagem.Chamadas(OperacaoArquivo::Renomear), 1) << "one write";
    }
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,RIO_DOCE,0,\r\nAC,LAGO,0,\r\n");
    EXPECT_EQ(Linhas().size(), 3u);
    EXPECT_EQ(S().Situacao().rfind("Importação de Campo água.csv para AGUA: 2 feições (", 0), 0u) << S().Situacao();
    EXPECT_EQ(Conteudo("AGUA").find('?'), std::string::npos);

    EXPECT_EQ(S().TextoDesfazer(), "Importar Campo água.csv");
    S().Desfaz();
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
}

TEST_F(ImportFile, AsANewDictionaryUnderTheNameDialogsRules)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    const fs::path txt = Fora("novo.txt", "PM,Poço,5,\r\nLC,CERCA,0,\r\nZZ\r\n");
    const sessao::PedidoImportacao pedido = S().PedeImportacao(txt);
    EXPECT_EQ(pedido.NomeNovo, "NOVO");
    sessao::Importacao importacao = S().Importa(pedido, sessao::DestinoImportacao::Novo, "agua");
    EXPECT_FALSE(importacao.Feita);
    EXPECT_EQ(Texto(importacao.Resultado), Margem + "Dicionário já cadastrado." + Margem);
    EXPECT_EQ(importacao.NomeNoEditor, "AGUA");
    EXPECT_FALSE(fs::exists(Arquivo("NOVO")));

    importacao = S().Importa(pedido, sessao::DestinoImportacao::Novo, " novo ");
    ASSERT_TRUE(importacao.Feita) << Texto(importacao.Resultado);
    EXPECT_EQ(Conteudo("NOVO"), "PM,POCO,5,\r\nLC,CERCA,0,\r\n");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
    EXPECT_EQ(S().NomeCarregado(), std::optional<std::string>("NOVO"));
}

// The preview stands for the dictionary as it was: a change while it was open (another program, a
// download) makes Importar write nothing.
TEST_F(ImportFile, NothingWhenTheDictionaryChangedWhileThePreviewWasOpen)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Dicionario("RIOS", "");
    Abre();
    const fs::path csv = Fora("x.csv", "PM;NOVA;\r\n");
    // A download replaced it: the session read it again, and the preview no longer stands for it.
    sessao::PedidoImportacao pedido = S().PedeImportacao(csv);
    Dicionario("AGUA", "PM,OUTRA,0,\r\n");
    S().ArquivoRecebido("AGUA");
    sessao::Importacao importacao = S().Importa(pedido, sessao::DestinoImportacao::Carregado, "");
    EXPECT_FALSE(importacao.Feita);
    EXPECT_NE(Texto(importacao.Resultado).find("Nada foi importado"), std::string::npos);
    EXPECT_EQ(Conteudo("AGUA"), "PM,OUTRA,0,\r\n");

    // Another program wrote it: the write is refused as any change is, and the file is read again.
    pedido = S().PedeImportacao(csv);
    Dicionario("AGUA", "PM,NOVA,0,\r\n");
    EXPECT_THROW(S().Importa(pedido, sessao::DestinoImportacao::Carregado, ""), ErroTabelaDesatualizada);
    EXPECT_EQ(Conteudo("AGUA"), "PM,NOVA,0,\r\n");
    EXPECT_EQ(Linhas(), std::vector<std::string>{"pm NOVA  "});

    // Another dictionary is shown now.
    pedido = S().PedeImportacao(csv);
    Escolhe("RIOS");
    importacao = S().Importa(pedido, sessao::DestinoImportacao::Carregado, "");
    EXPECT_FALSE(importacao.Feita);
    EXPECT_EQ(Conteudo("RIOS"), "");
}

TEST_F(ImportFile, WhatCannotBeImportedIsTold)
{
    Dicionario("AGUA", "PM,A,0,\r\nXX,B,0,\r\n");
    Abre();
    // A file that cannot be read, or is of another kind: told, and no preview.
    for (const fs::path& arquivo : {Fora("planilha.xls", "x"), raiz_.Caminho() / "falta.csv"}) {
        const sessao::PedidoImportacao pedido = S().PedeImportacao(arquivo);
        ASSERT_TRUE(pedido.Recusa.Recusa.has_value());
        EXPECT_NE(pedido.Recusa.Recusa->Texto.find("não pode ser importado"), std::string::npos);
    }
    // A dictionary shown that cannot be changed takes nothing: only a new dictionary can.
    const sessao::PedidoImportacao pedido = S().PedeImportacao(Fora("ok.csv", "PM;C;\r\n"));
    EXPECT_FALSE(pedido.Dicionario.has_value());
    EXPECT_FALSE(S().Importa(pedido, sessao::DestinoImportacao::Carregado, "").Feita);
    EXPECT_EQ(Conteudo("AGUA"), "PM,A,0,\r\nXX,B,0,\r\n");
    // Nothing to import: nothing made.
    const sessao::PedidoImportacao vazio = S().PedeImportacao(Fora("vazio.csv", "Tipo;Nome;Tempo\r\nXX;A;\r\n"));
    const sessao::Importacao importacao = S().Importa(vazio, sessao::DestinoImportacao::Novo, "VAZIO");
    EXPECT_FALSE(importacao.Feita);
    EXPECT_NE(Texto(importacao.Resultado).find("Nenhuma feição"), std::string::npos);
    EXPECT_FALSE(fs::exists(Arquivo("VAZIO")));
}

} // namespace
} // namespace kvr::teste
