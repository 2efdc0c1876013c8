#include "app/uEscolhaPorta.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kvr {

namespace {

// Two names for one device (a by-id link and /dev/ttyUSB0) are the same choice.
bool MesmoDispositivo(const serial::PortaListada& porta, const QString& nome)
{
    if (nome.isEmpty())
        return false;
    if (nome == porta.Dispositivo || nome == porta.NomePorId)
        return true;
    const QString real = QFileInfo(nome).canonicalFilePath();
    return !real.isEmpty() && real == QFileInfo(porta.Dispositivo).canonicalFilePath();
}

} // namespace

TfEscolhaPorta::TfEscolhaPorta(serial::FontePortas& portas, const QString& atual, QWidget* pai)
    : QDialog(pai), portas_(portas)
{
    setObjectName(QStringLiteral("fEscolhaPorta"));
    setWindowTitle(QStringLiteral("Porta serial"));

    auto* titulo = new QLabel(QString::fromUtf8("Escolha a porta onde está o cabo do Palm:"), this);

    ListaPortas = new QTreeWidget(this);
    ListaPortas->setObjectName(QStringLiteral("ListaPortas"));
    ListaPortas->setRootIsDecorated(false);
    ListaPortas->setUniformRowHeights(true);
    // Only what the platform has: Windows gives no stable name.
    QStringList colunas{QStringLiteral("Dispositivo"), QString::fromUtf8("Descrição"), QStringLiteral("Fabricante"),
                        QString::fromUtf8("Nº de série")};
    if (portas_.TemNomesEstaveis())
        colunas << QString::fromUtf8("Nome estável (USB)");
    ListaPortas->setHeaderLabels(colunas);
    ListaPortas->setAccessibleName(QStringLiteral("Portas seriais"));
    titulo->setBuddy(ListaPortas);

    LbNenhuma = new QLabel(QString::fromUtf8("Nenhuma porta serial encontrada. Ligue o adaptador e clique em "
                                             "Atualizar, ou digite o dispositivo."),
                           this);
    LbNenhuma->setObjectName(QStringLiteral("LbNenhuma"));
    LbNenhuma->setWordWrap(true);

    LbFalha = new QLabel(this);
    LbFalha->setObjectName(QStringLiteral("LbFalha"));
    LbFalha->setWordWrap(true);
    LbFalha->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette vermelho = LbFalha->palette();
    vermelho.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
    LbFalha->setPalette(vermelho);
    LbFalha->hide();

    auto* rotulo = new QLabel(QStringLiteral("&Dispositivo:"), this);
    EditDispositivo = new QLineEdit(atual, this);
    EditDispositivo->setObjectName(QStringLiteral("EditDispositivo"));
    rotulo->setBuddy(EditDispositivo);

    Botoes = new QDialogButtonBox(this);
    BotaoAtualizar = Botoes->addButton(QStringLiteral("A&tualizar"), QDialogButtonBox::ResetRole);
    BotaoAtualizar->setObjectName(QStringLiteral("BotaoAtualizar"));
    QPushButton* abrir = Botoes->addButton(QStringLiteral("&Abrir"), QDialogButtonBox::AcceptRole);
    abrir->setObjectName(QStringLiteral("BotaoAbrir"));
    abrir->setDefault(true);
    QPushButton* cancelar = Botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("BotaoCancelar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(ListaPortas, 1);
    layout->addWidget(LbNenhuma);
    auto* linha = new QHBoxLayout;
    linha->addWidget(rotulo);
    linha->addWidget(EditDispositivo, 1);
    layout->addLayout(linha);
    layout->addWidget(LbFalha);
    layout->addWidget(Botoes);
    resize(720, 300);

    // A row the user selects (a click, the arrows), not the one the list makes current when it gets the
    // focus: the field keeps the port in use until the user picks another.
    connect(ListaPortas, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selecionados = ListaPortas->selectedItems();
        const int indice = selecionados.isEmpty() ? -1 : ListaPortas->indexOfTopLevelItem(selecionados.front());
        if (indice >= 0 && indice < static_cast<int>(listadas_.size()))
            EditDispositivo->setText(listadas_[static_cast<std::size_t>(indice)].Escolha());
    });
    connect(ListaPortas, &QTreeWidget::itemActivated, this, &TfEscolhaPorta::Abre);
    connect(EditDispositivo, &QLineEdit::textChanged, this,
            [abrir](const QString& texto) { abrir->setEnabled(!texto.trimmed().isEmpty()); });
    connect(EditDispositivo, &QLineEdit::textEdited, LbFalha, &QLabel::hide);
    abrir->setEnabled(!atual.trimmed().isEmpty());
    connect(BotaoAtualizar, &QPushButton::clicked, this, &TfEscolhaPorta::Atualiza);
    connect(Botoes, &QDialogButtonBox::accepted, this, &TfEscolhaPorta::Abre);
    connect(Botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    Atualiza();
    ListaPortas->setFocus();
}

void TfEscolhaPorta::Atualiza()
{
    const QString digitado = EditDispositivo->text().trimmed();
    listadas_ = portas_.Portas();
    const QSignalBlocker semEscolha(ListaPortas);
    ListaPortas->clear();
    QTreeWidgetItem* atual = nullptr;
    for (const serial::PortaListada& porta : listadas_) {
        QStringList textos{porta.Dispositivo, porta.Descricao, porta.Fabricante, porta.NumeroSerie};
        if (portas_.TemNomesEstaveis())
            textos << porta.NomePorId;
        auto* item = new QTreeWidgetItem(ListaPortas, textos);
        if (portas_.TemNomesEstaveis())
            item->setToolTip(4, porta.NomePorId);
        if (!atual && MesmoDispositivo(porta, digitado))
            atual = item;
    }
    for (int coluna = 0; coluna < ListaPortas->columnCount(); ++coluna)
        ListaPortas->resizeColumnToContents(coluna);
    if (atual)
        ListaPortas->setCurrentItem(atual);
    else
        ListaPortas->setCurrentItem(nullptr);
    LbNenhuma->setVisible(listadas_.empty());
}

void TfEscolhaPorta::Abre()
{
    const QString motivo = tentativa_ ? tentativa_(Escolhido()) : QString();
    if (motivo.isEmpty()) {
        accept();
        return;
    }
    LbFalha->setText(motivo);
    LbFalha->show();
    LbFalha->setAccessibleDescription(motivo);
    EditDispositivo->setFocus();
    EditDispositivo->selectAll();
}

QString TfEscolhaPorta::Escolhido() const
{
    return EditDispositivo->text().trimmed();
}

} // namespace kvr
