// "Cópias guardadas": the selected dictionary's kept copies from the status bar, a copy's features, and
// restoring one without losing the file it replaces.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "app/BarraSituacao.h"
#include "app/uCopiasGuardadas.h"
#include "support/FalhasArquivo.h"
#include "support/JanelaTeste.h"
#include "support/PortasFalsas.h"

namespace kvr::teste {
namespace {

const char* const EmAndamento = "Aguarde o fim da comunicação com o Palm em andamento.";

class KeptCopiesDialog : public JanelaTeste {
protected:
    fs::path Anteriores() const { return Pasta() / "anteriores"; }
    // A copy of `nome` kept at `carimbo` (AAAAMMDD-HHMMSS).
    void Copia(const std::string& nome, const std::string& carimbo, const std::string& conteudo)
    {
        fs::create_directories(Anteriores());
        EscreveArquivo(Anteriores() / (nome + "-" + carimbo + ".TXT"), conteudo);
    }
    std::set<std::string> Copias() const { return NomesNaPasta(Anteriores()); }
    QPushButton* BotaoCopias() { return Controle<QPushButton>("BotaoCopias"); }

    // Clicks "Cópias guardadas"; `acao` runs while the dialog is on screen.
    void NoDialogo(const std::function<void(TfCopiasGuardadas&)>& acao)
    {
        bool visto = false;
        ComDialogo([&] { Clica(BotaoCopias()); },
                   [&](QWidget* dialogo) {
                       auto* copias = qobject_cast<TfCopiasGuardadas*>(dialogo);
                       ASSERT_NE(copias, nullptr) << dialogo->objectName().toStdString();
                       visto = true;
                       acao(*copias);
                   });
        EXPECT_TRUE(visto);
    }
    static QStringList Linha(TfCopiasGuardadas& d, int linha)
    {
        QStringList colunas;
        for (int c = 0; c < d.ListaCopias->columnCount(); ++c)
            colunas << d.ListaCopias->topLevelItem(linha)->text(c);
        return colunas;
    }
    static QStringList Feicoes(TfCopiasGuardadas& d)
    {
        QStringList linhas;
        for (int i = 0; i < d.FeicoesCopia->count(); ++i)
            linhas << d.FeicoesCopia->item(i)->text();
        return linhas;
    }
    static void Escolhe(TfCopiasGuardadas& d, int linha)
    {
        QTreeWidget* lista = d.ListaCopias;
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          lista->visualItemRect(lista->topLevelItem(linha)).center());
    }
};

TEST_F(KeptCopiesDialog, ListsTheSelectedDictionarysCopiesAndRestoresOneKeepingTheCurrentFile)
{
    Dicionario("AGUA", "PM,ATUAL,0,\r\n");
    Copia("AGUA", "20261210-081500", "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    Copia("AGUA", "20261213-170322", "AC,LAGO,0,\r\n");
    Copia("RIOS", "20261214-120000", "LC,RIO,0,\r\n"); // another dictionary's
    Abre();
    EXPECT_EQ(BotaoCopias()->text(), QString::fromUtf8("Cópias guardadas"));

    NoDialogo([&](TfCopiasGuardadas& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Cópias guardadas de AGUA"));
        ASSERT_EQ(d.ListaCopias->topLevelItemCount(), 2);
        EXPECT_EQ(Linha(d, 0), (QStringList{"13/12/2026", "17:03:22", "1"}));
        EXPECT_EQ(Linha(d, 1), (QStringList{"10/12/2026", "08:15:00", "2"}));
        // The newest is chosen, its features shown as the main list shows them.
        EXPECT_EQ(Feicoes(d), QStringList{"ac LAGO  "});
        EXPECT_TRUE(d.BotaoRestaurar->isEnabled());
        EXPECT_FALSE(d.LbNenhuma->isVisible());

        Escolhe(d, 1);
        EXPECT_EQ(Feicoes(d), (QStringList{"pm POSTE 00:01:30 ", "lc CERCA  "}));
        QTest::mouseClick(d.BotaoRestaurar, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible()) << "a restore closes the dialog";
    });

    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm POSTE 00:01:30 ", "lc CERCA  "}));
    EXPECT_EQ(Total(), QString::fromUtf8("Total de feições...: 2"));
    EXPECT_TRUE(Controle<QLabel>("LbSituacao")->text().startsWith(
        QString::fromUtf8("Dicionário AGUA restaurado da cópia de 10/12/2026 08:15:00 (")));
    // The file it replaced is a copy now: nothing was lost.
    ASSERT_EQ(Copias().size(), 4u);
    bool atualGuardado = false;
    for (const std::string& nome : Copias())
        atualGuardado = atualGuardado || LeArquivo(Anteriores() / nome) == "PM,ATUAL,0,\r\n";
    EXPECT_TRUE(atualGuardado);

    // The restored table can be edited at once.
    Inclui("MURO");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,CERCA,0,\r\nPM,MURO,0,\r\n");
}

TEST_F(KeptCopiesDialog, WhatCannotBeRestoredSaysWhy)
{
    // A copy that is no whole dictionary (a damaged download, say) is shown, not restored.
    Dicionario("AGUA", "PM,ATUAL,0,\r\n");
    Copia("AGUA", "20261213-170322", "PM,POSTE,0,\r\nPM," + std::string(61, 'X') + ",0,\r\n");
    Dicionario("RIOS");
    Abre();
    NoDialogo([&](TfCopiasGuardadas& d) {
        ASSERT_EQ(d.ListaCopias->topLevelItemCount(), 1);
        EXPECT_EQ(Linha(d, 0)[2], QString::fromUtf8("2 (incompleta)"));
        EXPECT_EQ(Feicoes(d).value(0), "pm POSTE  ");
        EXPECT_TRUE(d.LbProblema->isVisible());
        EXPECT_EQ(d.LbProblema->text(), QString::fromUtf8("Esta cópia não pode ser restaurada: linha 2: nome com mais "
                                                          "de 60 caracteres."));
        EXPECT_FALSE(d.BotaoRestaurar->isEnabled());
    });
    EXPECT_EQ(Conteudo("AGUA"), "PM,ATUAL,0,\r\n");

    // A dictionary with no copies.
    Combo()->setCurrentIndex(1);
    emit Combo()->activated(1);
    ASSERT_EQ(Combo()->currentText(), "RIOS");
    NoDialogo([&](TfCopiasGuardadas& d) {
        EXPECT_EQ(d.ListaCopias->topLevelItemCount(), 0);
        EXPECT_TRUE(d.LbNenhuma->isVisible());
        EXPECT_FALSE(d.BotaoRestaurar->isEnabled());
    });
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
}

TEST_F(KeptCopiesDialog, AFailedRestoreKeepsTheDialogAndTheDictionary)
{
    Dicionario("AGUA", "PM,ATUAL,0,\r\n");
    Copia("AGUA", "20261213-170322", "AC,LAGO,0,\r\n");
    Abre();
    NoDialogo([&](TfCopiasGuardadas& d) {
        FalhasArquivo falhas;
        falhas.Falha(OperacaoArquivo::Renomear, "AGUA.TXT", ENOSPC);
        QTest::mouseClick(d.BotaoRestaurar, Qt::LeftButton);
        EXPECT_EQ(falhas.Falhas(), 1) << "the restore was never tried";
        EXPECT_TRUE(d.isVisible()) << "the user can try again or close";
    });
    EXPECT_EQ(Textos(), QStringList{"Disk full."});
    EXPECT_EQ(Conteudo("AGUA"), "PM,ATUAL,0,\r\n");
    EXPECT_EQ(Linhas(), QStringList{"pm ATUAL  "});
}

TEST_F(KeptCopiesDialog, NoDictionaryOrACommunicationUnderWayOpensNothing)
{
    // No dictionary: told as Incluir tells it, and no dialog.
    Abre();
    Clica(BotaoCopias());
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Primeiro cadastre um dicionário")});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Fecha();

    // A download under way, before the dialog and while it is open.
    RelogioFalso relogio;
    PortaFalsa porta{relogio};
    FontePortasFalsa fonte;
    const auto chega = [&](const std::string& bytes) {
        porta.Chega(bytes);
        emit porta.BytesRecebidos();
        Atende(Janela().Ligacao(), relogio);
    };
    Dicionario("AGUA", "PM,ATUAL,0,\r\n");
    Copia("AGUA", "20261213-170322", "AC,LAGO,0,\r\n");
    Abre({&porta, &relogio, &fonte});
    EsqueceCaixas();
    chega(protocolo::Quadro(protocolo::Oferece));
    Clica(BotaoCopias());
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8(EmAndamento)});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    chega(protocolo::Quadro(protocolo::FimTroca));
    EsqueceCaixas();
    NoDialogo([&](TfCopiasGuardadas& d) {
        chega(protocolo::Quadro(protocolo::Oferece));
        QTest::mouseClick(d.BotaoRestaurar, Qt::LeftButton);
    });
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8(EmAndamento)});
    EXPECT_EQ(Conteudo("AGUA"), "PM,ATUAL,0,\r\n");
    EXPECT_EQ(Copias().size(), 1u);
}

} // namespace
} // namespace kvr::teste
