#include "app/uCopiasGuardadas.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/Texto.h"

namespace kvr {

namespace {
QString Utf8(const std::string& texto)
{
    return QString::fromStdString(texto);
}

QString NomeNaLista(const sessao::DicionarioComCopias& dicionario)
{
    return ui::DeCp1252(dicionario.Nome) + (dicionario.Excluido ? QString::fromUtf8(" (excluído)") : QString());
}
} // namespace

TfCopiasGuardadas::TfCopiasGuardadas(sessao::Copias copias, QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("fCopiasGuardadas"));

    auto* rotuloDicionario = new QLabel(QString::fromUtf8("&Dicionário:"), this);
    ComboDicionarios = new QComboBox(this);
    ComboDicionarios->setObjectName(QStringLiteral("ComboDicionarios"));
    ComboDicionarios->setAccessibleName(QString::fromUtf8("Dicionário"));
    rotuloDicionario->setBuddy(ComboDicionarios);

    auto* titulo = new QLabel(QString::fromUtf8("&Cópias guardadas em Dic/anteriores, da mais nova à mais antiga:"), this);
    ListaCopias = new QTreeWidget(this);
    ListaCopias->setObjectName(QStringLiteral("ListaCopias"));
    ListaCopias->setAccessibleName(QString::fromUtf8("Cópias guardadas"));
    ListaCopias->setRootIsDecorated(false);
    ListaCopias->setUniformRowHeights(true);
    ListaCopias->setHeaderLabels(
        {QStringLiteral("Data"), QStringLiteral("Hora"), QString::fromUtf8("Feições"), QStringLiteral("Motivo")});
    titulo->setBuddy(ListaCopias);

    LbNenhuma = new QLabel(QString::fromUtf8("Não há cópias guardadas deste dicionário. Uma cópia é guardada "
                                             "sempre que o Palm substitui o dicionário ou ele é excluído."),
                           this);
    LbNenhuma->setObjectName(QStringLiteral("LbNenhuma"));
    LbNenhuma->setWordWrap(true);

    auto* rotuloFeicoes = new QLabel(QString::fromUtf8("&Feições da cópia:"), this);
    FeicoesCopia = new QListWidget(this);
    FeicoesCopia->setObjectName(QStringLiteral("FeicoesCopia"));
    FeicoesCopia->setAccessibleName(QString::fromUtf8("Feições da cópia"));
    QFont fixa(QStringLiteral("Courier New"), 8);
    fixa.setStyleHint(QFont::TypeWriter);
    fixa.setFixedPitch(true);
    FeicoesCopia->setFont(fixa);
    rotuloFeicoes->setBuddy(FeicoesCopia);

    auto* rotuloDiferencas = new QLabel(QString::fromUtf8("Diferenças para o dicionário a&tual:"), this);
    LbComparacao = new QLabel(this);
    LbComparacao->setObjectName(QStringLiteral("LbComparacao"));
    LbComparacao->setWordWrap(true);
    DiferencasCopia = new QListWidget(this);
    DiferencasCopia->setObjectName(QStringLiteral("DiferencasCopia"));
    DiferencasCopia->setAccessibleName(QString::fromUtf8("Diferenças para o dicionário atual"));
    DiferencasCopia->setWordWrap(true); // a line is read whole, not cut at the pane's edge
    DiferencasCopia->setResizeMode(QListView::Adjust);
    rotuloDiferencas->setBuddy(DiferencasCopia);

    LbProblema = new QLabel(this);
    LbProblema->setObjectName(QStringLiteral("LbProblema"));
    LbProblema->setWordWrap(true);
    QPalette vermelho = LbProblema->palette();
    vermelho.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
    LbProblema->setPalette(vermelho);
    LbProblema->hide();

    auto* botoes = new QDialogButtonBox(this);
    BotaoRestaurar = botoes->addButton(QStringLiteral("&Restaurar"), QDialogButtonBox::AcceptRole);
    BotaoRestaurar->setObjectName(QStringLiteral("BotaoRestaurar"));
    BotaoRestaurar->setEnabled(false);
    QPushButton* fechar = botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    fechar->setObjectName(QStringLiteral("BotaoFechar"));

