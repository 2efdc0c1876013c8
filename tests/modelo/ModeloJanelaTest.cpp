// A seeded random walk of everything a user and a handheld do to the real window (offscreen), with
// file failures injected through the store's seam, checked after every step against a model of the
// Dic folder:
// - every file in Dic is what the model says: a dictionary changes only by a command aimed at the one
//   shown, or by a download that reached its code 6; a command that failed leaves each file as it was
//   or as the command would have left it, never anything else;
// - the drop-down lists exactly the folder's dictionaries and stands on the one whose table is
//   loaded; the list shows that dictionary's file;
// - a feature marked as selected is the one the editor shows;
// - no temporary file outlives its transfer, nothing appears outside Dic, no message box opens over
//   another.
//
// Whether a feature command may write (a table read whole, a row chosen by a click rather than only
// highlighted) is taken from the session here: this walk judges the widgets and the files. The walk
// in ModeloSessaoTest.cpp predicts those from a model of its own, reading nothing of the program's.
//
// KVR_MODELO_SEMENTE replays one seed, KVR_MODELO_PASSOS sets the steps per seed and
// KVR_MODELO_SEMENTES the number of seeds (scripts/modelo-longo.sh runs long walks).
#include <QCoreApplication>
#include <QDialog>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "ModeloDic.h"
#include "app/uImportacao.h"
#include "ui/EscolhaArquivo.h"
#include "PalmSimulado.h"
#include "Sorteio.h"
#include "support/JanelaTeste.h"
#include "store/Anteriores.h"
#include "store/GravacaoAtomica.h"
#include "ui/Texto.h"
#include "support/FalhasArquivo.h"
#include "support/Falsos.h"
#include "support/Progresso.h"

namespace kvr::teste {
namespace {

using modelo::Feicao;

// For the summary line: how many undos and redos, moves, duplicates and imports wrote their file.
int Voltas = 0, Movidas = 0, Duplicados = 0, Importados = 0;
using modelo::Maiusculas;
using modelo::Serializa;

QString Hora(int segundos)
{
    return QString::asprintf("%02d:%02d:%02d", segundos / 3600, segundos % 3600 / 60, segundos % 60);
}

QStringList Linhas(const std::vector<Feicao>& feicoes)
{
    QStringList linhas;
    for (const Feicao& f : feicoes)
        linhas << QString::fromStdString(modelo::Linha(f));
    return linhas;
}

// A dictionary file as the model knows it.
struct ArquivoModelo {
    std::string bytes;
    std::optional<std::vector<Feicao>> feicoes; // known when the content is a well-formed dictionary
};

class ModeloJanela : public JanelaTeste, private modelo::Sorteio {
public:
    explicit ModeloJanela(unsigned semente) : Sorteio(semente) {}
    using Sorteio::Historico;
    void TestBody() override {}

    // --- set-up ---
    // False when the window cannot be made safely (no test port of its own).
    bool Inicia()
    {
        JanelaTeste::SetUp();
        if (HasFatalFailure())
            return false;
        fs::create_directories(Pasta());
        for (int i = 0; i < 3; ++i) {
            const std::string nome = NomeDicionario();
            if (modelo_.count(nome + ".TXT"))
                continue;
            const std::vector<Feicao> feicoes = Feicoes(4);
            Grava(nome + ".TXT", Serializa(feicoes), feicoes);
        }
        ui::EscolhaArquivo::ModoRoteiro(true);
        ui::EscolhaArquivo::LimpaRoteiro();
        porta_ = std::make_unique<PortaFalsa>(relogio_);
        ui::Mensagens::AoAbrir([this](const ui::CaixaMostrada&) {
            ++caixasAbertas_;
            if (caixasAbertas_ > 1)
                Falha("a message box opened over another");
            // Bytes may arrive while a box is open; they are handled by the box's own event loop.
            if (!entregarNaCaixa_.empty()) {
                const std::string bytes = std::exchange(entregarNaCaixa_, {});
                Entrega(bytes);
            }
            --caixasAbertas_;
        });
        Abre({porta_.get(), &relogio_});
        Confere("start");
        return true;
    }
    void Termina()
    {
        ui::EscolhaArquivo::LimpaRoteiro();
        ui::EscolhaArquivo::ModoRoteiro(false);
        falhas_.reset();
        JanelaTeste::TearDown();
    }

