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
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "app/Ambiente.h"
#include "app/Controles.h"
#include "app/Versao.h"
#include "app/uCadastraDicionario.h"
#include "link/PortaSerialDoSistema.h"
#include "link/RelogioReal.h"
#include "store/AcessoArquivo.h"
#include "store/Anteriores.h"
#include "store/ArquivoDic.h"
#include "store/GravacaoAtomica.h"
#include "store/Catalogo.h"
#include "store/Erros.h"
#include "store/RegrasTexto.h"
#include "ui/Mensagens.h"
#include "ui/RelatorioErro.h"
#include "ui/Texto.h"

namespace kvr {

namespace {

std::filesystem::path PastaDicPadrao()
{
    return DiretotioDic(std::filesystem::u8path(QCoreApplication::applicationDirPath().toStdString()));
}

// Radio item <-> type code; MA has no item of its own and shows as the last one.
std::uint8_t TipoDoItem(int item)
{
    switch (item) {
    case 1: return TipoLC;
    case 2: return TipoAC;
    default: return TipoPM;
    }
}

int ItemDoTipo(std::uint8_t tipo)
{
    switch (tipo) {
    case TipoPM: return 0;
    case TipoLC: return 1;
    case TipoAC: return 2;
    case TipoMA: return 3; // past the last item: the group picks its last
    default: return -1;
    }
}

// A time editor: two optional digits. Its text is only the digits typed, wherever they stand.
QLineEdit* CriaEditorTempo(QWidget* pai, const char* nome, int x)
{
    auto* editor = new QLineEdit(pai);
    editor->setObjectName(QString::fromLatin1(nome));
    editor->setInputMask(QStringLiteral("00;_"));
    editor->setGeometry(x, 168, 25, 21);
    editor->clear();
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

// A minutes, seconds or hours text as a number; empty reads as 0.
std::int32_t ValorTempo(const QLineEdit* editor)
{
    const std::string texto = ui::ParaCp1252(editor->text());
    return Apara(texto).empty() ? 0 : StrToInt(texto);
}

constexpr std::int32_t MaiorTempo = 65535; // 18:12:15, the most a feature's time holds

} // namespace

TfCadDicPalm::TfCadDicPalm(QWidget* pai) : TfCadDicPalm(PastaDicPadrao(), {}, pai) {}

TfCadDicPalm::TfCadDicPalm(std::filesystem::path pastaDic, DependenciasJanela dependencias, QWidget* pai)
    : QMainWindow(pai), armazem_(std::move(pastaDic)), donoDaPasta_(dependencias.donoDaPasta),
      portaPropria_(dependencias.porta ? nullptr : link::NovaPortaSerialDoSistema()),
      relogioProprio_(dependencias.relogio ? nullptr : std::make_unique<link::RelogioReal>()),
      VaComm1(dependencias.porta ? *dependencias.porta : *portaPropria_),
      relogio_(dependencias.relogio ? *dependencias.relogio : *relogioProprio_),
      portasProprias_(dependencias.portas ? nullptr : std::make_unique<link::PortasDoSistema>()),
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
    // The status bar adds its height; the panels keep their places.
    resize(Panel1->width() + 8, menuBar()->sizeHint().height() + 309 + statusBar()->sizeHint().height());
    // The form's place, unless part of the window would then be off the available screen (a small
    // screen, a large scale factor). The window manager's frame is unknown before the first showing:
    // count a usual border and title bar.
    if (const QScreen* tela = screen())
        move(LugarNaTela(QRect(QPoint(221, 208), size() + QSize(8, 30)), tela->availableGeometry()));

    FormCreate();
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
    ComboBox2 = new QComboBox(Panel2);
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
    // Never shown; a hidden button's accelerator does not fire and Tab passes it by.
    Button2->hide();
    Button2->setFocusPolicy(Qt::NoFocus);