    auto* linhaDicionario = new QHBoxLayout;
    linhaDicionario->addWidget(rotuloDicionario);
    linhaDicionario->addWidget(ComboDicionarios, 1);
    auto* colunaFeicoes = new QVBoxLayout;
    colunaFeicoes->addWidget(rotuloFeicoes);
    colunaFeicoes->addWidget(FeicoesCopia, 1);
    auto* colunaDiferencas = new QVBoxLayout;
    colunaDiferencas->addWidget(rotuloDiferencas);
    colunaDiferencas->addWidget(LbComparacao);
    colunaDiferencas->addWidget(DiferencasCopia, 1);
    auto* embaixo = new QHBoxLayout;
    embaixo->addLayout(colunaFeicoes, 1);
    embaixo->addLayout(colunaDiferencas, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(linhaDicionario);
    layout->addWidget(titulo);
    layout->addWidget(ListaCopias, 1);
    layout->addWidget(LbNenhuma);
    layout->addLayout(embaixo, 2);
    layout->addWidget(LbProblema);
    layout->addWidget(botoes);
    resize(680, 480);

    connect(ComboDicionarios, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { MostraLista({}); });
    connect(ListaCopias, &QTreeWidget::currentItemChanged, this, &TfCopiasGuardadas::MostraCopia);
    connect(botoes, &QDialogButtonBox::accepted, this, &TfCopiasGuardadas::Restaura);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    Atualiza(std::move(copias));
    ListaCopias->setFocus();
}

void TfCopiasGuardadas::DefineComparacao(Comparacao comparacao)
{
    comparacao_ = std::move(comparacao);
    MostraCopia();
}

void TfCopiasGuardadas::Atualiza(sessao::Copias copias)
{
    const sessao::DicionarioComCopias* antes = DicionarioEscolhido();
    const std::string nome = antes ? antes->Nome : std::string();
    const sessao::CopiaMostrada* copia = Escolhida();
    const std::filesystem::path caminho = copia ? copia->Caminho : std::filesystem::path();
    copias_ = std::move(copias);
    MostraDicionarios(nome);
    MostraLista(caminho);
}

void TfCopiasGuardadas::MostraDicionarios(const std::string& manter)
{
    const QSignalBlocker semEventos(ComboDicionarios);
    ComboDicionarios->clear();
    int escolhido = copias_.Escolhido;
    for (std::size_t i = 0; i < copias_.Dicionarios.size(); ++i) {
        ComboDicionarios->addItem(NomeNaLista(copias_.Dicionarios[i]));
        if (!manter.empty() && copias_.Dicionarios[i].Nome == manter)
            escolhido = static_cast<int>(i);
    }
    ComboDicionarios->setCurrentIndex(escolhido);
}

void TfCopiasGuardadas::MostraLista(const std::filesystem::path& manter)
{
    const sessao::DicionarioComCopias* dicionario = DicionarioEscolhido();
    setWindowTitle(dicionario ? QString::fromUtf8("Cópias guardadas de %1").arg(ui::DeCp1252(dicionario->Nome))
                              : QString::fromUtf8("Cópias guardadas"));
    const QSignalBlocker semEventos(ListaCopias);
    ListaCopias->clear();
    QTreeWidgetItem* escolhido = nullptr;
    if (dicionario) {
        for (const sessao::CopiaMostrada& copia : dicionario->Lista) {
            QString feicoes = QString::number(copia.Feicoes.size());
            if (!copia.Problema.empty())
                feicoes += QString::fromUtf8(" (incompleta)");
            auto* item = new QTreeWidgetItem(ListaCopias, {Utf8(copia.Data), Utf8(copia.Hora), feicoes, Utf8(copia.Motivo)});
            // A screen reader reads the row whole, whichever of its cells it is on.
            for (int coluna = 0; coluna < ListaCopias->columnCount(); ++coluna)
                item->setData(coluna, Qt::AccessibleTextRole, Utf8(copia.Leitura));
            if (copia.Caminho == manter)
                escolhido = item;
        }
    }
    for (int coluna = 0; coluna < ListaCopias->columnCount(); ++coluna)
        ListaCopias->resizeColumnToContents(coluna);
    LbNenhuma->setVisible(!dicionario || dicionario->Lista.empty());
    if (!escolhido)
        escolhido = ListaCopias->topLevelItem(0);
    ListaCopias->setCurrentItem(escolhido);
    MostraCopia();
}

const sessao::DicionarioComCopias* TfCopiasGuardadas::DicionarioEscolhido() const
{
    const int indice = ComboDicionarios->currentIndex();
    if (indice < 0 || indice >= static_cast<int>(copias_.Dicionarios.size()))
        return nullptr;
    return &copias_.Dicionarios[static_cast<std::size_t>(indice)];
}

const sessao::CopiaMostrada* TfCopiasGuardadas::Escolhida() const
{
    const sessao::DicionarioComCopias* dicionario = DicionarioEscolhido();
    const int indice = ListaCopias->indexOfTopLevelItem(ListaCopias->currentItem());
    if (!dicionario || indice < 0 || indice >= static_cast<int>(dicionario->Lista.size()))
        return nullptr;
    return &dicionario->Lista[static_cast<std::size_t>(indice)];
}

void TfCopiasGuardadas::MostraCopia()
{
    FeicoesCopia->clear();
    DiferencasCopia->clear();
    LbComparacao->clear();
    const sessao::CopiaMostrada* copia = Escolhida();
    if (!copia) {
        BotaoRestaurar->setEnabled(false);
        LbProblema->hide();
        return;
    }
    for (const std::string& linha : copia->Linhas)
        FeicoesCopia->addItem(ui::DeCp1252(linha));
    if (comparacao_) {
        const sessao::Comparacao comparacao = comparacao_(DicionarioEscolhido()->Nome, *copia);
        LbComparacao->setText(Utf8(comparacao.Resumo));
        for (const std::string& linha : comparacao.Linhas)
            DiferencasCopia->addItem(Utf8(linha));
    }
    // A copy that does not read whole (a damaged download, say) is kept to be looked at, not restored.
    const QString problema = Utf8(copia->Problema);
    LbProblema->setText(problema.isEmpty()
                            ? QString()
                            : QString::fromUtf8("Esta cópia não pode ser restaurada: %1.").arg(problema));
    LbProblema->setVisible(!problema.isEmpty());
    BotaoRestaurar->setEnabled(problema.isEmpty());
}

void TfCopiasGuardadas::Restaura()
{
    const sessao::CopiaMostrada* copia = Escolhida();
    if (!copia || !copia->Problema.empty() || !restauracao_)
        return;
    // The callback may refresh this dialog (the restore kept a copy): work on values, not on the list.
    const std::string dicionario = DicionarioEscolhido()->Nome;
    const sessao::CopiaMostrada escolhida = *copia;
    if (restauracao_(dicionario, escolhida))
        accept();
}

} // namespace kvr