    // --- the walk ---
    bool Passo(int numero)
    {
        passo_ = numero;
        acao_.clear();
        comandoArquivo_.reset();
        comandoDepois_.reset();
        comandoCria_ = false;
        transferenciaConcluida_.reset();
        arquivoRecebido_.reset();
        mudancaExterna_.reset();
        passoHistoria_ = PassoHistoria::Nenhum;
        contador_ = nullptr;
        caixasAntes_ = Caixas().size();
        const std::map<std::string, ArquivoModelo> antes = modelo_;
        ArmaFalhas();
        // The user works in the main window (a progress dialog may have taken the activation).
        if (QApplication::activeWindow() != &Janela())
            QApplication::setActiveWindow(&Janela());
        const int escolha = Sorteia(118);
        if (escolha < 14)
            Inclui();
        else if (escolha < 24)
            ClicaOuArrasta();
        else if (escolha < 32)
            ExcluiFeicao();
        else if (escolha < 40)
            Escolhe();
        else if (escolha < 47)
            Novo();
        else if (escolha < 52)
            ExcluiDicionario();
        else if (escolha < 70)
            Download();
        else if (escolha < 76)
            Envia();
        else if (escolha < 86)
            PassaTempo();
        else if (escolha < 92)
            OutroProgramaGrava();
        else if (escolha < 95)
            Cancela();
        else if (escolha < 100)
            Tecla();
        else if (escolha < 104)
            DesfazOuRefaz(true);
        else if (escolha < 106)
            DesfazOuRefaz(false);
        else if (escolha < 110)
            MoveComTeclas();
        else if (escolha < 112)
            Duplica();
        else
            Importa();
        const int falharam = falhas_ ? falhas_->Falhas() : 0;
        falhas_.reset();
        ui::Mensagens::DescartaRespostas(); // a command refused before its question leaves its answer unused
        falhouNoPasso_ = falharam > 0;
        if (std::getenv("KVR_MODELO_DEPURA")) {
            std::string nomes;
            for (const auto& par : Disco())
                nomes += par.first + " ";
            std::printf("step %d: %s\n  disk: %s\n  combo: %s\n", passo_, acao_.c_str(), nomes.c_str(),
                        Itens().join(',').toStdString().c_str());
        }
        AplicaModelo(antes, falharam > 0);
        AtualizaHistoria(antes);
        if (contador_ && comandoArquivo_ && comandoDepois_ && modelo_.count(*comandoArquivo_)
            && modelo_.at(*comandoArquivo_).bytes == comandoDepois_->bytes)
            ++*contador_;
        Confere(acao_);
        return !::testing::Test::HasFailure();
    }

private:
    // ----------------------------------------------------------------- file failures
    void ArmaFalhas()
    {
        if (!Moeda(15))
            return;
        static const OperacaoArquivo operacoes[] = {OperacaoArquivo::Abrir, OperacaoArquivo::Ler,
                                                    OperacaoArquivo::Escrever, OperacaoArquivo::Renomear,
                                                    OperacaoArquivo::Remover, OperacaoArquivo::Listar};
        const OperacaoArquivo operacao = operacoes[Sorteia(6)];
        const int aPartirDa = 1 + Sorteia(4);
        const int quantas = Moeda(50) ? 1 : -1;
        falhas_ = std::make_unique<FalhasArquivo>();
        falhas_->Falha(operacao, "", Moeda(80) ? EACCES : ENOSPC, aPartirDa, quantas);
        Anota("failure armed: operation " + std::to_string(static_cast<int>(operacao)) + " from call "
              + std::to_string(aPartirDa) + (quantas < 0 ? " on" : " once"));
    }

    // ----------------------------------------------------------------- user commands
    std::optional<std::string> Mostrado()
    {
        if (Combo()->currentIndex() < 0)
            return std::nullopt;
        return ui::ParaCp1252(Combo()->currentText()) + ".TXT";
    }
    std::string ArquivoDoMostrado() { return *Mostrado(); }

    void Responde(bool sim) { ui::Mensagens::ProximaResposta(sim ? ui::Resposta::Sim : ui::Resposta::Nao); }

    void Inclui()
    {
        const std::string nome = NomeFeicao();
        const int tipo = Sorteia(3);
        int h = Sorteia(19), m = Sorteia(60), s = Sorteia(60);
        if (Moeda(5))
            m = 60 + Sorteia(40); // refused
        Anota("Incluir " + nome + " type " + std::to_string(tipo) + " " + std::to_string(h) + ":" + std::to_string(m)
              + ":" + std::to_string(s));
        // The time goes in while PM shows its editors; the type chosen after keeps them.
        EscolheTipo(0);
        Tempo(QString::asprintf("%02d", h), QString::asprintf("%02d", m), QString::asprintf("%02d", s));
        EscolheTipo(tipo);

        const std::optional<std::string> alvo = Mostrado();
        const int segundos = h * 3600 + m * 60 + s;
        // A table read before another program rewrote its file is refused (and read again).
        if (alvo && Janela().Sessao().Editavel() && m < 60 && segundos <= 65535 && !externos_.count(*alvo)) {
            const ArquivoModelo& arquivo = modelo_.at(*alvo);
            if (arquivo.feicoes) {
                std::vector<Feicao> feicoes = *arquivo.feicoes;
                const bool repetida = std::any_of(feicoes.begin(), feicoes.end(),
                                                  [&](const Feicao& f) { return f.nome == nome; });
                if (!repetida && feicoes.size() < MaxFei) {
                    static const std::uint8_t tiposDoGrupo[] = {TipoPM, TipoLC, TipoAC};
                    feicoes.push_back({tiposDoGrupo[tipo], nome, static_cast<std::uint16_t>(segundos)});
                    PretendeMudanca(feicoes);
                }
            }
        }
        JanelaTeste::Inclui(QString::fromStdString(nome));
    }

    void ClicaOuArrasta()
    {
        const int n = Lista()->count();
        if (n == 0)
            return;
        const int de = Sorteia(n), para = Sorteia(n);
        QListWidget* lista = Lista();
        if (Moeda(60)) {
            Anota("click row " + std::to_string(de));
            ClicaLinha(de);
        } else {
            Anota("drag row " + std::to_string(de) + " to " + std::to_string(para));
            // Dragged from the selected row, the feature goes where it is dropped.
            if (LinhaSelecionada() == de && de != para)
                PretendeMover(de, para);
            const QPoint a = lista->visualItemRect(lista->item(de)).center();
            const QPoint b = lista->visualItemRect(lista->item(para)).center();
            QTest::mousePress(lista->viewport(), Qt::LeftButton, {}, a);
            QTest::mouseMove(lista->viewport(), b);
            QTest::mouseRelease(lista->viewport(), Qt::LeftButton, {}, b);
        }
    }

    void Tecla()
    {
        static const Qt::Key teclas[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End};
        const Qt::Key tecla = teclas[Sorteia(4)];
        Anota("key " + std::to_string(static_cast<int>(tecla)) + " in the list");
        Lista()->setFocus();
        QTest::keyClick(Lista(), tecla);
    }

