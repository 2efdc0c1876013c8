#include "app/uCopiasGuardadas.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/Texto.h"

namespace kvr {

TfCopiasGuardadas::TfCopiasGuardadas(sessao::Copias copias, QWidget* pai) : QDialog(pai), copias_(std::move(copias))
{
    const QString nome = ui::DeCp1252(copias_.Dicionario);
    setObjectName(QStringLiteral("fCopiasGuardadas"));
    setWindowTitle(QString::fromUtf8("Cópias guardadas de %1").arg(nome));

    auto* titulo = new QLabel(
        QString::fromUtf8("&Cópias de %1 guardadas em Dic/anteriores, da mais nova à mais antiga:").arg(nome), this);
    ListaCopias = new QTreeWidget(this);
    ListaCopias->setObjectName(QStringLiteral("ListaCopias"));
    ListaCopias->setAccessibleName(QString::fromUtf8("Cópias guardadas"));
    ListaCopias->setRootIsDecorated(false);
    ListaCopias->setUniformRowHeights(true);
    ListaCopias->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Hora"), QString::fromUtf8("Feições")});
    titulo->setBuddy(ListaCopias);
    for (const sessao::CopiaMostrada& copia : copias_.Lista) {
        QString feicoes = QString::number(copia.Linhas.size());
        if (!copia.Problema.empty())
            feicoes += QString::fromUtf8(" (incompleta)");
        new QTreeWidgetItem(ListaCopias, {QString::fromStdString(copia.Data), QString::fromStdString(copia.Hora), feicoes});
    }
    for (int coluna = 0; coluna < ListaCopias->columnCount(); ++coluna)
        ListaCopias->resizeColumnToContents(coluna);

    LbNenhuma = new QLabel(QString::fromUtf8("Não há cópias guardadas deste dicionário. Uma cópia é guardada "
                                             "sempre que o Palm substitui o dicionário ou ele é excluído."),
                           this);
    LbNenhuma->setObjectName(QStringLiteral("LbNenhuma"));
    LbNenhuma->setWordWrap(true);
    LbNenhuma->setVisible(copias_.Lista.empty());

    auto* rotuloFeicoes = new QLabel(QString::fromUtf8("&Feições da cópia:"), this);
    FeicoesCopia = new QListWidget(this);
    FeicoesCopia->setObjectName(QStringLiteral("FeicoesCopia"));
    FeicoesCopia->setAccessibleName(QString::fromUtf8("Feições da cópia"));
    QFont fixa(QStringLiteral("Courier New"), 8);
    fixa.setStyleHint(QFont::TypeWriter);
    fixa.setFixedPitch(true);
    FeicoesCopia->setFont(fixa);
    rotuloFeicoes->setBuddy(FeicoesCopia);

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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(ListaCopias, 1);
    layout->addWidget(LbNenhuma);
    layout->addWidget(rotuloFeicoes);
    layout->addWidget(FeicoesCopia, 2);
    layout->addWidget(LbProblema);
    layout->addWidget(botoes);
    resize(420, 420);

    connect(ListaCopias, &QTreeWidget::currentItemChanged, this, &TfCopiasGuardadas::MostraCopia);
    connect(botoes, &QDialogButtonBox::accepted, this, &TfCopiasGuardadas::Restaura);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (!copias_.Lista.empty())
        ListaCopias->setCurrentItem(ListaCopias->topLevelItem(0));
    ListaCopias->setFocus();
}

const sessao::CopiaMostrada* TfCopiasGuardadas::Escolhida() const
{
    const int indice = ListaCopias->indexOfTopLevelItem(ListaCopias->currentItem());
    if (indice < 0 || indice >= static_cast<int>(copias_.Lista.size()))
        return nullptr;
    return &copias_.Lista[static_cast<std::size_t>(indice)];
}

void TfCopiasGuardadas::MostraCopia()
{
    FeicoesCopia->clear();
    const sessao::CopiaMostrada* copia = Escolhida();
    if (!copia) {
        BotaoRestaurar->setEnabled(false);
        LbProblema->hide();
        return;
    }
    for (const std::string& linha : copia->Linhas)
        FeicoesCopia->addItem(ui::DeCp1252(linha));
    // A copy that does not read whole (a damaged download, say) is kept to be looked at, not restored.
    const QString problema = QString::fromStdString(copia->Problema);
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
    if (restauracao_(*copia))
        accept();
}

} // namespace kvr
