// What a screen reader is told: every control of the windows has a name of its own in the accessibility
// tree, and each field is tied to its label. Read through the tree itself, as an assistive tool reads it.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "app/BarraSituacao.h"
#include "support/JanelaTeste.h"
#include "support/PortasFalsas.h"

namespace kvr::teste {
namespace {

using ScreenReader = JanelaTeste;

// Every interface under `raiz`, as a tool walking the tree finds it.
std::vector<QAccessibleInterface*> Nos(QWidget* raiz)
{
    std::vector<QAccessibleInterface*> nos;
    std::function<void(QAccessibleInterface*, int)> desce = [&](QAccessibleInterface* no, int nivel) {
        if (!no || nivel > 12)
            return;
        nos.push_back(no);
        for (int i = 0; i < no->childCount(); ++i)
            desce(no->child(i), nivel + 1);
    };
    desce(QAccessible::queryAccessibleInterface(raiz), 0);
    return nos;
}

// Those that stand for a named widget, by the widget's objectName.
std::map<QString, QAccessibleInterface*> Arvore(QWidget* raiz)
{
    std::map<QString, QAccessibleInterface*> achados;
    for (QAccessibleInterface* no : Nos(raiz))
        if (QObject* objeto = no->object(); objeto && !objeto->objectName().isEmpty())
            achados.emplace(objeto->objectName(), no);
    return achados;
}

struct Esperado {
    const char* objeto;
    QAccessible::Role papel;
    const char* nome;
    const char* rotulo; // the label it is tied to, or null
};

void Confere(const std::map<QString, QAccessibleInterface*>& arvore, const Esperado& e)
{
    SCOPED_TRACE(e.objeto);
    const auto achado = arvore.find(QString::fromLatin1(e.objeto));
    ASSERT_NE(achado, arvore.end()) << "not in the accessibility tree";
    QAccessibleInterface* no = achado->second;
    EXPECT_EQ(no->role(), e.papel);
    EXPECT_EQ(no->text(QAccessible::Name).toStdString(), e.nome);
    if (!e.rotulo)
        return;
    bool rotulado = false;
    for (const auto& [outro, relacao] : no->relations(QAccessible::Label))
        rotulado = rotulado || (outro->object() && outro->object()->objectName() == QString::fromLatin1(e.rotulo));
    EXPECT_TRUE(rotulado) << "not tied to " << e.rotulo;
}

TEST_F(ScreenReader, EveryControlOfTheWindowHasANameAndItsLabel)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    RelogioFalso relogio;
    PortaFalsaComMotivo porta{relogio};
    FontePortasFalsa fonte;
    porta.aberta = false; // opened by the window
    Abre({&porta, &relogio, &fonte});
    const auto arvore = Arvore(&Janela());
    const Esperado esperados[] = {
        {"ComboBox2", QAccessible::ComboBox, "Dicionário: AGUA", "Label4"},
        {"ListBox1", QAccessible::List, "Feições", nullptr},
        {"Edit1", QAccessible::EditableText, "Feição", "Label1"},
        {"MskHor", QAccessible::EditableText, "Tempo: horas", "Label3"},
        {"MskMin", QAccessible::EditableText, "Tempo: minutos", nullptr},
        {"MskSeg", QAccessible::EditableText, "Tempo: segundos", nullptr},
        {"Button1", QAccessible::Button, "Incluir", nullptr},
        {"Button3", QAccessible::Button, "Excluir", nullptr},
    };
    for (const Esperado& e : esperados)
        Confere(arvore, e);
    // The drop-down's chosen dictionary is its value too.
    EXPECT_EQ(arvore.at(QStringLiteral("ComboBox2"))->text(QAccessible::Value), QStringLiteral("AGUA"));
    // The port button says the port and its state.
    ASSERT_TRUE(porta.Aberta());
    Confere(arvore, {"BotaoPorta", QAccessible::Button,
                     ("Porta serial " + porta.Dispositivo().toStdString() + " aberta").c_str(), nullptr});

    // The radio items are read without the blanks that place their captions; the captions keep them.
    QStringList nomes, legendas;
    const std::vector<QAccessibleInterface*> nos = Nos(&Janela());
    for (QRadioButton* item : Controle<QWidget>("RadioGroup1")->findChildren<QRadioButton*>()) {
        const auto no = std::find_if(nos.begin(), nos.end(), [&](QAccessibleInterface* n) { return n->object() == item; });
        ASSERT_NE(no, nos.end()) << "not in the accessibility tree";
        EXPECT_EQ((*no)->role(), QAccessible::RadioButton);
        nomes << (*no)->text(QAccessible::Name);
        legendas << item->text();
    }
    EXPECT_EQ(nomes, (QStringList{QString::fromUtf8("PM Ponto Médio"), QString::fromUtf8("LC  Linha Contínua"),
                                  QString::fromUtf8("AC  Area Contínua")}));
    EXPECT_EQ(legendas, (QStringList{QString::fromUtf8(" PM Ponto Médio"), QString::fromUtf8(" LC  Linha Contínua"),
                                     QString::fromUtf8(" AC  Area Contínua")}));