    void ExcluiFeicao()
    {
        const bool sim = Moeda(75);
        Anota(std::string("Excluir feature, answer ") + (sim ? "Yes" : "No"));
        const std::optional<std::string> alvo = Mostrado();
        const ArmazemDic& armazem = Janela().Sessao().Armazem();
        const int linha = LinhaSelecionada();
        if (sim && alvo && Janela().Sessao().FeicaoSelecionada() && linha >= 0 && armazem.TabelaFeiCompleta && !externos_.count(*alvo)) {
            const ArquivoModelo& arquivo = modelo_.at(*alvo);
            if (arquivo.feicoes && linha < static_cast<int>(arquivo.feicoes->size())) {
                std::vector<Feicao> feicoes = *arquivo.feicoes;
                feicoes.erase(feicoes.begin() + linha);
                PretendeMudanca(feicoes);
            }
        }
        Responde(sim);
        ClicaBotao("Button3");
    }

    void Escolhe()
    {
        std::vector<int> habilitados;
        auto* modelo = qobject_cast<QStandardItemModel*>(Combo()->model());
        for (int i = 0; i < Combo()->count(); ++i)
            if (modelo->item(i)->isEnabled())
                habilitados.push_back(i);
        if (habilitados.empty())
            return;
        const int item = habilitados[Sorteia(static_cast<int>(habilitados.size()))];
        Anota("choose " + Combo()->itemText(item).toStdString());
        Combo()->setCurrentIndex(item);
        emit Combo()->activated(item);
    }

    void Novo()
    {
        std::string nome;
        switch (Sorteia(4)) {
        case 0: nome = "!!!"; break;     // emptied by the name rule
        case 1: nome = "   "; break;     // blank
        default: nome = NomeDicionario(); break;
        }
        Anota("Novo " + nome);
        if (nome != "!!!" && nome != "   " && NomeLivre(nome)) {
            Pretende(nome + ".TXT", "", std::vector<Feicao>{});
            comandoCria_ = true;
        }
        NoDialogoDoNome(Qt::Key_N, nome);
    }

    // A new dictionary may take this name: no file has it in any letter case, and there are fewer than 31.
    bool NomeLivre(const std::string& nome) const
    {
        return modelo_.size() < MaxDic && std::none_of(modelo_.begin(), modelo_.end(), [&](const auto& par) {
                   return Maiusculas(par.first) == nome + ".TXT";
               });
    }
    // Ctrl+`tecla` opens the name dialog; `nome` is typed and Salvar pressed.
    void NoDialogoDoNome(Qt::Key tecla, const std::string& nome)
    {
        ComDialogo([&] { QTest::keyClick(Lista(), tecla, Qt::ControlModifier); },
                   [&](QWidget* dialogo) {
                       QTest::keyClicks(dialogo->findChild<QLineEdit*>("Edit1"), QString::fromStdString(nome));
                       QTest::mouseClick(dialogo->findChild<QPushButton*>("Button1"), Qt::LeftButton);
                   });
    }

    void ExcluiDicionario()
    {
        const bool sim = Moeda(70);
        Anota(std::string("Excluir dictionary, answer ") + (sim ? "Yes" : "No"));
        const std::optional<std::string> alvo = Mostrado();
        if (sim && alvo)
            Pretende(*alvo, std::nullopt, std::nullopt);
        Responde(sim);
        QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
    }

    // ----------------------------------------------------------------- the Editar menu
    // The features the list shows of the dictionary shown, when the model knows them: another program's
    // change is not seen until the window reads the file again.
    std::optional<std::vector<Feicao>> FeicoesMostradas()
    {
        const std::optional<std::string> alvo = Mostrado();
        if (!alvo)
            return std::nullopt;
        const auto externo = externos_.find(*alvo);
        if (externo != externos_.end())
            return externo->second.feicoes;
        const auto arquivo = modelo_.find(*alvo);
        return arquivo == modelo_.end() ? std::nullopt : arquivo->second.feicoes;
    }
    // A change of the dictionary shown, written when the table may be changed and still stands for the file.
    bool PodeMudar()
    {
        const std::optional<std::string> alvo = Mostrado();
        return alvo && Janela().Sessao().Editavel() && !externos_.count(*alvo) && modelo_.count(*alvo)
               && modelo_.at(*alvo).feicoes;
    }
    void PretendeMudanca(const std::vector<Feicao>& feicoes)
    {
        Pretende(*Mostrado(), Serializa(feicoes), feicoes);
        passoHistoria_ = PassoHistoria::Mudanca;
        antesDaMudanca_ = modelo_.at(*Mostrado()).bytes;
    }
    void PretendeMover(int de, int para)
    {
        contador_ = &Movidas;
        if (!PodeMudar())
            return;
        std::vector<Feicao> feicoes = *modelo_.at(*Mostrado()).feicoes;
        if (de >= static_cast<int>(feicoes.size()) || para >= static_cast<int>(feicoes.size()))
            return;
        const Feicao movida = feicoes[static_cast<std::size_t>(de)];
        feicoes.erase(feicoes.begin() + de);
        feicoes.insert(feicoes.begin() + para, movida);
        PretendeMudanca(feicoes);
    }

