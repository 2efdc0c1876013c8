#pragma once
// The main window: the dictionary selector, the feature list and the feature editor, the menu of
// dictionary commands. It owns the dictionary store's state and is the home of the program's logic.
#include <QMainWindow>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/AberturaPorta.h"
#include "link/AnfitriaoLink.h"
#include "link/LigacaoPalm.h"
#include "link/PortaSerial.h"
#include "link/Relogio.h"
#include "store/Registros.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvr {

class CaixaLista;
class EditorNome;
class GrupoRadio;
class BarraSituacao;
class TfCadastraDicionario;

// What the window talks through; tests put fakes here. Null: the machine's serial port, the real clock,
// the machine's list of ports.
struct DependenciasJanela {
    link::PortaSerial* porta = nullptr;
    link::Relogio* relogio = nullptr;
    link::FontePortas* portas = nullptr;
    // This program holds the Dic folder's single-copy lock, so no other copy can be writing there.
    bool donoDaPasta = false;
};

class TfCadDicPalm : public QMainWindow, public link::AnfitriaoLink {
    Q_OBJECT
public:
    // The dictionary folder is `Dic` beside the executable.
    explicit TfCadDicPalm(QWidget* pai = nullptr);
    // Any dictionary folder (tests use a temporary one).
    explicit TfCadDicPalm(std::filesystem::path pastaDic, DependenciasJanela dependencias = {},
                          QWidget* pai = nullptr);
    ~TfCadDicPalm() override;

    ArmazemDic& Armazem() { return armazem_; }
    TfCadastraDicionario& fCadastraDicionario() { return *fCadastraDicionario_; }

    // --- views, shared with the name dialog and the serial link ---
    // The drop-down always stands on the dictionary whose table is loaded (or on nothing, with the
    // table and the list empty), and the list shows that table: no command can act on an entry that
    // is not the one shown, whatever failed before.
    void MostraDicionarios();            // ComboBox2 refilled from the catalogue, nothing selected
    void SelecionaDicionario(int entrada); // ComboBox2 on that catalogue entry (-1: none); no change event
    int DicionarioSelecionado() const;   // catalogue entry of ComboBox2's item, or -1
    void MostraFeicoes();                // ListBox1 and Label2 refilled from the feature table
    int FeicaoSelecionada() const;       // feature record of ListBox1's selected row, or -1
    // Reads the dictionary of a catalogue entry into the feature table, selects it and lists it. When
    // the read fails part way, what was read is listed (and the table refuses edits) before the error
    // goes on.
    void CarregaDicionario(int entrada);
    // Empties the feature table and the list and selects no dictionary.
    void DescarregaDicionario();
    // Refills the catalogue and the drop-down from the folder. The loaded dictionary stays loaded and
    // selected when `manter` names it and it is still listed and readable; otherwise nothing is.
    // Dictionaries that cannot be read are reported once. A fill that fails leaves the views on what
    // was read before its error goes on.
    void RecarregaCatalogo(const std::optional<std::string>& manter);
    // The catalogue entry of `nome`: exactly, else equal but for letter case; -1 when none.
    int EntradaDoNome(const std::string& nome) const;
    // After the name dialog created `nome`: the catalogue refilled, the new dictionary loaded.
    void MostraNovoDicionario(const std::string& nome);
    void LimpaEditor();                  // Edit1 emptied, the time editors at "00"

    // --- event handlers ---
    void FormCreate();
    void FormShow();
    void FormClose();
    void Sair1Click();
    void ListBox1Click();
    void Button1Click();
    void Button3Click();
    void RadioGroup1Click();
    void ComboBox2Change();
    void Novo1Click();
    void Excluir1Click();

    void incluir();

    // --- serial link (uCadDicPalmLink.cpp) ---
    void AbrePortaSerial();  // last step of FormShow
    void FechaPortaSerial(); // FormClose
    void Alterar1Click();    // "Salvar no Palm": sends the selected dictionary to the handheld
    link::LigacaoPalm& Ligacao() { return ligacao_; }

    // --- what the link asks of its host ---
    QWidget* JanelaPai() override { return this; }
    std::filesystem::path PastaDic() override { return armazem_.Pasta; }
    std::optional<std::string> NomeSelecionado() override;
    bool ExigeDicionarioSelecionado() override; // also the first check of incluir
    void AtualizaAposRecepcao(const std::string& nome) override;
    void ArquivoRecebido(const std::string& nome) override;
    bool ExigePortaAberta() override;
    void MostraSituacao(const std::string& textoUtf8) override;

    // --- the port in the status bar (uCadDicPalmPorta.cpp) ---
    // The port chooser, from the status bar's port button; refused while a communication runs.
    void EscolhePorta();
    bool ComunicacaoEmCurso();
    const link::SituacaoPorta& SituacaoDaPorta() const { return aberturaPorta_->Situacao(); }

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
    QComboBox* ComboBox2 = nullptr;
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


    void CriaControles();
    void DefineNomesAcessiveis();
    void AncoraControles(QWidget* fundo, QSize tamanhoDoForm);
    void CriaMenu();
    void CriaBarraSituacao();
    void DefineOrdemTab();
    void LigaEventos();
    // Runs a handler through the general error report: no exception reaches Qt's event loop.
    void Executa(void (TfCadDicPalm::*manipulador)());
    void Informa(const char* textoUtf8);
    bool RecusaTabelaIncompleta(); // tells why the loaded dictionary cannot be changed
    // The table's file changed since it was read: reload it so the list shows the file, then let the
    // error tell the user that nothing was written.
    void RecarregaAposMudancaExterna();
    void AvisaIlegiveis();
    // The record equal to `feicao` (type, name, time) in the feature table, preferring `indiceProvavel`;
    // -1 when none is.
    int LocalizaFeicao(const RegistroFei& feicao, int indiceProvavel) const;

    ArmazemDic armazem_;
    TfCadastraDicionario* fCadastraDicionario_ = nullptr;
    bool mostrada_ = false;
    bool donoDaPasta_ = false;
    std::optional<std::string> nomeCarregado_; // the dictionary whose table is loaded
    std::vector<std::string> ilegiveisAvisados_; // the unreadable dictionaries last reported

    // The port and the clock outlive the link that talks through them.
    std::unique_ptr<link::PortaSerial> portaPropria_;
    std::unique_ptr<link::Relogio> relogioProprio_;
    link::PortaSerial& VaComm1;
    link::Relogio& relogio_;
    std::unique_ptr<link::FontePortas> portasProprias_;
    link::FontePortas& fontePortas_;
    link::AberturaPorta* aberturaPorta_ = nullptr;
    link::LigacaoPalm ligacao_{VaComm1, relogio_, *this};
};

} // namespace kvr
