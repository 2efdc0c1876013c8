#include "app/uCadDicPalm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "app/Ambiente.h"
#include "app/Ancoragem.h"
#include "app/BarraSituacao.h"
#include "app/Controles.h"
#include "app/PastaDic.h"
#include "app/LembrancaJanela.h"
#include "app/Versao.h"
#include "app/uCadastraDicionario.h"
#include "link/RelogioReal.h"
#include "serial/ConfiguracaoSerial.h"
#include "serial/PortaSerialDoSistema.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "ui/Mensagens.h"
#include "ui/RelatorioErro.h"
#include "ui/Texto.h"

namespace kvr {

namespace {

std::filesystem::path PastaDicPadrao()
{
    return PastaDicDoPrograma(QCoreApplication::applicationDirPath());
}

QLineEdit* CriaEditorTempo(QWidget* pai, const char* nome, int x)
{
    auto* editor = new EditorTempo(pai);
    editor->setObjectName(QString::fromLatin1(nome));
    editor->setGeometry(x, 168, 25, 21);
    return editor;
}

QLabel* CriaRotulo(QWidget* pai, const char* nome, const QString& texto, int x, int y)
{
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->move(x, y);
    rotulo->adjustSize();
    return rotulo;
}

QFrame* CriaMoldura(QWidget* pai, const char* nome, int estilo, const QRect& lugar)
{
    auto* moldura = new QFrame(pai);
    moldura->setObjectName(QString::fromLatin1(nome));
    moldura->setFrameStyle(estilo);
    moldura->setGeometry(lugar);
    return moldura;
}

QPushButton* CriaBotao(QWidget* pai, const char* nome, const QString& texto, int x)
{
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setGeometry(x, 214, 79, 25);
    botao->setAutoDefault(false);
    return botao;
}

} // namespace

TfCadDicPalm::TfCadDicPalm(QWidget* pai) : TfCadDicPalm(PastaDicPadrao(), {}, pai) {}

TfCadDicPalm::TfCadDicPalm(std::filesystem::path pastaDic, DependenciasJanela dependencias, QWidget* pai)
    : QMainWindow(pai), donoDaPasta_(dependencias.donoDaPasta), sessao_(std::move(pastaDic)),
      portaPropria_(dependencias.porta ? nullptr : serial::NovaPortaSerialDoSistema()),
      relogioProprio_(dependencias.relogio ? nullptr : std::make_unique<link::RelogioReal>()),
      VaComm1(dependencias.porta ? *dependencias.porta : *portaPropria_),
      relogio_(dependencias.relogio ? *dependencias.relogio : *relogioProprio_),
      portasProprias_(dependencias.portas ? nullptr : std::make_unique<serial::PortasDoSistema>()),
      fontePortas_(dependencias.portas ? *dependencias.portas : *portasProprias_)
{
    setObjectName(QStringLiteral("fCadDicPalm"));
    setWindowTitle(QStringLiteral("KVR Desktop " KVR_VERSAO));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont fonte = QApplication::font();
    fonte.setPointSize(8);
    setFont(fonte);

    CriaMenu();
    CriaControles();
    DefineOrdemTab();
    LigaEventos();
    CriaBarraSituacao();
    LigaCopias();
    CriaMenuEditar();
    // The status bar adds its height; the panels keep their places.
    resize(Panel1->width() + 8, menuBar()->sizeHint().height() + 309 + statusBar()->sizeHint().height());
    // The form's place, unless part of the window would then be off the available screen (a small
    // screen, a large scale factor). The window manager's frame is unknown before the first showing:
    // count a usual border and title bar.
    if (const QScreen* tela = screen())
        move(LugarNaTela(QRect(QPoint(221, 208), size() + QSize(8, 30)), tela->availableGeometry()));
    // Where the user left it last time.
    RestauraJanela(*serial::SettingsDoUsuario(), *this);

    LigaLink();
    sessao_.AoMudar([this] {
        MostraSessao();
        AtualizaCopias();
        // What a download's refresh has to tell is told from the event loop, not inside the receive event.
        if (sessao_.HaAvisos())
            QTimer::singleShot(0, this, [this] { MostraAvisos(); });
    });
    MostraSessao();
    fCadastraDicionario_ = new TfCadastraDicionario(*this);
    ListBox1->setFocus();
}

TfCadDicPalm::~TfCadDicPalm() = default;

void TfCadDicPalm::CriaMenu()
{
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto comando = [MainMenu1](const char* nome, const QString& texto, const QKeySequence& atalho) {
        QAction* acao = MainMenu1->addAction(texto);
        acao->setObjectName(QString::fromLatin1(nome));
        acao->setShortcut(atalho);
        return acao;
    };
    Novo1 = comando("Novo1", QStringLiteral("Novo"), QKeySequence(Qt::CTRL | Qt::Key_N));
    Excluir1 = comando("Excluir1", QStringLiteral("Excluir"), QKeySequence(Qt::CTRL | Qt::Key_E));
    Alterar1 = comando("Alterar1", QStringLiteral("Salvar no Palm"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Sair1 = comando("Sair1", QStringLiteral("&Sair"), QKeySequence());
}

void TfCadDicPalm::CriaControles()
{
    auto* fundo = new QWidget(this);
    setCentralWidget(fundo);

    QFont fixa(QStringLiteral("Courier New"), 8);
    fixa.setStyleHint(QFont::TypeWriter);
    fixa.setFixedPitch(true);

    // Panel1 is made first so that it comes first in the tab order.
    Panel1 = CriaMoldura(fundo, "Panel1", QFrame::Panel | QFrame::Raised, QRect(4, 52, 488, 252));
    Panel2 = CriaMoldura(fundo, "Panel2", QFrame::Panel | QFrame::Raised, QRect(4, 4, 488, 46));

    Label4 = CriaRotulo(Panel2, "Label4", QString::fromUtf8("Dicionário:"), 8, 3);
    ComboBox2 = new CaixaEscolha(Panel2);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    ComboBox2->setFont(fixa);
    ComboBox2->setGeometry(8, 19, 211, 22);

    ListBox1 = new CaixaLista(Panel1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(fixa);
    ListBox1->setGeometry(7, 7, 210, 193);

    Bevel2 = CriaMoldura(Panel1, "Bevel2", QFrame::Box | QFrame::Sunken, QRect(7, 207, 211, 39));
    Label2 = CriaRotulo(Panel1, "Label2", ui::DeCp1252(TextoTotal(0)), 24, 220);

    RadioGroup1 = new GrupoRadio(QString::fromUtf8("Tipo da Feição"),
                                 {QString::fromUtf8(" PM Ponto Médio"), QString::fromUtf8(" LC  Linha Contínua"),
                                  QString::fromUtf8(" AC  Area Contínua")},
                                 2, Panel1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // As wide as the form has it, or as its captions need in this font.
    RadioGroup1->setGeometry(222, 3, std::max(260, RadioGroup1->LarguraNecessaria()), 82);
    {
        const QSignalBlocker semClique(RadioGroup1); // the click event does not run while the form is built
        RadioGroup1->DefineItemIndex(0);
    }

    Label1 = CriaRotulo(Panel1, "Label1", QString::fromUtf8("Feição:"), 222, 97);
    Edit1 = new EditorNome(12, Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(222, 114, 199, 21);

    Label3 = CriaRotulo(Panel1, "Label3", QStringLiteral("Tempo:"), 222, 150);
    MskHor = CriaEditorTempo(Panel1, "MskHor", 224);
    Label5 = CriaRotulo(Panel1, "Label5", QStringLiteral(":"), 254, 171);
    MskMin = CriaEditorTempo(Panel1, "MskMin", 262);
    Label6 = CriaRotulo(Panel1, "Label6", QStringLiteral(":"), 293, 171);
    MskSeg = CriaEditorTempo(Panel1, "MskSeg", 302);

    Bevel4 = CriaMoldura(Panel1, "Bevel4", QFrame::Box | QFrame::Sunken, QRect(223, 206, 258, 40));
    Button1 = CriaBotao(Panel1, "Button1", QStringLiteral("&Incluir"), 229);
    Button2 = CriaBotao(Panel1, "Button2", QStringLiteral("&Alterar"), 312);
    Button3 = CriaBotao(Panel1, "Button3", QStringLiteral("&Excluir"), 396);

    for (QLineEdit* editor : {static_cast<QLineEdit*>(Edit1), MskHor, MskMin, MskSeg})
        editor->installEventFilter(this);
    ListBox1->installEventFilter(this);

    // A wider radio group widens the panels, and the window with them.
    const int larguraPaineis = std::max(488, RadioGroup1->geometry().right() + 1 + 6);
    Panel1->resize(larguraPaineis, Panel1->height());
    Panel2->resize(larguraPaineis, Panel2->height());

    DefineNomesAcessiveis();
    AncoraControles(fundo, QSize(larguraPaineis + 8, 309));
}

void TfCadDicPalm::DefineNomesAcessiveis()
{
    // Tied to their labels (screen readers name a field by its label); the captions stay as they are.
    Label4->setBuddy(ComboBox2);
    Label1->setBuddy(Edit1);
    Label3->setBuddy(MskHor);
    // A drop-down is otherwise read by its current item alone (on Linux) or by its label alone, a list and
    // a time field by nothing.
    ComboBox2->DefineRotulo(QString::fromUtf8("Dicionário"));
    ListBox1->setAccessibleName(QString::fromUtf8("Feições"));
    Edit1->setAccessibleName(QString::fromUtf8("Feição"));
    MskHor->setAccessibleName(QStringLiteral("Tempo: horas"));
    MskMin->setAccessibleName(QStringLiteral("Tempo: minutos"));
    MskSeg->setAccessibleName(QStringLiteral("Tempo: segundos"));
}

// The list (and the drop-down's width) take what the window gains; the editor keeps to the right, its
// buttons to the bottom beside the total. At the form's size everything stands where the form has it.
void TfCadDicPalm::AncoraControles(QWidget* fundo, QSize tamanhoDoForm)
{
    auto* ancoragem = new Ancoragem(fundo, tamanhoDoForm);
    ancoragem->Ancora(Panel2, Ancoragem::CresceLargura);
    ancoragem->Ancora(ComboBox2, Ancoragem::CresceLargura);
    ancoragem->Ancora(Panel1, Ancoragem::CresceLargura | Ancoragem::CresceAltura);
    ancoragem->Ancora(ListBox1, Ancoragem::CresceLargura | Ancoragem::CresceAltura);
    ancoragem->Ancora(Bevel2, Ancoragem::CresceLargura | Ancoragem::SegueBaixo);
    ancoragem->Ancora(Label2, Ancoragem::SegueBaixo);
    for (QWidget* direita : std::initializer_list<QWidget*>{RadioGroup1, Label1, Edit1, Label3, MskHor, Label5, MskMin,
                                                             Label6, MskSeg})
        ancoragem->Ancora(direita, Ancoragem::SegueDireita);
    for (QWidget* botoes : std::initializer_list<QWidget*>{Bevel4, Button1, Button2, Button3})
        ancoragem->Ancora(botoes, Ancoragem::SegueDireita | Ancoragem::SegueBaixo);
}

void TfCadDicPalm::DefineOrdemTab()
{
    // "Alterar" follows "Incluir": the form had it between the hours and the minutes while it was hidden.
    QWidget* ordem[] = {ListBox1, Button3, Button1, Button2, Edit1, RadioGroup1->Item(0), RadioGroup1->Item(1),
                        RadioGroup1->Item(2), MskHor, MskMin, MskSeg, ComboBox2};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

void TfCadDicPalm::LigaEventos()
{
    connect(ListBox1, &CaixaLista::Clique, this, [this] { Executa(&TfCadDicPalm::ListBox1Click); });
    connect(Button1, &QPushButton::clicked, this, [this] { Executa(&TfCadDicPalm::Button1Click); });
    connect(Button2, &QPushButton::clicked, this, [this] { Executa(&TfCadDicPalm::Button2Click); });
    connect(Button3, &QPushButton::clicked, this, [this] { Executa(&TfCadDicPalm::Button3Click); });
    connect(RadioGroup1, &GrupoRadio::Clique, this, [this] { RadioGroup1Click(); });
    // What the user types or chooses goes to the session's editor, which then shows no clicked row: a
    // delete must not remove a feature other than the one on screen.
    for (QLineEdit* editor : {static_cast<QLineEdit*>(Edit1), MskHor, MskMin, MskSeg})
        connect(editor, &QLineEdit::textEdited, this, [this] { EditorMudou(); });
    for (int item = 0; item < RadioGroup1->Quantidade(); ++item)
        connect(RadioGroup1->Item(item), &QAbstractButton::clicked, this, [this] { EditorMudou(); });
    // Only the user's choice: selecting from code raises no change event.
    connect(ComboBox2, &QComboBox::activated, this, [this] { Executa(&TfCadDicPalm::ComboBox2Change); });
    connect(Novo1, &QAction::triggered, this, [this] { Executa(&TfCadDicPalm::Novo1Click); });
    connect(Excluir1, &QAction::triggered, this, [this] { Executa(&TfCadDicPalm::Excluir1Click); });
    connect(Alterar1, &QAction::triggered, this, [this] { Executa(&TfCadDicPalm::Alterar1Click); });
    connect(Sair1, &QAction::triggered, this, [this] { Executa(&TfCadDicPalm::Sair1Click); });
}

bool TfCadDicPalm::eventFilter(QObject* objeto, QEvent* evento)
{
    // Delete in the list asks to delete the feature, as Excluir does.
    if (objeto == ListBox1) {
        if (evento->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(evento);
            if (tecla->key() == Qt::Key_Delete && !(tecla->modifiers() & ~Qt::KeypadModifier)) {
                Executa(&TfCadDicPalm::Button3Click);
                return true;
            }
        }
        return QMainWindow::eventFilter(objeto, evento);
    }
    // Under some desktops' key schemes a line editor keeps Ctrl+E (end of line) for itself, and every
    // line editor Ctrl+Z; the menus' shortcuts must work from anywhere in the window.
    if (evento->type() == QEvent::ShortcutOverride) {
        const QKeySequence tecla(static_cast<QKeyEvent*>(evento)->keyCombination());
        for (const QAction* acao : findChildren<QAction*>()) {
            if (acao->shortcuts().contains(tecla)) {
                evento->ignore();
                return true;
            }
        }
    }
    // An Alt+letter that is no accelerator types nothing (Qt would insert the letter).
    if (evento->type() == QEvent::KeyPress) {
        const Qt::KeyboardModifiers teclas = static_cast<QKeyEvent*>(evento)->modifiers();
        if ((teclas & Qt::AltModifier) && !(teclas & Qt::ControlModifier))
            return true;
    }
    return QMainWindow::eventFilter(objeto, evento);
}

void TfCadDicPalm::Executa(void (TfCadDicPalm::*manipulador)())
{
    ui::Protege(this, [this, manipulador] { (this->*manipulador)(); });
    MostraSessao();
    MostraAvisos();
}

void TfCadDicPalm::Informa(const char* textoUtf8)
{
    ui::Mensagens::Informacao(this, QString::fromUtf8(textoUtf8));
}

void TfCadDicPalm::showEvent(QShowEvent* evento)
{
    QMainWindow::showEvent(evento);
    if (!mostrada_ && !evento->spontaneous()) {
        mostrada_ = true;
        Executa(&TfCadDicPalm::FormShow);
    }
}

void TfCadDicPalm::closeEvent(QCloseEvent* evento)
{
    // As under a modal dialog: an upload, once begun, sends every line.
    if (ligacao_.EnvioEmCurso()) {
        evento->ignore();
        return;
    }
    Executa(&TfCadDicPalm::FormClose);
    evento->accept();
}

// ---------------------------------------------------------------- the views

void TfCadDicPalm::MostraSessao()
{
    MostraDicionarios();
    MostraFeicoes();
    MostraEditor();
    StatusBar1->MostraTransferencia(QString::fromStdString(sessao_.Situacao()));
    DisponibilizaComandos(!sessao_.EnvioEmCurso());
    MostraEditar();
}

void TfCadDicPalm::MostraDicionarios()
{
    const std::vector<sessao::ItemDicionario>& dicionarios = sessao_.Dicionarios();
    bool iguais = ComboBox2->count() == static_cast<int>(dicionarios.size());
    for (int i = 0; iguais && i < ComboBox2->count(); ++i)
        iguais = ComboBox2->itemData(i).toInt() == dicionarios[i].Entrada
                 && ComboBox2->itemText(i) == ui::DeCp1252(dicionarios[i].Nome)
                 && ComboBox2->itemData(i, Qt::ToolTipRole).toString() == ui::DeCp1252(dicionarios[i].Problema);
    const QSignalBlocker semEventos(ComboBox2);
    if (!iguais) {
        ComboBox2->clear();
        auto* modelo = qobject_cast<QStandardItemModel*>(ComboBox2->model());
        for (const sessao::ItemDicionario& item : dicionarios) {
            ComboBox2->addItem(ui::DeCp1252(item.Nome), item.Entrada);
            if (!item.Problema.empty()) {
                // Listed, so the user sees it is there, but never opened.
                if (QStandardItem* linha = modelo ? modelo->item(ComboBox2->count() - 1) : nullptr) {
                    linha->setEnabled(false);
                    linha->setToolTip(ui::DeCp1252(item.Problema));
                }
            }
        }
    }
    const int entrada = sessao_.EntradaCarregada();
    ComboBox2->setCurrentIndex(entrada < 0 ? -1 : ComboBox2->findData(entrada));
    ComboBox2->AnunciaEscolha();
}

void TfCadDicPalm::MostraFeicoes()
{
    const std::vector<sessao::LinhaFeicao>& linhas = sessao_.Feicoes();
    bool iguais = ListBox1->count() == static_cast<int>(linhas.size());
    for (int i = 0; iguais && i < ListBox1->count(); ++i)
        iguais = ListBox1->item(i)->data(Qt::UserRole).toInt() == linhas[i].Registro
                 && ListBox1->item(i)->text() == ui::DeCp1252(linhas[i].Texto);
    const QSignalBlocker semEventos(ListBox1);
    if (!iguais) {
        ListBox1->clear();
        for (const sessao::LinhaFeicao& linha : linhas) {
            auto* item = new QListWidgetItem(ui::DeCp1252(linha.Texto));
            item->setData(Qt::UserRole, linha.Registro);
            // Typing finds a row by its name too, not only by its type's letters.
            item->setData(CaixaLista::PapelBusca, ui::DeCp1252(linha.Nome));
            ListBox1->addItem(item);
        }
    }
    // The highlighted row is the session's: the one the user chose, or one shown without a choice.
    const int destaque = sessao_.Destaque();
    int linha = -1;
    for (int i = 0; destaque >= 0 && i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->data(Qt::UserRole).toInt() == destaque)
            linha = i;
    if (linha < 0)
        ListBox1->clearSelection();
    else if (FeicaoSelecionada() != destaque)
        ListBox1->setCurrentRow(linha);
    Label2->setText(ui::DeCp1252(sessao_.Total()));
    Label2->adjustSize();
}

void TfCadDicPalm::MostraEditor()
{
    const sessao::Editor& editor = sessao_.EditorAtual();
    if (Edit1->text() != ui::DeCp1252(editor.Nome))
        Edit1->DefineTexto(ui::DeCp1252(editor.Nome));
    const std::pair<QLineEdit*, const std::string*> tempos[] = {
        {MskHor, &editor.Hora}, {MskMin, &editor.Minuto}, {MskSeg, &editor.Segundo}};
    for (const auto& [campo, texto] : tempos)
        if (campo->text() != ui::DeCp1252(*texto))
            campo->setText(ui::DeCp1252(*texto));
    // A change of the item raises the group's click event, which shows or hides the time editors.
    if (RadioGroup1->ItemIndex() != editor.Tipo)
        RadioGroup1->DefineItemIndex(editor.Tipo);
}

void TfCadDicPalm::MostraAvisos()
{
    for (const sessao::Aviso& aviso : sessao_.TomaAvisos())
        Aplica({aviso, sessao::Campo::Nenhum});
}

void TfCadDicPalm::Aplica(const sessao::Desfecho& desfecho)
{
    if (desfecho.Recusa) {
        const QString texto = QString::fromStdString(desfecho.Recusa->Texto);
        switch (desfecho.Recusa->Caixa) {
        case sessao::Aviso::Tipo::Informacao: ui::Mensagens::Informacao(this, texto); break;
        case sessao::Aviso::Tipo::Simples: ui::Mensagens::Simples(this, texto); break;
        case sessao::Aviso::Tipo::Erro: ui::Mensagens::Erro(this, texto); break;
        }
    }
    Foca(desfecho.Foco);
}

void TfCadDicPalm::Foca(sessao::Campo campo)
{
    QWidget* alvo = nullptr;
    switch (campo) {
    case sessao::Campo::Nenhum: return;
    case sessao::Campo::Dicionarios: alvo = ComboBox2; break;
    case sessao::Campo::Lista: alvo = ListBox1; break;
    case sessao::Campo::Nome: alvo = Edit1; break;
    case sessao::Campo::Hora: alvo = MskHor; break;
    case sessao::Campo::Minuto: alvo = MskMin; break;
    case sessao::Campo::Segundo: alvo = MskSeg; break;
    }
    // A hidden editor (the time of a line or an area) cannot take the focus; no second report for it.
    if (alvo && alvo->isVisible()) {
        alvo->setFocus();
        // What is typed next replaces what is there (a name kept after an add, a time refused).
        if (auto* editor = qobject_cast<QLineEdit*>(alvo))
            editor->selectAll();
    }
}

void TfCadDicPalm::DisponibilizaComandos(bool disponiveis)
{
    if (disponiveis == comandosDisponiveis_)
        return;
    comandosDisponiveis_ = disponiveis;
    if (!disponiveis) {
        focoAntesDoEnvio_ = QApplication::focusWidget();
        caixasAdiadas_ = std::make_unique<ui::CaixasAdiadas>();
    }
    for (QAction* acao : {Novo1, Excluir1, Alterar1, Sair1})
        acao->setEnabled(disponiveis);
    centralWidget()->setEnabled(disponiveis);
    StatusBar1->BotaoPorta->setEnabled(disponiveis);
    StatusBar1->BotaoCopias->setEnabled(disponiveis);
    if (disponiveis) {
        caixasAdiadas_.reset();
        if (focoAntesDoEnvio_)
            focoAntesDoEnvio_->setFocus();
    }
}

sessao::Editor TfCadDicPalm::EditorNaTela() const
{
    return {ui::ParaCp1252(Edit1->text()), ui::ParaCp1252(MskHor->text()), ui::ParaCp1252(MskMin->text()),
            ui::ParaCp1252(MskSeg->text()), std::max(0, RadioGroup1->ItemIndex())};
}

void TfCadDicPalm::EditorMudou()
{
    sessao_.MudaEditor(EditorNaTela());
}

QStringList TfCadDicPalm::TextosDicionarios() const
{
    QStringList textos;
    for (int i = 0; i < ComboBox2->count(); ++i)
        textos << ComboBox2->itemText(i);
    return textos;
}

QString TfCadDicPalm::DicionarioMostrado() const
{
    return ComboBox2->currentIndex() < 0 ? QString() : ComboBox2->currentText();
}

QStringList TfCadDicPalm::TextosFeicoes() const
{
    QStringList textos;
    for (int i = 0; i < ListBox1->count(); ++i)
        textos << ListBox1->item(i)->text();
    return textos;
}

int TfCadDicPalm::FeicaoSelecionada() const
{
    // The selected row, not the current one: while the keyboard moves the selection, Qt announces the
    // new selection before it moves the current row.
    const QList<QListWidgetItem*> selecionados = ListBox1->selectedItems();
    return selecionados.isEmpty() ? -1 : selecionados.front()->data(Qt::UserRole).toInt();
}

// ---------------------------------------------------------------- window

void TfCadDicPalm::FormShow()
{
    try {
        sessao_.Inicia(donoDaPasta_, ui::ParaCp1252(DicionarioLembrado(*serial::SettingsDoUsuario())));
    } catch (const std::exception& erro) {
        // The link opens even when the first dictionary could not be read.
        ui::MostraErro(this, erro);
    }
    AbrePortaSerial();
}

void TfCadDicPalm::FormClose()
{
    FechaPortaSerial();
    LembraJanela(*serial::SettingsDoUsuario(), *this, DicionarioMostrado());
}

void TfCadDicPalm::Sair1Click()
{
    close();
}

// ---------------------------------------------------------------- feature editing

void TfCadDicPalm::Button1Click()
{
    sessao_.MudaEditor(EditorNaTela());
    Aplica(sessao_.Inclui());
}

void TfCadDicPalm::Button2Click()
{
    sessao_.MudaEditor(EditorNaTela());
    Aplica(sessao_.Altera());
}

void TfCadDicPalm::ListBox1Click()
{
    sessao_.Clica(FeicaoSelecionada());
}

void TfCadDicPalm::Button3Click()
{
    const sessao::PedidoFeicao pedido = sessao_.PedeExclusaoFeicao();
    if (!pedido.Questao) {
        MostraSessao(); // the row a refusal highlights
        Aplica(pedido.Recusa);
        return;
    }
    if (ui::Mensagens::Pergunta(this, QString::fromStdString(pedido.Questao->Titulo),
                                QString::fromStdString(pedido.Questao->Texto), ui::Resposta::Nao)
        != ui::Resposta::Sim)
        return;
    // The box's event loop may have let a download replace the tables: the session finds the feature
    // asked about again, or says why it cannot.
    Aplica(sessao_.ExcluiFeicao(pedido.Alvo));
}

void TfCadDicPalm::RadioGroup1Click()
{
    const bool pontual = RadioGroup1->ItemIndex() == 0;
    for (QWidget* controle : std::initializer_list<QWidget*>{MskHor, MskMin, MskSeg, Label3, Label5, Label6})
        controle->setVisible(pontual);
}

// ---------------------------------------------------------------- dictionary commands

void TfCadDicPalm::ComboBox2Change()
{
    const int item = ComboBox2->currentIndex();
    if (item >= 0)
        sessao_.Escolhe(ComboBox2->itemData(item).toInt());
}

void TfCadDicPalm::Novo1Click()
{
    fCadastraDicionario_->exec();
}

void TfCadDicPalm::Excluir1Click()
{
    sessao::PedidoDicionario pedido = sessao_.PedeExclusaoDicionario();
    for (;;) {
        if (ui::Mensagens::Pergunta(this, QString::fromStdString(pedido.Questao.Titulo),
                                    QString::fromStdString(pedido.Questao.Texto), ui::Resposta::Nao)
            != ui::Resposta::Sim)
            return;
        // The box's event loop may have let a download change the selection: the session deletes what
        // was asked about, or asks again when that went away.
        std::optional<sessao::PedidoDicionario> denovo = sessao_.ExcluiDicionario(pedido.Alvo);
        if (!denovo)
            return;
        pedido = *denovo;
    }
}

} // namespace kvr
