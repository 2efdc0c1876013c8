#pragma once
// The main window: the dictionary selector, the feature list and the feature editor, the menu of
// dictionary commands, the status bar with the serial port.
#include <QMainWindow>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "app/AberturaPorta.h"
#include "link/LigacaoPalm.h"
#include "link/PortaSerial.h"
#include "link/Relogio.h"
#include "sessao/SessaoDic.h"
#include "serial/ListaPortas.h"
#include "ui/Mensagens.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kvr {

class CaixaEscolha;
class CaixaLista;
class EditorNome;
class GrupoRadio;
class BarraSituacao;
class TfCadastraDicionario;
class TfCopiasGuardadas;

// What the window talks through; tests put fakes here. Null: the machine's serial port, the real clock,
// the machine's list of ports.
struct DependenciasJanela {
    link::PortaSerial* porta = nullptr;
    link::Relogio* relogio = nullptr;
    serial::FontePortas* portas = nullptr;
    // This program holds the Dic folder's single-copy lock, so no other copy can be writing there.
    bool donoDaPasta = false;
};

// The window shows the session and forwards the user's acts to it; the session holds the tables, the
// editor and the commands. The window adds what only a window has: the controls, the questions and
// message boxes, the focus, and the serial port with its status bar.
class TfCadDicPalm : public QMainWindow {
    Q_OBJECT
public:
    // The dictionary folder is `Dic` beside the executable.
    explicit TfCadDicPalm(QWidget* pai = nullptr);
    // Any dictionary folder (tests use a temporary one).
    explicit TfCadDicPalm(std::filesystem::path pastaDic, DependenciasJanela dependencias = {},
                          QWidget* pai = nullptr);
    ~TfCadDicPalm() override;

    sessao::SessaoDic& Sessao() { return sessao_; }
    TfCadastraDicionario& fCadastraDicionario() { return *fCadastraDicionario_; }
    link::LigacaoPalm& Ligacao() { return ligacao_; }

    // --- event handlers ---
    void FormShow();
    void FormClose();
    void Sair1Click();
    void ListBox1Click();
    void Button1Click();
    void Button2Click(); // "Alterar": changes the clicked feature where it stands
    void Button3Click();
    void RadioGroup1Click();
    void ComboBox2Change();
    void Novo1Click();
    void Excluir1Click();
    void Alterar1Click(); // "Salvar no Palm": sends the selected dictionary to the handheld

    // Every control shows the session: the drop-down, the list and its total, the editor, the status
    // line, and whether commands may run (not while an upload runs).
    void MostraSessao();
    // What a command came to: its refusal told, the focus moved.
    void Aplica(const sessao::Desfecho& desfecho);
    void Foca(sessao::Campo campo);
    int FeicaoSelecionada() const; // feature record of ListBox1's selected row, or -1

    // --- serial link (uCadDicPalmLink.cpp) ---
    void AbrePortaSerial();  // last step of FormShow
    void FechaPortaSerial(); // FormClose

    // --- the port in the status bar (uCadDicPalmPorta.cpp) ---
    // The port chooser, from the status bar's port button; refused while a communication runs.
    void EscolhePorta();
    bool ComunicacaoEmCurso();
    const SituacaoPorta& SituacaoDaPorta() const { return aberturaPorta_->Situacao(); }
    // For "Salvar no Palm": true when the serial port is open; otherwise tells why not.
    bool ExigePortaAberta();

    // --- the kept copies in the status bar (uCadDicPalmCopias.cpp) ---
    // Every dictionary's copies, the selected one's first, to look at, compare or restore one (a deleted
    // dictionary too); refused while a communication runs.
    void MostraCopias();

    // --- the Editar menu, the list's context menu, rows dragged, files dropped (uCadDicPalmEditar.cpp) ---
    void Desfazer1Click();
    void Refazer1Click();
    void MoverAcima1Click();
    void MoverAbaixo1Click();
    void Duplicar1Click();
    void Importar1Click();
    void Exportar1Click();
    // Reads `arquivo` and shows what importing it would do; writes only on the user's Importar.
    void ImportaArquivo(const QString& arquivo);
    QMenu* MenuDaLista() const { return MenuLista_; }

    // --- what the window shows, for start-up reports and tests (UTF-8 as on screen) ---
    QStringList TextosDicionarios() const; // ComboBox2's items
    QString DicionarioMostrado() const;    // ComboBox2's current item, or empty
    QStringList TextosFeicoes() const;     // ListBox1's rows

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // The window's controls, by their designer names; others reach them by objectName.
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label4 = nullptr;
    CaixaEscolha* ComboBox2 = nullptr;
    CaixaLista* ListBox1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* Label2 = nullptr;
    GrupoRadio* RadioGroup1 = nullptr;
    QLabel* Label1 = nullptr;
    EditorNome* Edit1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* MskHor = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* MskMin = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* MskSeg = nullptr;
    QFrame* Bevel4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Excluir1 = nullptr;
    QAction* Alterar1 = nullptr;
    QAction* Sair1 = nullptr;
    BarraSituacao* StatusBar1 = nullptr;
    QMenu* Editar1 = nullptr;
    QAction* Desfazer1 = nullptr;
    QAction* Refazer1 = nullptr;
    QAction* MoverAcima1 = nullptr;
    QAction* MoverAbaixo1 = nullptr;
    QAction* Duplicar1 = nullptr;
    QAction* Importar1 = nullptr;
    QAction* Exportar1 = nullptr;
    QMenu* MenuLista_ = nullptr;
    TfCadastraDicionario* fDuplicaDicionario_ = nullptr;


    void CriaControles();
    void DefineNomesAcessiveis();
    void AncoraControles(QWidget* fundo, QSize tamanhoDoForm);
    void CriaMenu();
    void CriaBarraSituacao();
    void LigaCopias();
    void AtualizaCopias(); // the copies dialog, when open, shows the copies as they are now
    void CriaMenuEditar();
    void MostraEditar(); // which commands apply now, and what Desfazer and Refazer would do
    void DefineOrdemTab();
    void LigaEventos();
    void LigaLink();
    // Runs a handler through the general error report: no exception reaches Qt's event loop. The views
    // then show the session, and what it has to tell is told.
    void Executa(void (TfCadDicPalm::*manipulador)());
    void Informa(const char* textoUtf8);
    void MostraAvisos();
    void MostraDicionarios();
    void MostraFeicoes();
    void MostraEditor();
    // The commands wait while an upload runs (as under a modal dialog): menu, controls, port button.
    void DisponibilizaComandos(bool disponiveis);
    sessao::Editor EditorNaTela() const;
    void EditorMudou();

    TfCadastraDicionario* fCadastraDicionario_ = nullptr;
    bool mostrada_ = false;
    bool donoDaPasta_ = false;
    bool comandosDisponiveis_ = true;
    QPointer<QWidget> focoAntesDoEnvio_;
    std::unique_ptr<ui::CaixasAdiadas> caixasAdiadas_; // boxes that only inform wait for the upload's end
    QPointer<TfCopiasGuardadas> copiasAbertas_;

    sessao::SessaoDic sessao_;
    // The port and the clock outlive the link that talks through them.
    std::unique_ptr<link::PortaSerial> portaPropria_;
    std::unique_ptr<link::Relogio> relogioProprio_;
    link::PortaSerial& VaComm1;
    link::Relogio& relogio_;
    std::unique_ptr<serial::FontePortas> portasProprias_;
    serial::FontePortas& fontePortas_;
    AberturaPorta* aberturaPorta_ = nullptr;
    link::LigacaoPalm ligacao_{VaComm1, relogio_, sessao_};
};

} // namespace kvr