    // The progress dialog of a communication: its bar too.
    porta.Chega(std::string(4, '\xFF') + '\x01');
    emit porta.BytesRecebidos();
    Atende(Janela().Ligacao(), relogio);
    ASSERT_TRUE(Janela().Ligacao().Estado().ProgressoAtivo());
    QWidget* progresso = nullptr;
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela->objectName() == QStringLiteral("fMSGProgress") && janela->isVisible())
            progresso = janela;
    ASSERT_NE(progresso, nullptr);
    Confere(Arvore(progresso), {"ProgressBar1", QAccessible::ProgressBar, "Tempo restante da comunicação", nullptr});
    relogio.Avanca(6200); // the communication times out and its dialog goes
}

// The drop-down's name says which dictionary is chosen, whoever chose it: a screen reader on Linux hears
// no value of a drop-down. (Qt tells a change of name only to a screen reader listening, which an
// offscreen test has none of.)
TEST_F(ScreenReader, TheDropDownsNameSaysTheChosenDictionaryAndFollowsIt)
{
    Dicionario("AGUA", "PM,POSTE,90,\r\n");
    Abre();
    auto nome = [this] { return QAccessible::queryAccessibleInterface(Combo())->text(QAccessible::Name); };
    EXPECT_EQ(nome(), QString::fromUtf8("Dicionário: AGUA"));

    struct Passo {
        const char* descricao;
        std::function<void()> faz;
        const char* nome;
    } passos[] = {
        {"a new dictionary", [&] {
             ComDialogo([&] { QTest::keyClick(Lista(), Qt::Key_N, Qt::ControlModifier); },
                        [&](QWidget* dialogo) {
                            auto* editor = dialogo->findChild<QLineEdit*>(QStringLiteral("Edit1"));
                            QTest::keyClicks(editor, QStringLiteral("RIOS"));
                            QTest::mouseClick(dialogo->findChild<QPushButton*>(QStringLiteral("Button1")),
                                              Qt::LeftButton);
                        });
         }, "Dicionário: RIOS"},
        {"chosen by the keyboard", [&] {
             Combo()->setFocus();
             const int outro = Combo()->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up;
             QTest::keyClick(Combo(), static_cast<Qt::Key>(outro));
         }, "Dicionário: AGUA"},
        {"deleted", [&] {
             ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
             QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
         }, "Dicionário"},
    };
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.descricao);
        passo.faz();
        EXPECT_EQ(nome(), QString::fromUtf8(passo.nome));
    }
    EXPECT_FALSE(Caixas().empty());
}

// The port button's name is the port and its state, whole, whatever the button's words leave out; a
// Windows friendly name that names the port stands alone in both.
TEST(PortButton, ItsWordsAndNameSayThePortAndItsState)
{
    SituacaoPorta aberta;
    aberta.Aberta = true;
    aberta.Dispositivo = QStringLiteral("COM3");
    aberta.Detalhes.Descricao = QStringLiteral("USB Serial Port (COM3)");
    SituacaoPorta semDescricao = aberta;
    semDescricao.Detalhes.Descricao.clear();
    SituacaoPorta adaptador = aberta;
    adaptador.Detalhes.Descricao = QStringLiteral("FT232R USB UART");
    SituacaoPorta falhou;
    falhou.Dispositivo = QStringLiteral("COM1");
    falhou.Falha = serial::FalhaAbertura{serial::MotivoFalha::Ausente, QStringLiteral("COM1"), {}, {}};
    const struct {
        const char* descricao;
        SituacaoPorta situacao;
        const char* palavras;
        const char* nome;
    } casos[] = {
        {"friendly name", aberta, "Porta: USB Serial Port (COM3)", "Porta serial USB Serial Port (COM3) aberta"},
        {"no description", semDescricao, "Porta: COM3", "Porta serial COM3 aberta"},
        {"description", adaptador, "Porta: COM3 (FT232R USB UART)", "Porta serial COM3 (FT232R USB UART) aberta"},
        {"failed", falhou, "Nenhuma porta aberta (COM1: não existe)",
         "Porta serial: nenhuma aberta; COM1 não abriu: não existe"},
        {"none", SituacaoPorta{}, "Nenhuma porta aberta", "Porta serial: nenhuma aberta"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        EXPECT_EQ(TextoPorta(caso.situacao).toStdString(), caso.palavras);
        EXPECT_EQ(NomeAcessivelPorta(caso.situacao).toStdString(), caso.nome);
    }
}

TEST_F(ScreenReader, TheNameDialogsFieldHasANameAndItsLabel)
{
    Abre();
    bool visto = false;
    ComDialogo([&] { QTest::keyClick(Lista(), Qt::Key_N, Qt::ControlModifier); },
               [&](QWidget* dialogo) {
                   visto = true;
                   const auto arvore = Arvore(dialogo);
                   Confere(arvore, {"Edit1", QAccessible::EditableText, "Nome do dicionário", "Label1"});
                   Confere(arvore, {"Button1", QAccessible::Button, "Salvar", nullptr});
                   Confere(arvore, {"Button2", QAccessible::Button, "Canelar", nullptr});
               });
    EXPECT_TRUE(visto);
}

} // namespace
} // namespace kvr::teste