    // Ctrl+Z, or Ctrl+Y and Ctrl+Shift+Z, in the list or in an editor.
    void DesfazOuRefaz(bool desfaz)
    {
        QWidget* onde = Moeda(50) ? static_cast<QWidget*>(Lista()) : Moeda(50) ? Nome() : Min();
        contador_ = &Voltas;
        const QKeySequence tecla = desfaz ? QKeySequence(Qt::CTRL | Qt::Key_Z)
                                          : Moeda(50) ? QKeySequence(Qt::CTRL | Qt::Key_Y)
                                                      : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        Anota(std::string(desfaz ? "Desfazer" : "Refazer") + " (" + tecla.toString().toStdString() + " in "
              + onde->objectName().toStdString() + ")");
        const std::optional<std::string> alvo = Mostrado();
        const bool tem = historia_ && alvo && historia_->arquivo == *alvo
                         && (desfaz ? historia_->posicao > 0 : historia_->posicao + 1 < historia_->estados.size());
        if (tem && Janela().Sessao().Editavel() && !externos_.count(*alvo)) {
            const std::string& estado = historia_->estados[desfaz ? historia_->posicao - 1 : historia_->posicao + 1];
            const modelo::Leitura leitura = modelo::Le(estado);
            Pretende(*alvo, estado, leitura.inteira ? std::optional<std::vector<Feicao>>(leitura.feicoes) : std::nullopt);
            passoHistoria_ = desfaz ? PassoHistoria::Volta : PassoHistoria::Avanco;
        }
        onde->setFocus();
        QTest::keyClick(onde, tecla[0].key(), tecla[0].keyboardModifiers());
    }

    // Ctrl+Up or Ctrl+Down: the highlighted row one place up or down.
    void MoveComTeclas()
    {
        const int passo = Moeda(50) ? -1 : 1;
        const int linha = LinhaSelecionada();
        Anota(std::string("Ctrl+") + (passo < 0 ? "Up" : "Down") + " on row " + std::to_string(linha));
        if (linha >= 0 && linha + passo >= 0 && linha + passo < Lista()->count())
            PretendeMover(linha, linha + passo);
        QTest::keyClick(Lista(), passo < 0 ? Qt::Key_Up : Qt::Key_Down, Qt::ControlModifier);
    }

    // Duplicar: a name typed in its dialog, as Novo's.
    void Duplica()
    {
        if (Janela().Sessao().PedeDuplicacao().Recusa)
            return; // refused before the dialog: nothing to type into
        const std::string nome = Moeda(30) ? std::string("!!!") : NomeDicionario();
        Anota("Duplicar as " + nome);
        contador_ = &Duplicados;
        const std::optional<std::vector<Feicao>> feicoes = FeicoesMostradas();
        if (nome != "!!!" && NomeLivre(nome) && feicoes) {
            Pretende(nome + ".TXT", Serializa(*feicoes), *feicoes);
            comandoCria_ = true;
        }
        NoDialogoDoNome(Qt::Key_D, nome);
    }

    // Importar: a CSV from outside Dic, chosen in the file chooser, into the dictionary shown or a new one.
    void Importa()
    {
        std::vector<Feicao> feicoes = Feicoes(4);
        std::string csv = "Tipo;Nome;Tempo\r\n";
        for (const Feicao& f : feicoes)
            csv += std::string(modelo::Letras(f.tipo)) + ";" + f.nome + ";" + Hora(f.tempo).toStdString() + "\r\n";
        if (Moeda(30))
            csv += "XX;ESTRANHA;\r\n";
        const fs::path arquivo = Pasta().parent_path() / "fora" / "importa.csv";
        fs::create_directories(arquivo.parent_path());
        EscreveArquivo(arquivo, csv);
        contador_ = &Importados;
        const bool noMostrado = PodeMudar() && Moeda(70);
        const std::string nome = NomeDicionario();
        Anota("Importar " + std::to_string(feicoes.size()) + " features into " + (noMostrado ? *Mostrado() : "a new " + nome));
        if (noMostrado) {
            std::vector<Feicao> depois = *modelo_.at(*Mostrado()).feicoes;
            bool novas = false;
            for (const Feicao& f : feicoes)
                if (std::none_of(depois.begin(), depois.end(), [&](const Feicao& g) { return g.nome == f.nome; })) {
                    depois.push_back(f);
                    novas = true;
                }
            if (novas && depois.size() <= MaxFei)
                PretendeMudanca(depois);
        } else {
            if (!feicoes.empty() && NomeLivre(nome)) {
                Pretende(nome + ".TXT", Serializa(feicoes), feicoes);
                comandoCria_ = true;
            }
        }
        ui::EscolhaArquivo::ProximoArquivo(QString::fromStdString(arquivo.u8string()));
        // A file failure may leave no preview to answer (the file could not be read).
        QTimer::singleShot(0, &Janela(), [&] {
            auto* previa = qobject_cast<TfImportacao*>(QApplication::activeModalWidget());
            if (!previa)
                return;
            if (!noMostrado) {
                QTest::mouseClick(previa->RbNovo, Qt::LeftButton);
                previa->EdNome->clear();
                QTest::keyClicks(previa->EdNome, QString::fromStdString(nome));
            }
            if (previa->BotaoImportar->isEnabled())
                QTest::mouseClick(previa->BotaoImportar, Qt::LeftButton);
            if (previa->isVisible())
                previa->reject();
        });
        QTest::keyClick(Lista(), Qt::Key_I, Qt::ControlModifier);
        QApplication::setActiveWindow(&Janela());
    }

