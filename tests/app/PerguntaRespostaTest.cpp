// A question and its answer are about the same thing, whatever the handheld or another program did while
// the box was open; the folder's lock keeps out only a live copy; messages name the real cause.
#include <QDir>
#include <QFile>

#include "app/TravaPastaDic.h"
#include "store/AcessoArquivo.h"
#include "support/FalhasArquivo.h"
#include "support/Falsos.h"
#include "support/JanelaTeste.h"

namespace kvr::teste {
namespace {

class QuestionAndAnswer : public JanelaTeste {
public:
    void AbreComPorta() { Abre({&porta_, &relogio_}); }
    // A whole download arrives and is handled, as the event loop of an open box would.
    void ChegaDownload(const std::string& nome, const std::string& conteudo)
    {
        porta_.Chega(Q(1) + Q(3) + nome + Q(4) + Q(5) + conteudo + Q(6) + Q(255));
        for (int i = 0; i < 100 && Janela().Ligacao().BytesPorTratar(); ++i)
            Janela().Ligacao().VaComm1RxChar();
    }
    // `acao` runs while the first box whose text holds `trecho` is open; the box is then answered Sim.
    void DuranteAPergunta(const QString& trecho, std::function<void()> acao)
    {
        auto feita = std::make_shared<bool>(false);
        ui::Mensagens::AoAbrir([=](const ui::CaixaMostrada& caixa) {
            if (*feita || !caixa.Texto.contains(trecho))
                return;
            *feita = true;
            acao();
        });
        ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    }
    int Perguntas(const QString& trecho)
    {
        int n = 0;
        for (const ui::CaixaMostrada& caixa : Caixas())
            n += caixa.Texto.contains(trecho);
        return n;
    }

