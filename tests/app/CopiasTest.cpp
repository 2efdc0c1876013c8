// "Cópias guardadas": every dictionary's kept copies from the status bar, with or without a dictionary
// selected; why each was kept; a copy's features and how the dictionary changed since; restoring one
// without losing the file it replaces, and bringing a deleted dictionary back.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

#include "app/BarraSituacao.h"
#include "app/uCopiasGuardadas.h"
#include "support/FalhasArquivo.h"
#include "support/JanelaTeste.h"
#include "support/PortasFalsas.h"
#include "support/RelogioCivil.h"

namespace kvr::teste {
namespace {

const char* const EmAndamento = "Aguarde o fim da comunicação com o Palm em andamento.";

class KeptCopiesDialog : public JanelaTeste {
protected:
    fs::path Anteriores() const { return Pasta() / "anteriores"; }
    // A copy of `nome` as an older program kept it at `carimbo` (AAAAMMDD-HHMMSS), with no reason.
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
    static QStringList Textos(QListWidget* lista)
    {
        QStringList linhas;
        for (int i = 0; i < lista->count(); ++i)
            linhas << lista->item(i)->text();
        return linhas;
    }
    static QStringList Dicionarios(TfCopiasGuardadas& d)
    {
        QStringList nomes;
        for (int i = 0; i < d.ComboDicionarios->count(); ++i)
            nomes << d.ComboDicionarios->itemText(i);
        return nomes;
    }
    static void Escolhe(TfCopiasGuardadas& d, int linha)
    {
        QTreeWidget* lista = d.ListaCopias;
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          lista->visualItemRect(lista->topLevelItem(linha)).center());
    }
    using JanelaTeste::Textos;
};

TEST_F(KeptCopiesDialog, ListsTheSelectedDictionarysCopiesAndRestoresOneKeepingTheCurrentFile)
{
    Dicionario("AGUA", "PM,ATUAL,0,\r\n");
    Copia("AGUA", "20261210-081500", "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    Copia("AGUA", "20261213-170322", "AC,LAGO,0,\r\n");
    Dicionario("RIOS", "LC,RIO,0,\r\n");
    Copia("RIOS", "20261214-120000", "LC,RIO,0,\r\n"); // another dictionary's
    Abre();
    EXPECT_EQ(BotaoCopias()->text(), QString::fromUtf8("Cópias guardadas"));

    NoDialogo([&](TfCopiasGuardadas& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Cópias guardadas de AGUA"));
        EXPECT_EQ(Dicionarios(d), (QStringList{"AGUA", "RIOS"}));
        EXPECT_EQ(d.ComboDicionarios->currentText(), "AGUA");
        ASSERT_EQ(d.ListaCopias->topLevelItemCount(), 2);
        EXPECT_EQ(Linha(d, 0), (QStringList{"13/12/2026", "17:03:22", "1", QString::fromUtf8("motivo não registrado")}));
        EXPECT_EQ(Linha(d, 1), (QStringList{"10/12/2026", "08:15:00", "2", QString::fromUtf8("motivo não registrado")}));
        // The newest is chosen, its features shown as the main list shows them.
        EXPECT_EQ(Textos(d.FeicoesCopia), QStringList{"ac LAGO  "});
        EXPECT_TRUE(d.BotaoRestaurar->isEnabled());
        EXPECT_FALSE(d.LbNenhuma->isVisible());

        Escolhe(d, 1);
        EXPECT_EQ(Textos(d.FeicoesCopia), (QStringList{"pm POSTE 00:01:30 ", "lc CERCA  "}));
        QTest::mouseClick(d.BotaoRestaurar, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible()) << "a restore closes the dialog";
    });

    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,CERCA,0,\r\n");
    EXPECT_EQ(Linhas(), (QStringList{"pm POSTE 00:01:30 ", "lc CERCA  "}));
    EXPECT_EQ(Total(), QString::fromUtf8("Total de feições...: 2"));
    EXPECT_TRUE(Controle<QLabel>("LbSituacao")->text().startsWith(
        QString::fromUtf8("Dicionário AGUA restaurado da cópia de 10/12/2026 08:15:00 (")));
    // The file it replaced is a copy now, which says why: nothing was lost.
    NoDialogo([&](TfCopiasGuardadas& d) {
        ASSERT_EQ(d.ListaCopias->topLevelItemCount(), 3);
        EXPECT_EQ(Linha(d, 0)[3], QString::fromUtf8("substituído ao restaurar outra cópia"));
        EXPECT_EQ(Textos(d.FeicoesCopia), QStringList{"pm ATUAL  "});
    });

    // The restored table can be edited at once.
    Inclui("MURO");
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\nLC,CERCA,0,\r\nPM,MURO,0,\r\n");
}

// Excluir, then "Cópias guardadas" (nothing selected now) and Restaurar: the deleted dictionary is back.
TEST_F(KeptCopiesDialog, ADeletedDictionaryComesBackInTwoClicks)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Dicionario("RIOS", "LC,RIO,0,\r\n");
    Copia("RIOS", "20261214-120000", "LC,VELHO,0,\r\n");
    Abre();
    ASSERT_EQ(Combo()->currentText(), "AGUA");
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_FALSE(fs::exists(Arquivo("AGUA")));
    ASSERT_EQ(Combo()->currentIndex(), -1);
    EsqueceCaixas();

    NoDialogo([&](TfCopiasGuardadas& d) {
        EXPECT_EQ(Dicionarios(d), (QStringList{QString::fromUtf8("AGUA (excluído)"), "RIOS"}));
        EXPECT_EQ(d.ComboDicionarios->currentIndex(), 0) << "the dictionary just deleted comes first";
        ASSERT_EQ(d.ListaCopias->topLevelItemCount(), 1);
        EXPECT_EQ(Linha(d, 0)[3], QString::fromUtf8("excluído"));
        EXPECT_EQ(d.LbComparacao->text(), QString::fromUtf8("O dicionário AGUA foi excluído; restaurar esta cópia o traz de "
                                                            "volta com 1 feição."));
        QTest::mouseClick(d.BotaoRestaurar, Qt::LeftButton);
    });
    EXPECT_TRUE(Caixas().empty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Conteudo("AGUA"), "PM,POSTE,90,\r\n");
    EXPECT_EQ(Itens(), (QStringList{"AGUA", "RIOS"}));
    EXPECT_EQ(Combo()->currentText(), "AGUA");
    EXPECT_EQ(Linhas(), QStringList{"pm POSTE 00:01:30 "});
}

// A deleted dictionary comes back as a new one: not as a 32nd.
TEST_F(KeptCopiesDialog, ADeletedDictionaryComesBackUnderNovosLimit)
{
    for (int i = 0; i < 31; ++i)
        Dicionario("D" + std::to_string(100 + i), "PM,A,0,\r\n");
    Copia("AGUA", "20261214-120000", "PM,POSTE,90,\r\n");
    Abre();
    NoDialogo([&](TfCopiasGuardadas& d) {
        ASSERT_EQ(d.ComboDicionarios->currentText(), "D100");
        d.ComboDicionarios->setCurrentIndex(0);
        ASSERT_EQ(d.ComboDicionarios->currentText(), QString::fromUtf8("AGUA (excluído)"));
        QTest::mouseClick(d.BotaoRestaurar, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Já existem 31 dicionários cadastrados.")});
    EXPECT_FALSE(fs::exists(Arquivo("AGUA")));
}

TEST_F(KeptCopiesDialog, EachRowSaysWhyAndReadsWholeToAScreenReader)
{
    Dicionario("AGUA", "PM,ATUAL,0,\r\nLC,CERCA,0,\r\n");
    Copia("AGUA", "20261210-081500", "PM,POSTE,90,\r\nLC," + std::string(61, 'X') + ",0,\r\n");
    Abre();
    {
        RelogioCivil relogio(Instante(2000, 1, 1, 9, 30, 0));
        ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
        QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    }
    EsqueceCaixas();
    NoDialogo([&](TfCopiasGuardadas& d) {
        ASSERT_EQ(d.ListaCopias->topLevelItemCount(), 2);
        // Newest first by the order they were kept, though the clock put the new one in 2000.
        EXPECT_EQ(Linha(d, 0), (QStringList{"01/01/2000", "09:30:00", "2", QString::fromUtf8("excluído")}));
        EXPECT_EQ(Linha(d, 1)[2], "2 (incompleta)");
        // What a screen reader finds on each cell of a row: the row whole.
        QStringList lidas;
        std::function<void(QAccessibleInterface*, int)> desce = [&](QAccessibleInterface* no, int nivel) {
            if (!no || nivel > 6)
                return;
            if (no->role() == QAccessible::Cell || no->role() == QAccessible::TreeItem)
                lidas << no->text(QAccessible::Name);
            for (int i = 0; i < no->childCount(); ++i)
                desce(no->child(i), nivel + 1);
        };
        desce(QAccessible::queryAccessibleInterface(d.ListaCopias), 0);
        const QString primeira = QString::fromUtf8("01/01/2000 09:30:00, 2 feições, excluído");
        const QString segunda = QString::fromUtf8("10/12/2026 08:15:00, 2 feições (incompleta), motivo não registrado");
        EXPECT_EQ(lidas.count(primeira), 4) << lidas.join(" | ").toStdString();
        EXPECT_EQ(lidas.count(segunda), 4) << lidas.join(" | ").toStdString();
    });
}

TEST_F(KeptCopiesDialog, ACopyIsComparedWithTheDictionaryNow)
{
    Dicionario("AGUA", "PM,POSTE,120,\r\nAC,LAGO,0,\r\nLC,CERCA,0,\r\nPM,MURO,0,\r\n");
    Copia("AGUA", "20261210-081500", "LC,CERCA,0,\r\nPM,POSTE,90,\r\nAC,LAGO,0,\r\nPM,PONTE,0,\r\n");
    Copia("AGUA", "20261211-081500", "PM,POSTE,120,\r\nAC,LAGO,0,\r\nLC,CERCA,0,\r\nPM,MURO,0,\r\n");
    Abre();
    NoDialogo([&](TfCopiasGuardadas& d) {
        EXPECT_EQ(d.LbComparacao->text(), QString::fromUtf8("O dicionário atual tem as mesmas feições desta cópia, na mesma ordem."));
        EXPECT_EQ(d.DiferencasCopia->count(), 0);
        Escolhe(d, 1);
        EXPECT_EQ(d.LbComparacao->text(), QString::fromUtf8("Do que esta cópia tem ao dicionário atual: 1 incluída, 1 "
                                                            "excluída, 1 alterada e 1 mudou de lugar."));
        EXPECT_EQ(Textos(d.DiferencasCopia), (QStringList{QString::fromUtf8("Excluída depois: pm PONTE"),
                                                          QString::fromUtf8("Incluída depois: pm MURO"),
                                                          QString::fromUtf8("Alterada: POSTE, na cópia pm 00:01:30, agora pm 00:02:00"),
                                                          QString::fromUtf8("Mudou de lugar: CERCA, 1ª na cópia, agora 3ª")}));
    });
}

// A download while the dialog is open keeps a copy: it is listed at once, and what was chosen stays.
TEST_F(KeptCopiesDialog, TheListShowsACopyKeptWhileItIsOpen)
{
    RelogioFalso relogio;
    PortaFalsa porta{relogio};
    FontePortasFalsa fonte;
    Dicionario("AGUA", "PM,ATUAL,0,\r\n");
    Copia("AGUA", "20261213-170322", "AC,LAGO,0,\r\n");
    Abre({&porta, &relogio, &fonte});
    EsqueceCaixas();
    NoDialogo([&](TfCopiasGuardadas& d) {
        ASSERT_EQ(d.ListaCopias->topLevelItemCount(), 1);
        porta.Chega(protocolo::Quadro(protocolo::Oferece) + protocolo::Quadro(protocolo::Nome) + "AGUA"
                    + protocolo::Quadro(protocolo::FimNome) + protocolo::Quadro(protocolo::Conteudo) + "PM,NOVA,0,\r\n"
                    + protocolo::Quadro(protocolo::FimConteudo) + protocolo::Quadro(protocolo::FimTroca));
        emit porta.BytesRecebidos();
        Atende(Janela().Ligacao(), relogio);
        ASSERT_EQ(d.ListaCopias->topLevelItemCount(), 2);
        EXPECT_EQ(Linha(d, 0)[3], QString::fromUtf8("substituído pelo Palm"));
        EXPECT_EQ(d.ListaCopias->currentItem(), d.ListaCopias->topLevelItem(1)) << "the chosen copy stays chosen";
        EXPECT_EQ(Textos(d.FeicoesCopia), QStringList{"ac LAGO  "});
    });
    EXPECT_EQ(Conteudo("AGUA"), "PM,NOVA,0,\r\n");
}

// Another program changed the dictionary shown: the change the user tries is refused, and the table as
// the user had it is kept as a copy that says so.
TEST_F(KeptCopiesDialog, WhatAnotherProgramReplacedIsKept)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    Dicionario("AGUA", "LC,OUTRO,0,\r\n");
    Inclui("MURO");
    EXPECT_EQ(Conteudo("AGUA"), "LC,OUTRO,0,\r\n");
    EsqueceCaixas();
    NoDialogo([&](TfCopiasGuardadas& d) {
        ASSERT_EQ(d.ListaCopias->topLevelItemCount(), 1);
        EXPECT_EQ(Linha(d, 0)[3], QString::fromUtf8("alterado por outro programa"));
        EXPECT_EQ(Textos(d.FeicoesCopia), QStringList{"pm POSTE 00:01:30 "});
    });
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
        EXPECT_EQ(Textos(d.FeicoesCopia).value(0), "pm POSTE  ");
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
        EXPECT_EQ(d.ComboDicionarios->currentText(), "RIOS");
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

TEST_F(KeptCopiesDialog, NoCopiesAtAllOrACommunicationUnderWayOpensNothing)
{
    // No copies of anything, no dictionary: said, and no dialog.
    Abre();
    Clica(BotaoCopias());
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Não há cópias guardadas de nenhum dicionário. Uma cópia é guardada "
                                                      "sempre que o Palm substitui um dicionário ou ele é excluído.")});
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