    // What the step did to the history of the dictionary shown, seen in its file: a change written
    // makes a new state, an undo or redo moves to the state it wrote. The history ends when another
    // dictionary is shown, when its file is no longer the state (another program, a download), and
    // at a download of it.
    void AtualizaHistoria(const std::map<std::string, ArquivoModelo>& antes)
    {
        const std::optional<std::string> alvo = comandoArquivo_;
        const auto agora = alvo ? modelo_.find(*alvo) : modelo_.end();
        const auto anterior = alvo ? antes.find(*alvo) : antes.end();
        const bool escrito = agora != modelo_.end() && comandoDepois_ && agora->second.bytes == comandoDepois_->bytes
                             && (anterior == antes.end() || anterior->second.bytes != agora->second.bytes);
        if (passoHistoria_ == PassoHistoria::Mudanca && escrito) {
            if (!historia_ || historia_->arquivo != *alvo)
                historia_ = Historia{*alvo, {antesDaMudanca_}, 0};
            historia_->estados.resize(historia_->posicao + 1);
            historia_->estados.push_back(agora->second.bytes);
            historia_->posicao = historia_->estados.size() - 1;
        } else if (passoHistoria_ == PassoHistoria::Volta && escrito) {
            --historia_->posicao;
        } else if (passoHistoria_ == PassoHistoria::Avanco && escrito) {
            ++historia_->posicao;
        }
        // A download stored over it ends it; one that failed (a file failure this step) stored nothing.
        bool recebido = arquivoRecebido_ && historia_ && Maiusculas(*arquivoRecebido_) == Maiusculas(historia_->arquivo);
        if (recebido && falhouNoPasso_) {
            const auto depois = modelo_.find(*arquivoRecebido_);
            const auto antesDele = antes.find(*arquivoRecebido_);
            recebido = depois != modelo_.end() && depois->second.bytes == transferenciaConcluida_->second.first
                       && (antesDele == antes.end() || antesDele->second.bytes != depois->second.bytes);
        }
        const std::optional<std::string> mostrado = Mostrado();
        if (historia_
            && (recebido || !mostrado || *mostrado != historia_->arquivo || !modelo_.count(historia_->arquivo)
                || modelo_.at(historia_->arquivo).bytes != historia_->estados[historia_->posicao]))
            historia_.reset();
    }

    // ----------------------------------------------------------------- the handheld
    void Entrega(const std::string& bytes)
    {
        porta_->Chega(bytes);
        emit porta_->BytesRecebidos();
        Atende(Janela().Ligacao(), relogio_);
    }

    // A download from the handheld, cut off at a random stage or whole.
    void Download()
    {
        // The name as the handheld sends it, and the dictionary it stands for (none: refused).
        std::string nome = Moeda(85) ? NomeDicionario() : "NOVO" + std::to_string(Sorteia(3));
        std::optional<std::string> efetivo = nome;
        const int ruido = Sorteia(20);
        if (ruido == 0) {
            for (char& c : nome) // another letter case: the same dictionary, if there is one
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            efetivo = nome;
        } else if (ruido == 1) {
            nome.insert(1 + Sorteia(static_cast<int>(nome.size()) - 1), Moeda(50) ? "\r" : "\t"); // line noise
        } else if (ruido == 2) {
            static const char* const inuteis[] = {"..", " ", "*X", ". ."};
            nome = inuteis[Sorteia(4)];
            efetivo.reset();
        }
        std::vector<Feicao> feicoes = Feicoes(5);
        std::string conteudo;
        std::optional<std::vector<Feicao>> conhecidas = feicoes;
        switch (Sorteia(6)) {
        case 0: conteudo = Serializa(feicoes, "\n"); break; // an editor's LF
        case 1:
            conteudo = Serializa(feicoes) + "XX,ESTRANHA,0,\r\n"; // a line of no known type: read-only
            conhecidas.reset();
            break;
        default: conteudo = Serializa(feicoes); break;
        }
        // 0: frame 1 only; 1: the name; 2: frame 4; 3: half the content; 4: all of it; 5: frame 6; 6: 255.
        const int ate = Sorteia(7);
        Anota("download " + nome + " (" + std::to_string(feicoes.size()) + " features) up to stage "
              + std::to_string(ate));
        std::string bytes = Q(1);
        if (ate >= 1)
            bytes += Q(3) + nome;
        if (ate >= 2)
            bytes += Q(4);
        if (ate >= 3)
            bytes += Q(5) + (ate == 3 ? conteudo.substr(0, conteudo.size() / 2) : conteudo);
        if (ate >= 5)
            bytes += Q(6);
        if (ate >= 6)
            bytes += Q(255);
        // Content the program could not read whole, or not in the form a writer gives it (an editor's LF),
        // is kept among the copies, never in a dictionary's place.
        if (ate >= 5 && efetivo && conhecidas && modelo::NaForma(conteudo))
            transferenciaConcluida_ = std::make_pair(*efetivo, std::make_pair(conteudo, conhecidas));
        if (Moeda(10)) {
            // The bytes arrive while a message box is open, and its event loop handles them.
            Anota("  ...arriving while the delete question is open (answered No)");
            entregarNaCaixa_ = bytes;
            Responde(false);
            QTest::keyClick(Lista(), Qt::Key_E, Qt::ControlModifier);
            if (!entregarNaCaixa_.empty())
                Entrega(std::exchange(entregarNaCaixa_, {}));
        } else {
            Entrega(bytes);
        }
    }

    // "Salvar no Palm" with the simulated handheld taking the dictionary.
    void Envia()
    {
        const std::optional<std::string> alvo = Mostrado();
        Anota("Salvar no Palm");
        const fs::path recebidos = Pasta().parent_path() / "palm";
        fs::create_directories(recebidos);
        sim::PalmSimulado palm(recebidos, [this](std::string_view bytes) { porta_->Chega(std::string(bytes)); });
        porta_->aoEscrever = [&palm](const Escrita& escrita) { palm.Recebe(escrita.Bytes); };
        Responde(true);
        QTest::keyClick(Lista(), Qt::Key_S, Qt::ControlModifier);
        for (int i = 0; i < 4; ++i) {
            Entrega({});
            relogio_.Avanca(200);
        }
        Entrega({});
        porta_->aoEscrever = nullptr;
        if (!palm.Recebidos().empty() && alvo && !falhas_) {
            // What the handheld got is the selected file, line by line with CR LF.
            const ArquivoModelo& arquivo = modelo_.at(*alvo);
            if (arquivo.feicoes && palm.Recebidos().back().Conteudo != Serializa(*arquivo.feicoes))
                Falha("the upload sent other lines than the file holds");
        }
    }

