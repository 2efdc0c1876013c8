#include "app/Controles.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRadioButton>
#include <algorithm>

namespace kvr {

namespace {
constexpr int MargensHorizontais = 10; // 8 before the first column, 2 after the last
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

GrupoRadio::GrupoRadio(const QString& titulo, const QStringList& itens, int colunas, QWidget* pai)
    : QGroupBox(titulo, pai), grupo_(new QButtonGroup(this)), colunas_(std::max(1, colunas))
{
    for (int i = 0; i < itens.size(); ++i)
        grupo_->addButton(new QRadioButton(itens[i], this), i);
    connect(grupo_, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            emit Clique();
    });
    PosicionaItens();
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

} // namespace kvr