    RelogioFalso relogio_;
    PortaFalsa porta_{relogio_};
};

const QString SeraExcluido = QString::fromUtf8("O Dicionário será excluído");
const QString ExcluirFeicao = QString::fromUtf8("Deseja excluir a feição");

TEST_F(QuestionAndAnswer, DeletingADictionaryDeletesTheOneAskedAboutWhatEverArrivedMeanwhile)
{
    Dicionario("AGUA", "PM,POSTE,1,\r\n");
    Dicionario("BETA", "LC,RIO,0,\r\n");
    AbreComPorta();
    ASSERT_EQ(Combo()->currentText(), "AGUA");
    DuranteAPergunta(SeraExcluido, [&] {
        ChegaDownload("CAMPO", "AC,LAGO,0,\r\n");
        ASSERT_EQ(Combo()->currentText(), "CAMPO");
    });
    QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(fs::exists(Arquivo("AGUA")));
    EXPECT_EQ(Conteudo("CAMPO"), "AC,LAGO,0,\r\n");
    EXPECT_EQ(Conteudo("BETA"), "LC,RIO,0,\r\n");
    EXPECT_EQ(Itens(), (QStringList{"BETA", "CAMPO"}));
    EXPECT_EQ(Perguntas(SeraExcluido), 1);
}

// The dictionary asked about went away meanwhile (another program): the question is asked again about
// the one shown now, and No deletes nothing.
TEST_F(QuestionAndAnswer, ADictionaryGoneWhileAskedIsNeverReplacedByAnotherWithoutAskingAgain)
{
    Dicionario("AGUA", "PM,POSTE,1,\r\n");
    Dicionario("BETA", "LC,RIO,0,\r\n");
    AbreComPorta();
    DuranteAPergunta(SeraExcluido, [&] {
        fs::remove(Arquivo("AGUA"));
        ChegaDownload("CAMPO", "AC,LAGO,0,\r\n");
    });
    ui::Mensagens::ProximaResposta(ui::Resposta::Nao); // the second question
    QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Perguntas(SeraExcluido), 2);
    EXPECT_EQ(Conteudo("CAMPO"), "AC,LAGO,0,\r\n");
    EXPECT_EQ(Conteudo("BETA"), "LC,RIO,0,\r\n");
}

TEST_F(QuestionAndAnswer, DeletingAFeatureActsOnTheRowAskedAboutOrSaysWhyNot)
{
    struct Caso {
        const char* descricao;
        std::string recebido;   // what arrives while the question is open
        std::string recebidoEm; // the dictionary it arrives as
        std::string aguaDepois;
        const char* aviso; // a part of the box that tells why nothing was deleted; null when deleted
    } casos[] = {
        {"another dictionary arrives and is shown", "AC,LAGO,0,\r\n", "CAMPO", "PM,POSTE,1,\r\nLC,RIO,0,\r\n",
         "deixou de ser o AGUA"},
        {"the same dictionary arrives with the feature", "LC,NOVA,0,\r\nPM,POSTE,1,\r\n", "AGUA", "LC,NOVA,0,\r\n",
         nullptr},
        {"the same dictionary arrives without it", "LC,NOVA,0,\r\n", "AGUA", "LC,NOVA,0,\r\n",
         "não está mais no dicionário AGUA"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        fs::remove_all(Pasta());
        Dicionario("AGUA", "PM,POSTE,1,\r\nLC,RIO,0,\r\n");
        AbreComPorta();
        EsqueceCaixas();
        ClicaLinha(0);
        DuranteAPergunta(ExcluirFeicao, [&] { ChegaDownload(caso.recebidoEm, caso.recebido); });
        ClicaBotao("Button3");
        EXPECT_EQ(Conteudo("AGUA"), caso.aguaDepois);
        if (caso.recebidoEm != "AGUA") {
            EXPECT_EQ(Conteudo(caso.recebidoEm), caso.recebido);
        }
        const QStringList textos = Textos();
        const bool avisou = std::any_of(textos.begin(), textos.end(), [&](const QString& t) {
            return caso.aviso && t.contains(QString::fromUtf8(caso.aviso));
        });
        EXPECT_EQ(avisou, caso.aviso != nullptr) << textos.join(" | ").toStdString();
        Fecha();
    }
}

// Only a live copy keeps another out: a lock file that no running copy holds is taken over, and one
// that cannot be made is reported, the program going on without it.
TEST_F(QuestionAndAnswer, TheLockNeverLocksTheUserOut)
{
    const fs::path trava = Pasta() / ".kvr-desktop.lock";
    struct Caso {
        const char* descricao;
        std::string conteudo;
    } casos[] = {
        {"empty (a power cut right after start)", ""},
        {"garbage", "\x01\x02zz\n\n\n"},
        {"from another machine", "4242\nkvr-desktop\noutra-maquina\n"},
        {"from a process that is gone", "999999\nkvr-desktop\n" + QSysInfo::machineHostName().toStdString() + "\n"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        fs::create_directories(Pasta());
        EscreveArquivo(trava, caso.conteudo);
        fs::last_write_time(trava, fs::file_time_type::clock::now() - std::chrono::minutes(5));
        TravaPastaDic nova(Pasta());
        EXPECT_TRUE(nova.Adquire());
        EXPECT_FALSE(nova.OutraCopiaAberta());
        EXPECT_TRUE(nova.FalhaAoCriar().isEmpty());
    }
    // An empty folder in its place holds nothing: it is replaced, and there is nothing to tell.
    fs::remove(trava);
    fs::create_directory(trava);
    {
        TravaPastaDic pastaVazia(Pasta());
        EXPECT_TRUE(pastaVazia.Adquire());
        EXPECT_FALSE(pastaVazia.OutraCopiaAberta());
        EXPECT_TRUE(pastaVazia.FalhaAoCriar().isEmpty()) << pastaVazia.FalhaAoCriar().toStdString();
    }
    fs::remove(trava);
    // A live copy, even one whose file was emptied under it, keeps the second out.
    TravaPastaDic primeira(Pasta());
    ASSERT_TRUE(primeira.Adquire());
#ifndef _WIN32
    fs::resize_file(trava, 0); // Windows lets no one change a file another process holds locked
#endif
    TravaPastaDic segunda(Pasta());
    EXPECT_FALSE(segunda.Adquire());
    EXPECT_TRUE(segunda.OutraCopiaAberta());
}

TEST_F(QuestionAndAnswer, MessagesNameTheRealCause)
{
    // A feature added to a dictionary whose file another program deleted.
    Dicionario("AGUA", "PM,POSTE,1,\r\n");
    Dicionario("nomemuitolongodemais", "PM,A,1,\r\n");
    AbreComPorta();
    // The start-up box names each unreadable file whole, as it is in the folder.
    EXPECT_EQ(Perguntas(QString::fromUtf8("nomemuitolongodemais.TXT: nome com mais de 16 caracteres")), 1)
        << Textos().join(" | ").toStdString();
    fs::remove(Arquivo("AGUA"));
    EsqueceCaixas();
    Inclui("NOVA");
    ASSERT_EQ(Caixas().size(), 1u);
    EXPECT_TRUE(Caixas()[0].Texto.contains(QString::fromUtf8("foi removido depois de lido"))) << Caixas()[0].Texto.toStdString();
    EXPECT_FALSE(fs::exists(Arquivo("AGUA")));

    // Menu Excluir where the folder of copies cannot be made (a read-only folder). (The refused change
    // above kept what the user had of AGUA, which made the folder.)
    fs::remove_all(Pasta() / "anteriores");
    Dicionario("BETA", "LC,RIO,0,\r\n");
    Fecha();
    AbreComPorta();
    ASSERT_EQ(Combo()->currentText(), "BETA");
    FalhasArquivo falhas;
    falhas.Falha(OperacaoArquivo::CriarPasta, "anteriores", EROFS);
    EsqueceCaixas();
    ui::Mensagens::ProximaResposta(ui::Resposta::Sim);
    QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Conteudo("BETA"), "LC,RIO,0,\r\n");
    // What is wrong and where: a read-only folder, not a missing file.
    EXPECT_EQ(Perguntas(QString::fromUtf8("O dicionário BETA não foi excluído: ")
                        + QString::fromStdString(CaminhoParaUsuario(Pasta()))
                        + QString::fromUtf8(" está num disco ou pasta somente leitura")),
              1)
        << Textos().join(" | ").toStdString();
}

} // namespace
} // namespace kvr::teste