    for (QLineEdit* editor : {static_cast<QLineEdit*>(Edit1), MskHor, MskMin, MskSeg})
        editor->installEventFilter(this);

    // A wider radio group widens the panels, and the window with them.
    const int larguraPaineis = std::max(488, RadioGroup1->geometry().right() + 1 + 6);
    Panel1->resize(larguraPaineis, Panel1->height());
    Panel2->resize(larguraPaineis, Panel2->height());
}

void TfCadDicPalm::DefineOrdemTab()
{
    QWidget* ordem[] = {ListBox1, Button3, Button1, Edit1, RadioGroup1->Item(0), RadioGroup1->Item(1),
                        RadioGroup1->Item(2), MskHor, Button2, MskMin, MskSeg, ComboBox2};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

void TfCadDicPalm::LigaEventos()
{
    connect(ListBox1, &CaixaLista::Clique, this, [this] { Executa(&TfCadDicPalm::ListBox1Click); });
    connect(Button1, &QPushButton::clicked, this, [this] { Executa(&TfCadDicPalm::Button1Click); });
    connect(Button2, &QPushButton::clicked, this, [this] { Executa(&TfCadDicPalm::Button1Click); });
    connect(Button3, &QPushButton::clicked, this, [this] { Executa(&TfCadDicPalm::Button3Click); });
    connect(RadioGroup1, &GrupoRadio::Clique, this, [this] { Executa(&TfCadDicPalm::RadioGroup1Click); });
    // Once the user changes what the editor shows, it no longer shows the row that was clicked: a
    // delete must not then remove a feature other than the one on screen.
    for (QLineEdit* editor : {static_cast<QLineEdit*>(Edit1), MskHor, MskMin, MskSeg})
        connect(editor, &QLineEdit::textEdited, this, [this] { armazem_.FeiSelecionada = false; });
    for (int item = 0; item < RadioGroup1->Quantidade(); ++item)
        connect(RadioGroup1->Item(item), &QAbstractButton::clicked, this, [this] { armazem_.FeiSelecionada = false; });
    // Only the user's choice: selecting from code raises no change event.
    connect(ComboBox2, &QComboBox::activated, this, [this] { Executa(&TfCadDicPalm::ComboBox2Change); });
    connect(Novo1, &QAction::triggered, this, [this] { Executa(&TfCadDicPalm::Novo1Click); });
    connect(Excluir1, &QAction::triggered, this, [this] { Executa(&TfCadDicPalm::Excluir1Click); });
    connect(Alterar1, &QAction::triggered, this, [this] { Executa(&TfCadDicPalm::Alterar1Click); });
    connect(Sair1, &QAction::triggered, this, [this] { Executa(&TfCadDicPalm::Sair1Click); });
}

bool TfCadDicPalm::eventFilter(QObject* objeto, QEvent* evento)
{
    // Under some desktops' key schemes a line editor keeps Ctrl+E (end of line) for itself; the
    // menu's shortcuts must work from anywhere in the window.
    if (evento->type() == QEvent::ShortcutOverride) {
        const QKeySequence tecla(static_cast<QKeyEvent*>(evento)->keyCombination());
        for (const QAction* acao : {Novo1, Excluir1, Alterar1}) {
            if (acao->shortcut() == tecla) {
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
    Executa(&TfCadDicPalm::FormClose);
    evento->accept();
}

// ---------------------------------------------------------------- views

void TfCadDicPalm::MostraDicionarios()
{
    const QSignalBlocker semEventos(ComboBox2);
    ComboBox2->clear();
    for (const ItemVista& item : AtualizaListDic(armazem_)) {
        ComboBox2->addItem(ui::DeCp1252(item.Texto), item.Indice);
        const RegistroDic& entrada = armazem_.BufferDic[item.Indice];
        if (!entrada.Legivel()) {
            // Listed, so the user sees it is there, but never opened.
            auto* modelo = qobject_cast<QStandardItemModel*>(ComboBox2->model());
            if (QStandardItem* linha = modelo ? modelo->item(ComboBox2->count() - 1) : nullptr) {
                linha->setEnabled(false);
                linha->setToolTip(ui::DeCp1252(entrada.Problema));
            }
        }
    }
    ComboBox2->setCurrentIndex(-1);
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

void TfCadDicPalm::SelecionaDicionario(int entrada)
{
    const QSignalBlocker semEventos(ComboBox2);
    ComboBox2->setCurrentIndex(entrada < 0 ? -1 : ComboBox2->findData(entrada));
}

int TfCadDicPalm::DicionarioSelecionado() const
{
    return ComboBox2->currentIndex() < 0 ? -1 : ComboBox2->currentData().toInt();
}

void TfCadDicPalm::MostraFeicoes()
{
    const VistaFeicoes vista = AtualizaList(armazem_);
    const QSignalBlocker semEventos(ListBox1);
    ListBox1->clear();
    for (const ItemVista& linha : vista.Linhas) {
        auto* item = new QListWidgetItem(ui::DeCp1252(linha.Texto));
        item->setData(Qt::UserRole, linha.Indice);
        ListBox1->addItem(item);
    }
    Label2->setText(ui::DeCp1252(vista.Total));
    Label2->adjustSize();
}

int TfCadDicPalm::FeicaoSelecionada() const
{
    // The selected row, not the current one: while the keyboard moves the selection, Qt announces the
    // new selection before it moves the current row.
    const QList<QListWidgetItem*> selecionados = ListBox1->selectedItems();
    return selecionados.isEmpty() ? -1 : selecionados.front()->data(Qt::UserRole).toInt();
}

void TfCadDicPalm::CarregaDicionario(int entrada)
{
    const RegistroDic& registro = armazem_.BufferDic.at(entrada);
    PreparaBufferFei(armazem_);
    nomeCarregado_ = registro.Nome;
    SelecionaDicionario(entrada);
    try {
        if (!registro.Legivel())
            throw ErroStore(registro.Problema);
        LerRegistroLinha(armazem_, registro.Nome);
    } catch (...) {
        MostraFeicoes(); // the list shows what the table holds; edits are refused until a full read
        throw;
    }
    MostraFeicoes();
}

void TfCadDicPalm::DescarregaDicionario()
{
    PreparaBufferFei(armazem_);
    nomeCarregado_.reset();
    SelecionaDicionario(-1);
    MostraFeicoes();
    armazem_.DicSelecionado = false;
    armazem_.FeiSelecionada = false;
}

int TfCadDicPalm::EntradaDoNome(const std::string& nome) const
{
    int semCaixa = -1;
    for (int i = 0; i < armazem_.QtdDic && i < MaxDic; ++i) {
        const RegistroDic& entrada = armazem_.BufferDic[i];
        if (!entrada.EmUso())
            break;
        if (entrada.Nome == nome)
            return i;
        if (semCaixa < 0 && IguaisSemCaixa(entrada.Nome, nome))
            semCaixa = i;
    }
    return semCaixa;
}

void TfCadDicPalm::RecarregaCatalogo(const std::optional<std::string>& manter)
{
    const bool mantem = manter && nomeCarregado_ && *manter == *nomeCarregado_;
    {
        // Whatever the fill leaves, even after an error part way, the views are tied to it again
        // before anything else runs.
        const auto reata = qScopeGuard([&] {
            MostraDicionarios();
            const int entrada = mantem ? EntradaDoNome(*nomeCarregado_) : -1;
            if (entrada >= 0 && armazem_.BufferDic[entrada].Legivel()
                && armazem_.BufferDic[entrada].Nome == *nomeCarregado_)
                SelecionaDicionario(entrada);
            else
                DescarregaDicionario();
        });
        PreparaBufferDic(armazem_);
        PreencheRegistroDic(armazem_);
    }
    AvisaIlegiveis();
}

void TfCadDicPalm::AvisaIlegiveis()
{
    std::vector<std::string> ilegiveis;
    QString lista;
    for (int i = 0; i < MaxDic && armazem_.BufferDic[i].EmUso(); ++i) {
        const RegistroDic& entrada = armazem_.BufferDic[i];
        // A file far larger than a dictionary is marked in the list, not an error.
        if (entrada.Legivel() || entrada.GrandeDemais)
            continue;
        ilegiveis.push_back(entrada.Nome);
        lista += QStringLiteral("\n") + ui::DeCp1252(entrada.Nome) + QStringLiteral(": ")
                 + ui::DeCp1252(entrada.Problema);
    }
    // One report per new problem, not one per refill.
    const bool novo = std::any_of(ilegiveis.begin(), ilegiveis.end(), [&](const std::string& nome) {
        return std::find(ilegiveisAvisados_.begin(), ilegiveisAvisados_.end(), nome) == ilegiveisAvisados_.end();
    });
    ilegiveisAvisados_ = ilegiveis;
    if (novo)
        ui::Mensagens::Erro(this, QString::fromUtf8("Não foi possível ler estes dicionários; eles aparecem na lista, "
                                                    "mas não podem ser abertos:")
                                      + lista);
}

void TfCadDicPalm::MostraNovoDicionario(const std::string& nome)
{
    RecarregaCatalogo(std::nullopt);
    const int entrada = EntradaDoNome(nome);
    if (entrada >= 0 && armazem_.BufferDic[entrada].Nome == nome)
        CarregaDicionario(entrada);
    LimpaEditor();
    Edit1->setFocus();
}

void TfCadDicPalm::LimpaEditor()
{
    Edit1->DefineTexto(QString());
    for (QLineEdit* editor : {MskHor, MskMin, MskSeg})
        editor->setText(QStringLiteral("00"));
}

// ---------------------------------------------------------------- window

void TfCadDicPalm::FormCreate()
{
    PreparaBufferFei(armazem_);
    PreparaBufferDic(armazem_);
}

void TfCadDicPalm::FormShow()
{
    // Only the copy that holds the folder's lock may take a young temporary file for abandoned.
    RemoveTemporariosAbandonados(armazem_.Pasta, donoDaPasta_ ? std::chrono::seconds(0) : std::chrono::hours(1));
    ui::Protege(this, [this] {
        RecarregaCatalogo(std::nullopt);
        for (int i = 0; i < ComboBox2->count(); ++i) {
            const int entrada = ComboBox2->itemData(i).toInt();
            if (armazem_.BufferDic[entrada].Legivel()) {
                CarregaDicionario(entrada);
                break;
            }
        }
    });
    // The link opens even when the first dictionary could not be read.
    ui::Protege(this, [this] { AbrePortaSerial(); });
}

void TfCadDicPalm::FormClose()
{
    FechaPortaSerial();
}

void TfCadDicPalm::Sair1Click()
{
    close();
}

// ---------------------------------------------------------------- feature editing

bool TfCadDicPalm::ExigeDicionarioSelecionado()
{
    if (armazem_.DicSelecionado && DicionarioSelecionado() >= 0)
        return true;
    if (armazem_.QtdDic > 0) {
        Informa("Primeiro selecione um dicionário");
        ComboBox2->setFocus();
    } else {
        Informa("Primeiro cadastre um dicionário");
    }
    return false;
}

bool TfCadDicPalm::RecusaTabelaIncompleta()
{
    if (armazem_.TabelaFeiCompleta)
        return false;
    QString texto = QString::fromUtf8("Este dicionário não foi lido por inteiro e não pode ser alterado");
    if (!armazem_.MotivoIncompleta.empty())
        texto += QStringLiteral("\n(") + ui::DeCp1252(armazem_.MotivoIncompleta) + QStringLiteral(")");
    ui::Mensagens::Informacao(this, texto);
    return true;
}

void TfCadDicPalm::RecarregaAposMudancaExterna()
{
    RecarregaCatalogo(nomeCarregado_);
    // Still listed and readable (else the refill unloaded it): its table is read from the file as it is now.
    if (nomeCarregado_)
        CarregaDicionario(DicionarioSelecionado());
}

void TfCadDicPalm::Button1Click()
{
    incluir();
}

void TfCadDicPalm::incluir()
{
    const int entrada = DicionarioSelecionado();
    if (!ExigeDicionarioSelecionado())
        return;
    if (RecusaTabelaIncompleta())
        return;

    const std::string aparado = Apara(ui::ParaCp1252(Edit1->text()));
    Edit1->DefineTexto(ui::DeCp1252(aparado));
    const std::string nome = TiraChrEspecial(TiraChrEspecial(aparado));
    Edit1->DefineTexto(ui::DeCp1252(nome));
    // A name the rule empties (only punctuation, say) is no name either.
    if (nome.empty()) {
        Informa("Digite um nome para feição");
        Edit1->setFocus();
        return;
    }

    const std::int32_t minutos = ValorTempo(MskMin);
    if (minutos > 59) {
        Informa("Valor maior que 59.");
        MskMin->setFocus();
        return;
    }
    const std::int32_t segundos = ValorTempo(MskSeg);
    if (segundos > 59) {
        Informa("Valor maior que 59.");
        MskSeg->setFocus();
        return;
    }
    // A feature's time holds at most 18:12:15; more would wrap round to a wrong time.
    if (ValorTempo(MskHor) * 3600 + minutos * 60 + segundos > MaiorTempo) {
        Informa("Tempo maior que 18:12:15.");
        MskHor->setFocus();
        return;
    }

    if (LocalizarNoBufferFei(armazem_, nome) < NaoEncontrado) {
        Informa("Esta feição já foi cadastrada");
        Edit1->setFocus();
        return;
    }
    const int livre = armazem_.QtdFei; // the lookup left the first free record here
    if (livre >= MaxFei) {
        Informa("Este dicionário já tem 100 feições, o máximo permitido");
        return;
    }

    for (QLineEdit* editor : {MskHor, MskMin, MskSeg})
        if (Apara(ui::ParaCp1252(editor->text())).empty())
            editor->setText(QStringLiteral("00"));
    const std::int32_t tempo = HoraParaSegundos(ui::ParaCp1252(MskHor->text()), ui::ParaCp1252(MskMin->text()),
                                                ui::ParaCp1252(MskSeg->text()));

    RegistroFei& registro = armazem_.BufferFei[livre];
    registro.Tipo = TipoDoItem(RadioGroup1->ItemIndex());
    DefineCampo(registro.Nome, nome, LarguraNomeFei);
    registro.Tempo = static_cast<std::uint16_t>(tempo);

    RegistroDic& dicionario = armazem_.BufferDic[entrada];
    try {
        GravaArqDicionario(armazem_, dicionario.Nome);
    } catch (const ErroTabelaDesatualizada&) {
        registro = RegistroFei{};
        RecarregaAposMudancaExterna();
        throw;
    } catch (...) {
        // The table goes back to what the file holds; the error report tells the user.
        registro = RegistroFei{};
        throw;
    }
    DefineCampo(dicionario.NumFeicoes, std::to_string(StrToInt(dicionario.NumFeicoes) + 1), LarguraNumFeicoes);
    MostraFeicoes();
    {
        const QSignalBlocker semEventos(ListBox1);
        for (int linha = 0; linha < ListBox1->count(); ++linha)
            if (ListBox1->item(linha)->data(Qt::UserRole).toInt() == livre)
                ListBox1->setCurrentRow(linha);
    }
    DefineCampo(dicionario.Tamanho,
                std::to_string(TamanhoArq(CaminhoArqDicionario(armazem_.Pasta, dicionario.Nome))), LarguraTamanho);
}

void TfCadDicPalm::ListBox1Click()
{
    const int indice = FeicaoSelecionada();
    if (indice < 0)
        return;
    const RegistroFei& registro = armazem_.BufferFei.at(indice);
    const int item = ItemDoTipo(registro.Tipo);
    if (item >= 0)
        RadioGroup1->DefineItemIndex(item);
    armazem_.FeiSelecionada = true;
    Edit1->DefineTexto(ui::DeCp1252(registro.Nome));
    const QString hora = QString::fromStdString(SegundosParaHora(registro.Tempo)); // hh:mm:ss
    MskHor->setText(hora.mid(0, 2));
    MskMin->setText(hora.mid(3, 2));
    MskSeg->setText(hora.mid(6, 2));
}

void TfCadDicPalm::Button3Click()
{
    if (!armazem_.FeiSelecionada || FeicaoSelecionada() < 0) {
        if (armazem_.QtdFei > 0) {
            Informa("Primeiro selecione uma feição");
            const QSignalBlocker semEventos(ListBox1);
            ListBox1->setCurrentRow(0);
        } else {
            Informa("Não existe feição cadastrada");
        }
        return;
    }
    if (RecusaTabelaIncompleta())
        return;
    if (ui::Mensagens::Pergunta(this, QString::fromUtf8("Comfirmação"), QString::fromUtf8("Deseja excluir a feição"),
                                ui::Resposta::Nao)
        != ui::Resposta::Sim)
        return;

    // The box's event loop may have let a download replace the tables: take the selections anew.
    const int indice = FeicaoSelecionada();
    const int entrada = DicionarioSelecionado();
    if (!armazem_.FeiSelecionada || indice < 0 || entrada < 0 || !armazem_.TabelaFeiCompleta)
        return;

    armazem_.FeiSelecionada = false;
    LimpaEditor();
    const std::string nomeDic = armazem_.BufferDic[entrada].Nome;
    RegistroFei& registro = armazem_.BufferFei[indice];
    const std::string nomeFeicao = registro.Nome;
    registro.Nome = "*";
    try {
        GravaArqDicionario(armazem_, nomeDic);
    } catch (const ErroTabelaDesatualizada&) {
        registro.Nome = nomeFeicao;
        RecarregaAposMudancaExterna();
        throw;
    } catch (...) {
        registro.Nome = nomeFeicao; // the file still holds it, so the table does too
        MostraFeicoes();
        throw;
    }
    CarregaDicionario(entrada);
    RecarregaCatalogo(nomeDic);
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
    const int entrada = DicionarioSelecionado();
    if (entrada >= 0)
        CarregaDicionario(entrada);
}

void TfCadDicPalm::Novo1Click()
{
    fCadastraDicionario_->exec();
}

void TfCadDicPalm::Excluir1Click()
{
    GarantePasta(armazem_.Pasta);
    if (ui::Mensagens::Pergunta(this, QString::fromUtf8("Confirmação"),
                                QString::fromUtf8("O Dicionário será excluído, deseja continuar?"), ui::Resposta::Nao)
        != ui::Resposta::Sim)
        return;

    // The box's event loop may have let a download change the selection: delete what is shown now. Its
    // file goes into the folder of copies, not away for good.
    const int entrada = DicionarioSelecionado();
    if (entrada >= 0) {
        const std::string nome = armazem_.BufferDic[entrada].Nome;
        try {
            ExcluiDicionario(armazem_.Pasta, nome, std::chrono::system_clock::now());
        } catch (const ErroES& erro) {
            // A dictionary that stays is reported, and the window keeps showing it.
            throw ErroES(ui::ParaCp1252(QString::fromUtf8("O dicionário %1 não foi excluído: %2")
                                            .arg(ui::DeCp1252(nome), ui::DeCp1252(erro.what()))),
                         erro.codigo());
        }
    }

    Label2->setText(ui::DeCp1252(TextoTotal(0)));
    RecarregaCatalogo(std::nullopt);
}

} // namespace kvr
