#include "app/Controles.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <algorithm>

namespace kvr {

namespace {
constexpr int MargensHorizontais = 10; // 8 before the first column, 2 after the last

// What Qt's own drop-down interface offers (its list as its child, open and close as actions), with
// its own name as the name.
class CaixaEscolhaAcessivel : public QAccessibleWidget {
public:
    explicit CaixaEscolhaAcessivel(QComboBox* caixa) : QAccessibleWidget(caixa, QAccessible::ComboBox) {}

    QString text(QAccessible::Text tipo) const override
    {
        if (tipo == QAccessible::Value)
            return Caixa()->currentText();
        if (tipo == QAccessible::Name && !Caixa()->accessibleName().isEmpty())
            return Caixa()->accessibleName();
        return QAccessibleWidget::text(tipo);
    }
    int childCount() const override { return Caixa()->view() ? 1 : 0; }
    QAccessibleInterface* child(int indice) const override
    {
        return indice == 0 && Caixa()->view() ? QAccessible::queryAccessibleInterface(Caixa()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* filho) const override
    {
        return filho && Caixa()->view() && filho->object() == Caixa()->view() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State estado = QAccessibleWidget::state();
        const bool aberta = Caixa()->view() && Caixa()->view()->isVisible();
        estado.expandable = true;
        estado.expanded = aberta;
        estado.collapsed = !aberta;
        return estado;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& acao) override
    {
        if (acao != showMenuAction() && acao != pressAction())
            return;
        if (Caixa()->view() && Caixa()->view()->isVisible())
            Caixa()->hidePopup();
        else
            Caixa()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* Caixa() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* FabricaAcessivel(const QString& classe, QObject* objeto)
{
    if (classe == QLatin1String("kvr::CaixaEscolha") && objeto && objeto->isWidgetType())
        return new CaixaEscolhaAcessivel(static_cast<QComboBox*>(objeto));
    return nullptr;
}
} // namespace

void DefineNomeAcessivel(QWidget* controle, const QString& nome)
{
    if (controle->accessibleName() == nome)
        return;
    controle->setAccessibleName(nome);
    QAccessibleEvent mudou(controle, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&mudou);
}

CaixaEscolha::CaixaEscolha(QWidget* pai) : QComboBox(pai)
{
    static const bool instalada = [] {
        QAccessible::installFactory(FabricaAcessivel);
        return true;
    }();
    (void)instalada;
    connect(this, &QComboBox::currentTextChanged, this, &CaixaEscolha::AnunciaEscolha);
}

void CaixaEscolha::DefineRotulo(const QString& rotulo)
{
    rotulo_ = rotulo;
    AnunciaEscolha();
}

void CaixaEscolha::AnunciaEscolha()
{
    const QString escolhido = currentIndex() < 0 ? QString() : currentText();
    DefineNomeAcessivel(this, escolhido.isEmpty() ? rotulo_ : rotulo_ + QStringLiteral(": ") + escolhido);
}

CaixaLista::CaixaLista(QWidget* pai) : QListWidget(pai)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        selecaoMudouNoClique_ = true;
        if (!selectedItems().isEmpty())
            emit Clique();
    });
    // A click that selected nothing new still loads its row again, as a click on a list does.
    connect(this, &QListWidget::clicked, this, [this] {
        if (!selecaoMudouNoClique_ && !selectedItems().isEmpty())
            emit Clique();
    });
}

void CaixaLista::mousePressEvent(QMouseEvent* evento)
{
    selecaoMudouNoClique_ = false;
    QListWidget::mousePressEvent(evento);
}

void CaixaLista::focusInEvent(QFocusEvent* evento)
{
    QListWidget::focusInEvent(evento);
    // Qt makes the first row current on focus, unselected; the first arrow key would then skip it.
    if (currentItem() && !currentItem()->isSelected())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CaixaLista::keyboardSearch(const QString& texto)
{
    if (texto.isEmpty() || count() == 0) {
        busca_.clear();
        return;
    }
    const bool continua =
        desdeUltimaTecla_.isValid() && desdeUltimaTecla_.elapsed() <= QApplication::keyboardInputInterval();
    desdeUltimaTecla_.start();
    busca_ = continua ? busca_ + texto : texto;
    // The same letter again goes on to the next row that starts with it, as Qt's own search does.
    const bool repetida = busca_.size() > 1 && busca_.count(busca_.front()) == busca_.size();
    const QString procura = repetida ? busca_.left(1) : busca_;
    const bool ficaNaLinha = continua && !repetida; // a longer word may still be the row shown
    const int atual = currentItem() && currentItem()->isSelected() ? currentRow() : -1;
    const int inicio = atual < 0 ? 0 : (ficaNaLinha ? atual : atual + 1);
    for (int passo = 0; passo < count(); ++passo) {
        QListWidgetItem* linha = item((inicio + passo) % count());
        if (linha->text().startsWith(procura, Qt::CaseInsensitive)
            || linha->data(PapelBusca).toString().startsWith(procura, Qt::CaseInsensitive)) {
            setCurrentItem(linha, QItemSelectionModel::ClearAndSelect);
            scrollToItem(linha);
            return;
        }
    }
}

GrupoRadio::GrupoRadio(const QString& titulo, const QStringList& itens, int colunas, QWidget* pai)
    : QGroupBox(titulo, pai), grupo_(new QButtonGroup(this)), colunas_(std::max(1, colunas))
{
    for (int i = 0; i < itens.size(); ++i) {
        auto* item = new QRadioButton(itens[i], this);
        // The blanks of a caption place it; a screen reader should not read them.
        item->setAccessibleName(itens[i].trimmed());
        item->installEventFilter(this);
        grupo_->addButton(item, i);
    }
    connect(grupo_, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        AjustaTab();
        if (marcado)
            emit Clique();
    });
    AjustaTab();
    PosicionaItens();
}

// Tab reaches the group on its chosen item (the first when none is), never on one that is not chosen.
void GrupoRadio::AjustaTab()
{
    QAbstractButton* alvo = grupo_->checkedButton() ? grupo_->checkedButton() : grupo_->button(0);
    for (QAbstractButton* item : grupo_->buttons())
        item->setFocusPolicy(item == alvo ? Qt::StrongFocus : Qt::ClickFocus);
}

int GrupoRadio::ItemIndex() const
{
    return grupo_->checkedId();
}

void GrupoRadio::DefineItemIndex(int indice)
{
    indice = std::min(indice, Quantidade() - 1);
    if (indice < 0) {
        if (QAbstractButton* marcado = grupo_->checkedButton()) {
            grupo_->setExclusive(false);
            marcado->setChecked(false);
            grupo_->setExclusive(true);
        }
        return;
    }
    grupo_->button(indice)->setChecked(true);
}

QRadioButton* GrupoRadio::Item(int indice) const
{
    return qobject_cast<QRadioButton*>(grupo_->button(indice));
}

int GrupoRadio::Quantidade() const
{
    return static_cast<int>(grupo_->buttons().size());
}

void GrupoRadio::resizeEvent(QResizeEvent* evento)
{
    QGroupBox::resizeEvent(evento);
    PosicionaItens();
}

bool GrupoRadio::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* item = qobject_cast<QAbstractButton*>(objeto);
    if (evento->type() != QEvent::KeyPress || !item || grupo_->id(item) < 0)
        return QGroupBox::eventFilter(objeto, evento);
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    int passo = 0;
    switch (tecla->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right: passo = 1; break;
    case Qt::Key_Up:
    case Qt::Key_Left: passo = -1; break;
    default: return QGroupBox::eventFilter(objeto, evento);
    }
    if (tecla->modifiers() & ~Qt::KeypadModifier)
        return QGroupBox::eventFilter(objeto, evento);
    const int proximo = (grupo_->id(item) + passo + Quantidade()) % Quantidade();
    QAbstractButton* destino = grupo_->button(proximo);
    // The choice moves with the focus, as a click would choose it.
    destino->setFocus(passo > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    destino->click();
    return true;
}

int GrupoRadio::PorColuna() const
{
    return (Quantidade() + colunas_ - 1) / colunas_;
}

int GrupoRadio::LarguraColuna(int coluna) const
{
    int largura = (width() - MargensHorizontais) / colunas_;
    for (int i = coluna * PorColuna(); i < std::min(Quantidade(), (coluna + 1) * PorColuna()); ++i)
        largura = std::max(largura, grupo_->button(i)->sizeHint().width());
    return largura;
}

int GrupoRadio::LarguraNecessaria() const
{
    int itens = MargensHorizontais;
    for (int coluna = 0; coluna < colunas_; ++coluna) {
        int maior = 0;
        for (int i = coluna * PorColuna(); i < std::min(Quantidade(), (coluna + 1) * PorColuna()); ++i)
            maior = std::max(maior, grupo_->button(i)->sizeHint().width());
        itens += maior;
    }
    return std::max(itens, minimumSizeHint().width());
}

// Items fill the columns top to bottom, each column as many rows as the first needs. The columns share
// the width evenly, as the form has them, except that a column is never narrower than its widest
// caption: the next one then starts further right.
void GrupoRadio::PosicionaItens()
{
    const int quantidade = Quantidade();
    if (quantidade == 0)
        return;
    const int porColuna = PorColuna();
    const int margemTopo = QFontMetrics(font()).height() + 1;
    const int altura = std::max(1, (height() - margemTopo - 4) / porColuna);
    int x = 8;
    for (int coluna = 0; coluna < colunas_; ++coluna) {
        const int largura = LarguraColuna(coluna);
        for (int i = coluna * porColuna; i < std::min(quantidade, (coluna + 1) * porColuna); ++i)
            grupo_->button(i)->setGeometry(x, margemTopo + (i % porColuna) * altura, largura, altura);
        x += largura;
    }
}

EditorNome::EditorNome(int limite, QWidget* pai) : QLineEdit(pai), limite_(limite)
{
    setMaxLength(limite_);
    // After the user shortens a long text, typing may not grow it past what is left (or the limit).
    connect(this, &QLineEdit::textEdited, this,
            [this] { setMaxLength(std::max(limite_, static_cast<int>(text().size()))); });
}

void EditorNome::DefineTexto(const QString& texto)
{
    setMaxLength(std::max(limite_, static_cast<int>(texto.size())));
    setText(texto);
}

EditorTempo::EditorTempo(QWidget* pai) : QLineEdit(pai)
{
    setInputMask(QStringLiteral("00;_"));
    clear();
}

void EditorTempo::focusInEvent(QFocusEvent* evento)
{
    QLineEdit::focusInEvent(evento);
    switch (evento->reason()) {
    case Qt::MouseFocusReason: selecionaAoSoltar_ = true; break;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason: selectAll(); break;
    default: break; // a window or a box giving the focus back: the cursor stays where the user left it
    }
}

void EditorTempo::mousePressEvent(QMouseEvent* evento)
{
    QLineEdit::mousePressEvent(evento);
    if (selecionaAoSoltar_)
        selectAll();
}

void EditorTempo::mouseReleaseEvent(QMouseEvent* evento)
{
    QLineEdit::mouseReleaseEvent(evento);
    // A drag from the click selects what it went over; a plain click keeps the whole content selected.
    if (selecionaAoSoltar_ && !hasSelectedText())
        selectAll();
    selecionaAoSoltar_ = false;
}

} // namespace kvr
