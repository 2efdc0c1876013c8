// The standard buttons in the language of this run's locale (LANG, LC_ALL), through the start-up's
// own loading of Qt's translations; the program's texts stay as they are in any language.
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/Ambiente.h"
#include "support/VigiaCaixa.h"
#include "ui/Mensagens.h"

namespace kvr::teste {
namespace {

TEST(Language, YesAndNoFollowTheSystemsLanguageAndTheProgramsTextsStay)
{
    struct Caso {
        const char* local;
        const char* sim;
        const char* nao;
        bool precisaTraducao; // English is Qt's own: whether a file loads for it does not matter
    };
    const Caso casos[] = {
        {"pt_BR", "&Sim", "&Não", true},
        {"en_US", "&Yes", "&No", false},
        {"C", "&Yes", "&No", false},
    };
    const QString local = QLocale::system().name();
    const Caso* caso = nullptr;
    for (const Caso& c : casos)
        if (local == QLatin1String(c.local))
            caso = &c;
    if (!caso)
        GTEST_SKIP() << "no case for the locale " << local.toStdString();

    const bool carregou = InstalaTraducoesQt(*qApp);
    if (caso->precisaTraducao) {
        EXPECT_TRUE(carregou) << "is qt6-translations-l10n installed?";
    }

    QString titulo, texto, sim, nao;
    const VigiaCaixa leitura([&](QMessageBox& caixa) {
        titulo = caixa.windowTitle();
        texto = caixa.text();
        sim = caixa.button(QMessageBox::Yes)->text();
        nao = caixa.button(QMessageBox::No)->text();
        caixa.button(QMessageBox::No)->click();
        return true;
    });
    ui::Mensagens::ModoRoteiro(false);
    const ui::Resposta resposta = ui::Mensagens::Pergunta(nullptr, QString::fromUtf8("Comfirmação"),
                                                          QString::fromUtf8("Deseja excluir a feição"), ui::Resposta::Nao);
    EXPECT_EQ(resposta, ui::Resposta::Nao);
    EXPECT_EQ(sim.toStdString(), caso->sim);
    EXPECT_EQ(nao.toStdString(), caso->nao);
    EXPECT_EQ(titulo.toStdString(), "Comfirmação");
    EXPECT_EQ(texto.toStdString(), "Deseja excluir a feição");
}

} // namespace
} // namespace kvr::teste