    void PassaTempo()
    {
        static const int tempos[] = {200, 1000, 6200};
        const int ms = tempos[Sorteia(3)];
        Anota("time passes: " + std::to_string(ms) + " ms");
        relogio_.Avanca(ms);
        QCoreApplication::processEvents();
    }

    // Cancelar on the progress dialog, when one shows: an unfinished download goes with it.
    void Cancela()
    {
        auto* dialogo = Janela().findChild<QDialog*>("fMSGProgress");
        if (!dialogo || !dialogo->isVisible())
            return;
        Anota("Cancelar");
        QTest::mouseClick(dialogo->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Another program (an editor, a second copy) rewrites a dictionary behind the window's back.
    void OutroProgramaGrava()
    {
        if (modelo_.empty())
            return;
        auto it = modelo_.begin();
        std::advance(it, Sorteia(static_cast<int>(modelo_.size())));
        std::vector<Feicao> feicoes = Feicoes(4);
        Anota("another program rewrites " + it->first);
        if (Serializa(feicoes) == it->second.bytes)
            return;
        if (!externos_.count(it->first))
            externos_[it->first] = it->second;
        EscreveArquivo(Pasta() / fs::u8path(it->first), Serializa(feicoes));
        mudancaExterna_ = std::make_pair(it->first, ArquivoModelo{Serializa(feicoes), feicoes});
    }

    // ----------------------------------------------------------------- the model
    void Grava(const std::string& arquivo, const std::string& bytes, std::optional<std::vector<Feicao>> feicoes)
    {
        EscreveArquivo(Pasta() / fs::u8path(arquivo), bytes);
        modelo_[arquivo] = {bytes, std::move(feicoes)};
    }

    // What the command about to run will do to one file if it succeeds (nullopt bytes: delete it).
    void Pretende(const std::string& arquivo, std::optional<std::string> bytes,
                  std::optional<std::vector<Feicao>> feicoes)
    {
        comandoArquivo_ = arquivo;
        comandoDepois_ = bytes ? std::optional<ArquivoModelo>(ArquivoModelo{*bytes, std::move(feicoes)})
                               : std::optional<ArquivoModelo>();
        comandoApaga_ = !bytes;
    }

    std::map<std::string, std::string> Disco()
    {
        std::map<std::string, std::string> disco;
        temporarios_ = 0;
        for (const auto& entrada : fs::directory_iterator(Pasta())) {
            const std::string nome = entrada.path().filename().u8string();
            if (nome.rfind(std::string(PrefixoTemporario), 0) == 0) {
                ++temporarios_;
                continue;
            }
            if (!entrada.is_regular_file() || nome == ".kvr-desktop.lock")
                continue;
            disco[nome] = LeArquivo(entrada.path());
        }
        return disco;
    }

    // Takes what the step did into the model: exact where nothing failed, either outcome where it did.
    void AplicaModelo(const std::map<std::string, ArquivoModelo>& antes, bool falhou)
    {
        const std::map<std::string, std::string> disco = Disco();
        std::map<std::string, ArquivoModelo> esperado = antes;
        std::set<std::string> incertos; // may be as before or as after
        if (mudancaExterna_)
            esperado[mudancaExterna_->first] = mudancaExterna_->second;
        if (comandoArquivo_) {
            if (comandoApaga_)
                esperado.erase(*comandoArquivo_);
            else
                esperado[*comandoArquivo_] = *comandoDepois_;
            if (falhou)
                incertos.insert(*comandoArquivo_);
        }
        if (transferenciaConcluida_) {
            // The received file replaces the dictionary of that name in any letter case.
            const std::string& nome = transferenciaConcluida_->first;
            std::string arquivo = nome + ".TXT";
            for (const auto& par : antes)
                if (Maiusculas(par.first) == Maiusculas(arquivo))
                    arquivo = par.first;
            esperado[arquivo] = {transferenciaConcluida_->second.first, transferenciaConcluida_->second.second};
            if (falhou)
                incertos.insert(arquivo);
            arquivoRecebido_ = arquivo;
        }
        // Files the step had no business with must be exactly as before.
        std::set<std::string> nomes;
        for (const auto& par : esperado)
            nomes.insert(par.first);
        for (const auto& par : antes)
            nomes.insert(par.first);
        for (const auto& par : disco)
            nomes.insert(par.first);
        std::map<std::string, ArquivoModelo> novo;
        for (const std::string& nome : nomes) {
            const auto noDisco = disco.find(nome);
            const auto depois = esperado.find(nome);
            const auto anterior = antes.find(nome);
            const bool igualDepois = depois == esperado.end() ? noDisco == disco.end()
                                                               : noDisco != disco.end() && noDisco->second == depois->second.bytes;
            const bool igualAntes = anterior == antes.end() ? noDisco == disco.end()
                                                             : noDisco != disco.end() && noDisco->second == anterior->second.bytes;
            if (igualDepois) {
                if (depois != esperado.end())
                    novo[nome] = depois->second;
                // A dictionary the program deleted, or a download replaced, is kept whole among the copies.
                if (depois == esperado.end() && anterior != antes.end() && comandoApaga_ && comandoArquivo_ == nome)
                    ConfereCopia(nome, anterior->second.bytes);
                if (arquivoRecebido_ == nome && anterior != antes.end() && !igualAntes)
                    ConfereCopia(nome, anterior->second.bytes);
            } else if (incertos.count(nome) && igualAntes) {
                if (anterior != antes.end())
                    novo[nome] = anterior->second;
            } else {
                Falha("file " + nome + " is not what the model expects: on disk "
                      + (noDisco == disco.end() ? std::string("nothing") : "\"" + Visivel(noDisco->second) + "\"")
                      + ", expected "
                      + (depois == esperado.end() ? std::string("nothing") : "\"" + Visivel(depois->second.bytes) + "\""));
                if (noDisco != disco.end())
                    novo[nome] = {noDisco->second, std::nullopt};
            }
        }
        modelo_ = novo;
    }

    void ConfereCopia(const std::string& arquivo, const std::string& bytes)
    {
        if (bytes.empty()) // an empty file holds nothing to lose, and is never kept
            return;
        const std::vector<fs::path> copias = Anteriores(Pasta(), arquivo.substr(0, arquivo.size() - 4));
        if (copias.empty() || LeArquivo(copias.back()) != bytes)
            Falha("no whole copy of " + arquivo + " was kept");
        // An oldest copy that would not go stays until the next copy of that name (a failure of this step).
        if (copias.size() > static_cast<std::size_t>(MaxAnterioresPorNome) && !falhouNoPasso_)
            Falha("more than 20 copies of " + arquivo);
    }

    // ----------------------------------------------------------------- invariants
    void Confere(const std::string& depoisDe)
    {
        SCOPED_TRACE("after " + depoisDe);
        // Nothing but the folder beside it.
        for (const auto& entrada : fs::directory_iterator(Pasta().parent_path())) {
            const std::string nome = entrada.path().filename().u8string();
            if (nome != "Dic" && nome != "palm" && nome != "fora")
                Falha("something appeared outside Dic: " + nome);
        }
        // A download's temporary file lives only as long as its communication.
        Disco();
        if (temporarios_ > (Janela().Ligacao().fMSGProgress() ? 1 : 0))
            Falha(std::to_string(temporarios_) + " temporary files in Dic");

        // The drop-down lists the folder's dictionaries, in the catalogue's order.
        QStringList esperados;
        std::vector<std::string> chaves;
        for (const auto& par : modelo_) {
            if (Maiusculas(par.first.substr(par.first.size() - 4)) == ".TXT")
                chaves.push_back(par.first);
        }
        std::sort(chaves.begin(), chaves.end(), [](const std::string& a, const std::string& b) {
            return Maiusculas(a) != Maiusculas(b) ? Maiusculas(a) < Maiusculas(b) : a < b;
        });
        for (const std::string& chave : chaves)
            esperados << QString::fromStdString(chave.substr(0, chave.size() - 4));
        // After a refill that failed, the drop-down may list less than the folder until the next one;
        // never an entry the folder does not hold.
        if (falhouNoPasso_) // its message may be the communication's second, told only in the trace
            catalogoIncompleto_ = true;
        if (Itens() == esperados) {
            catalogoIncompleto_ = false;
        } else {
            bool contido = true;
            for (const QString& item : Itens())
                contido = contido && esperados.contains(item);
            if (!contido || !catalogoIncompleto_)
                Falha("drop-down " + Itens().join(',').toStdString() + " but the folder holds "
                      + esperados.join(',').toStdString());
        }

        const ArmazemDic& armazem = Janela().Sessao().Armazem();
        const std::optional<std::string> mostrado = Mostrado();
        if (!mostrado) {
            if (!Linhas().isEmpty() || (Janela().Sessao().EntradaCarregada() >= 0))
                Falha("no dictionary selected, yet features are listed or editable");
        } else {
            if (!(Janela().Sessao().EntradaCarregada() >= 0))
                Falha("a dictionary is selected but not loaded");
            const auto arquivo = modelo_.find(*mostrado);
            if (arquivo == modelo_.end()) {
                Falha("the selected dictionary " + *mostrado + " has no file");
            } else if (arquivo->second.feicoes && armazem.TabelaFeiCompleta) {
                const QStringList esperadas = teste::Linhas(*arquivo->second.feicoes);
                const auto externo = externos_.find(*mostrado);
                if (JanelaTeste::Linhas() == esperadas) {
                    externos_.erase(*mostrado);
                } else if (!(externo != externos_.end() && externo->second.feicoes
                             && JanelaTeste::Linhas() == teste::Linhas(*externo->second.feicoes))) {
                    Falha("the list shows " + JanelaTeste::Linhas().join('|').toStdString() + " but "
                          + *mostrado + " holds " + esperadas.join('|').toStdString());
                }
            }
        }

        // A feature marked as selected is the one the editor shows.
        if (Janela().Sessao().FeicaoSelecionada()) {
            const int linha = LinhaSelecionada();
            const int registro = Janela().FeicaoSelecionada();
            if (linha < 0 || registro < 0) {
                Falha("a feature is marked selected with no row highlighted");
            } else {
                const RegistroFei& r = armazem.BufferFei.at(registro);
                const QString hora = Hora(r.Tempo);
                const int item = r.Tipo == TipoPM ? 0 : r.Tipo == TipoLC ? 1 : 2; // MA shows as the last item
                if (Nome()->text() != ui::DeCp1252(r.Nome) || Hor()->text() != hora.mid(0, 2)
                    || Min()->text() != hora.mid(3, 2) || Seg()->text() != hora.mid(6, 2)
                    || ItemDoGrupo() != item)
                    Falha("the editor shows " + Nome()->text().toStdString() + " but the highlighted row is "
                          + r.Nome);
            }
        }
        // Desfazer and Refazer are offered exactly where the history of the dictionary shown has a state
        // behind and ahead (until the window sees another program's change: then it refuses them).
        const bool desfaz = historia_ && historia_->posicao > 0;
        const bool refaz = historia_ && historia_->posicao + 1 < historia_->estados.size();
        if (!(mostrado && externos_.count(*mostrado))
            && (Controle<QAction>("Desfazer1")->isEnabled() != desfaz || Controle<QAction>("Refazer1")->isEnabled() != refaz))
            Falha(std::string("undo/redo offered ") + (Controle<QAction>("Desfazer1")->isEnabled() ? "yes" : "no") + "/"
                  + (Controle<QAction>("Refazer1")->isEnabled() ? "yes" : "no") + ", the model's history says "
                  + (desfaz ? "yes" : "no") + "/" + (refaz ? "yes" : "no"));
        // Every link flag is at rest once no dialog shows.
        const link::EstadoLink& estado = Janela().Ligacao().Estado();
        if (!Janela().Ligacao().fMSGProgress() && (estado.ProgressoAtivo() || estado.Enviando() || estado.EnvioSolicitado()))
            Falha("link flags left set with no communication open");
    }

    int ItemDoGrupo()
    {
        const auto itens = Controle<QWidget>("RadioGroup1")->findChildren<QRadioButton*>();
        for (int i = 0; i < itens.size(); ++i)
            if (itens[i]->isChecked())
                return i;
        return -1;
    }

    bool UltimaFoiErro()
    {
        for (std::size_t i = caixasAntes_; i < Caixas().size(); ++i)
            if (Caixas()[i].Tipo == ui::TipoCaixa::Erro)
                return true;
        return false;
    }

    static std::string Visivel(const std::string& bytes)
    {
        std::string texto;
        for (unsigned char c : bytes)
            texto += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, static_cast<char>(c));
        return texto;
    }

    void Anota(const std::string& texto)
    {
        acao_ += (acao_.empty() ? "" : "; ") + texto;
        Lembra(passo_, texto);
    }
    void Falha(const std::string& texto)
    {
        std::string caixas;
        for (std::size_t i = caixasAntes_; i < Caixas().size(); ++i)
            caixas += "\n    box: " + Caixas()[i].Texto.toStdString();
        ADD_FAILURE() << "step " << passo_ << ": " << texto << caixas;
    }

    int passo_ = 0;
    std::string acao_;
    RelogioFalso relogio_;
    std::unique_ptr<PortaFalsa> porta_;
    std::unique_ptr<FalhasArquivo> falhas_;
    std::map<std::string, ArquivoModelo> modelo_;
    std::map<std::string, ArquivoModelo> externos_; // content before another program's write
    std::optional<std::string> comandoArquivo_;
    std::optional<ArquivoModelo> comandoDepois_;
    bool comandoApaga_ = false;
    bool comandoCria_ = false;
    std::optional<std::pair<std::string, std::pair<std::string, std::optional<std::vector<Feicao>>>>>
        transferenciaConcluida_;
    std::optional<std::pair<std::string, ArquivoModelo>> mudancaExterna_;
    std::optional<std::string> arquivoRecebido_;
    bool catalogoIncompleto_ = false;
    // The history of the dictionary shown, as its file's states.
    struct Historia {
        std::string arquivo;
        std::vector<std::string> estados;
        std::size_t posicao = 0;
    };
    std::optional<Historia> historia_;
    enum class PassoHistoria { Nenhum, Mudanca, Volta, Avanco } passoHistoria_ = PassoHistoria::Nenhum;
    std::string antesDaMudanca_;
    int* contador_ = nullptr; // the summary's count of the step's kind, when its file was written
    bool falhouNoPasso_ = false;
    int temporarios_ = 0;
    std::size_t caixasAntes_ = 0;
    int caixasAbertas_ = 0;
    std::string entregarNaCaixa_;
};

int Ambiente(const char* nome, int padrao)
{
    const char* valor = std::getenv(nome);
    return valor && *valor ? std::atoi(valor) : padrao;
}

TEST(ModelWalk, RandomStepsKeepTheViewsTiedToTheFiles)
{
    const int passos = Ambiente("KVR_MODELO_PASSOS", 400);
    const int umaSemente = Ambiente("KVR_MODELO_SEMENTE", -1);
    const int sementes = umaSemente >= 0 ? 1 : Ambiente("KVR_MODELO_SEMENTES", 8);
    const int primeira = umaSemente >= 0 ? umaSemente : Ambiente("KVR_MODELO_PRIMEIRA", 1);
    long total = 0;
    for (int s = 0; s < sementes; ++s) {
        const unsigned semente = static_cast<unsigned>(primeira + s);
        ModeloJanela modelo(semente);
        if (!modelo.Inicia()) {
            modelo.Termina();
            return;
        }
        // A seed that fails ends its own walk only: the next seeds still run.
        for (int passo = 1; passo <= passos; ++passo, ++total) {
            if (!modelo.Passo(passo)) {
                ADD_FAILURE() << modelo.Historico();
                break;
            }
        }
        modelo.Termina();
    }
    LinhaDeProgresso("model walk", std::to_string(sementes) + " seeds from " + std::to_string(primeira) + ", "
                                       + std::to_string(total) + " steps, " + std::to_string(Voltas)
                                       + " undos and redos, " + std::to_string(Movidas) + " moves, "
                                       + std::to_string(Duplicados) + " duplicates, " + std::to_string(Importados)
                                       + " imports written");
}

} // namespace
} // namespace kvr::teste
