#include "app/uImportacao.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "store/Catalogo.h"
#include "ui/Texto.h"

namespace kvr {

namespace {
QTreeWidget* CriaLista(QWidget* pai, const char* nome, const QString& acessivel, const QStringList& colunas)
{
    auto* lista = new QTreeWidget(pai);
    lista->setObjectName(QString::fromLatin1(nome));
    lista->setAccessibleName(acessivel);
    lista->setRootIsDecorated(false);
    lista->setUniformRowHeights(true);
    lista->setHeaderLabels(colunas);
    return lista;
}
} // namespace

TfImportacao::TfImportacao(const sessao::PedidoImportacao& pedido, Previsao previsao, QWidget* pai)
    : QDialog(pai), previsao_(std::move(previsao))
{
    const QString arquivo = QString::fromStdString(pedido.Arquivo.u8string());
    setObjectName(QStringLiteral("fImportacao"));
    setWindowTitle(QString::fromUtf8("Importar %1").arg(QFileInfo(arquivo).fileName()));

    LbArquivo = new QLabel(QString::fromUtf8("%1\n(%2, %3)")
                               .arg(QDir::toNativeSeparators(arquivo),
                                    pedido.Leitura.Formato == FormatoImportacao::Planilha
                                        ? QString::fromUtf8("planilha CSV")
                                        : QString::fromUtf8("arquivo de dicionário"),
                                    QString::fromStdString(pedido.Leitura.Codificacao)),
                           this);
    LbArquivo->setObjectName(QStringLiteral("LbArquivo"));
    LbArquivo->setWordWrap(true);

    auto* destino = new QGroupBox(QString::fromUtf8("As feições vão para"), this);
    RbCarregado = new QRadioButton(
        pedido.Dicionario ? QString::fromUtf8("o &dicionário %1").arg(ui::DeCp1252(*pedido.Dicionario))
                          : QString::fromUtf8("o dicionário mostrado (nenhum pode receber feições agora)"),
        destino);
    RbCarregado->setObjectName(QStringLiteral("RbCarregado"));
    RbCarregado->setEnabled(pedido.Dicionario.has_value());
    RbNovo = new QRadioButton(QString::fromUtf8("um dicionário &novo, chamado:"), destino);
    RbNovo->setObjectName(QStringLiteral("RbNovo"));
    EdNome = new QLineEdit(ui::DeCp1252(pedido.NomeNovo), destino);
    EdNome->setObjectName(QStringLiteral("EdNome"));
    EdNome->setAccessibleName(QString::fromUtf8("Nome do dicionário novo"));
    EdNome->setMaxLength(8); // as the name dialog's
    auto* novo = new QHBoxLayout;
    novo->addWidget(RbNovo);
    novo->addWidget(EdNome, 1);
    auto* layoutDestino = new QVBoxLayout(destino);
    layoutDestino->addWidget(RbCarregado);
    layoutDestino->addLayout(novo);
    (pedido.Dicionario ? RbCarregado : RbNovo)->setChecked(true);

    LbIncluidas = new QLabel(this);
    LbIncluidas->setObjectName(QStringLiteral("LbIncluidas"));
    ListaIncluidas = CriaLista(this, "ListaIncluidas", QString::fromUtf8("Feições a incluir"),
                               {QStringLiteral("Linha"), QString::fromUtf8("Feição"), QString::fromUtf8("Observação")});
    QFont fixa(QStringLiteral("Courier New"), 8);
    fixa.setStyleHint(QFont::TypeWriter);
    fixa.setFixedPitch(true);
    ListaIncluidas->setFont(fixa);
    LbIncluidas->setBuddy(ListaIncluidas);
    LbRecusadas = new QLabel(this);
    LbRecusadas->setObjectName(QStringLiteral("LbRecusadas"));
    ListaRecusadas = CriaLista(this, "ListaRecusadas", QString::fromUtf8("Linhas que não serão usadas"),
                               {QStringLiteral("Linha"), QStringLiteral("Motivo"), QString::fromUtf8("Conteúdo")});
    LbRecusadas->setBuddy(ListaRecusadas);

    auto* botoes = new QDialogButtonBox(this);
    BotaoImportar = botoes->addButton(QStringLiteral("&Importar"), QDialogButtonBox::AcceptRole);
    BotaoImportar->setObjectName(QStringLiteral("BotaoImportar"));
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("BotaoCancelar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LbArquivo);
    layout->addWidget(destino);
    layout->addWidget(LbIncluidas);
    layout->addWidget(ListaIncluidas, 1);
    layout->addWidget(LbRecusadas);
    layout->addWidget(ListaRecusadas, 1);
    layout->addWidget(botoes);
    resize(600, 540);

    connect(RbCarregado, &QRadioButton::toggled, this, [this] { Mostra(); });
    connect(EdNome, &QLineEdit::textEdited, this, [this] { RbNovo->setChecked(true); });
    connect(botoes, &QDialogButtonBox::accepted, this, &TfImportacao::Importa);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Mostra();
    ListaIncluidas->setFocus();
}

sessao::DestinoImportacao TfImportacao::Destino() const
{
    return RbCarregado->isChecked() ? sessao::DestinoImportacao::Carregado : sessao::DestinoImportacao::Novo;
}

void TfImportacao::MostraNome(const QString& nome)
{
    EdNome->setText(nome);
}

void TfImportacao::Mostra()
{
    EdNome->setEnabled(Destino() == sessao::DestinoImportacao::Novo);
    const sessao::PreviaImportacao previa = previsao_(Destino());
    ListaIncluidas->clear();
    for (const FeicaoLida& lida : previa.Incluidas) {
        const QString observacao = lida.NomeLido.empty()
                                       ? QString()
                                       : QString::fromUtf8("no arquivo: \"%1\"").arg(QString::fromStdString(lida.NomeLido));
        new QTreeWidgetItem(ListaIncluidas,
                            {QString::number(lida.Linha), ui::DeCp1252(TextoLinhaFeicao(lida.Feicao)), observacao});
    }
    ListaRecusadas->clear();
    for (const LinhaRecusada& recusada : previa.Recusadas)
        new QTreeWidgetItem(ListaRecusadas, {QString::number(recusada.Linha), QString::fromStdString(recusada.Motivo),
                                             QString::fromStdString(recusada.Texto)});
    for (QTreeWidget* lista : {ListaIncluidas, ListaRecusadas})
        for (int coluna = 0; coluna < lista->columnCount(); ++coluna)
            lista->resizeColumnToContents(coluna);
    LbIncluidas->setText(previa.Incluidas.empty()
                             ? QString::fromUtf8("Nenhuma feição a incluir.")
                             : QString::fromUtf8("&Feições a incluir: %1").arg(previa.Incluidas.size()));
    LbRecusadas->setText(previa.Recusadas.empty()
                             ? QString::fromUtf8("Todas as linhas do arquivo podem ser usadas.")
                             : QString::fromUtf8("&Linhas que não serão usadas: %1").arg(previa.Recusadas.size()));
    ListaRecusadas->setVisible(!previa.Recusadas.empty());
    BotaoImportar->setEnabled(!previa.Incluidas.empty());
}

void TfImportacao::Importa()
{
    if (!importacao_ || !BotaoImportar->isEnabled())
        return;
    if (importacao_(Destino(), ui::ParaCp1252(EdNome->text())))
        accept();
}

} // namespace kvr
