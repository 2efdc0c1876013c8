// The main window's "Editar" menu, the same commands in the feature list's context menu, a row dragged
// to its new place and a file dropped on the window.
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>

#include "app/ArrastoLista.h"
#include "app/Controles.h"
#include "app/SoltaArquivo.h"
#include "app/uCadDicPalm.h"
#include "app/uCadastraDicionario.h"
#include "app/uImportacao.h"
#include "store/ExportacaoDic.h"
#include "ui/EscolhaArquivo.h"
#include "ui/Mensagens.h"
#include "ui/RelatorioErro.h"
#include "ui/Texto.h"

namespace kvr {

namespace {
const char* const FiltroPlanilha = "Planilha CSV (*.csv *.CSV)";
const char* const FiltroDicionario = "Arquivo de dicionário (*.TXT *.txt)";

// A change's text in a menu item: an '&' is shown, not taken for an accelerator.
QString TextoDeMenu(const char* comando, const std::string& mudancaUtf8)
{
    QString texto = QString::fromUtf8(comando);
    if (!mudancaUtf8.empty())
        texto += QStringLiteral(": ") + QString::fromStdString(mudancaUtf8).replace(QLatin1Char('&'), QStringLiteral("&&"));
    return texto;
}
} // namespace

void TfCadDicPalm::CriaMenuEditar()
{
    // No described shortcut (Ctrl+N, Ctrl+E, Ctrl+S, the Alt letters of the menu and the buttons) is
    // taken; the menu's own letter is D, which no button has.
    Editar1 = menuBar()->addMenu(QStringLiteral("E&ditar"));
    Editar1->setObjectName(QStringLiteral("Editar1"));
    auto comando = [this](const char* nome, const char* texto, const QList<QKeySequence>& atalhos,
                          void (TfCadDicPalm::*manipulador)()) {
        auto* acao = new QAction(QString::fromUtf8(texto), this);
        acao->setObjectName(QString::fromLatin1(nome));
        acao->setShortcuts(atalhos);
        addAction(acao); // its shortcut works wherever the focus is in the window
        connect(acao, &QAction::triggered, this, [this, manipulador] { Executa(manipulador); });
        return acao;
    };
    Desfazer1 = comando("Desfazer1", "Desfazer", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, &TfCadDicPalm::Desfazer1Click);
    Refazer1 = comando("Refazer1", "Refazer",
                       {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
                       &TfCadDicPalm::Refazer1Click);
    MoverAcima1 = comando("MoverAcima1", "Mover para cima", {QKeySequence(Qt::CTRL | Qt::Key_Up)},
                          &TfCadDicPalm::MoverAcima1Click);
    MoverAbaixo1 = comando("MoverAbaixo1", "Mover para baixo", {QKeySequence(Qt::CTRL | Qt::Key_Down)},
                           &TfCadDicPalm::MoverAbaixo1Click);
    Duplicar1 = comando("Duplicar1", "Duplicar…", {QKeySequence(Qt::CTRL | Qt::Key_D)}, &TfCadDicPalm::Duplicar1Click);
    Importar1 = comando("Importar1", "Importar…", {QKeySequence(Qt::CTRL | Qt::Key_I)}, &TfCadDicPalm::Importar1Click);
    Exportar1 = comando("Exportar1", "Exportar…", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                        &TfCadDicPalm::Exportar1Click);
    Editar1->addActions({Desfazer1, Refazer1});
    Editar1->addSeparator();
    Editar1->addActions({MoverAcima1, MoverAbaixo1});
    Editar1->addSeparator();
    Editar1->addActions({Duplicar1, Importar1, Exportar1});

    // The list's own menu: the moves first, for the row under the pointer (a right click selects it).
    MenuLista_ = new QMenu(ListBox1);
    MenuLista_->setObjectName(QStringLiteral("MenuLista"));
    MenuLista_->addActions({MoverAcima1, MoverAbaixo1});
    MenuLista_->addSeparator();
    MenuLista_->addActions({Desfazer1, Refazer1});
    MenuLista_->addSeparator();
    MenuLista_->addActions({Duplicar1, Importar1, Exportar1});
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { MenuLista_->exec(ListBox1->viewport()->mapToGlobal(ponto)); });

    auto* arrasto = new ArrastoLista(ListBox1);
    connect(arrasto, &ArrastoLista::Move, this, [this](int registro, int linha) {
        ui::Protege(this, [&] { Aplica(sessao_.MoveFeicao(registro, linha)); });
        MostraSessao();
        MostraAvisos();
    });

    auto* solta = new SoltaArquivo(this);
    for (QLineEdit* editor : {static_cast<QLineEdit*>(Edit1), MskHor, MskMin, MskSeg})
        solta->Vigia(editor);
    // Shown after the drop has ended: the program the file came from is not kept waiting on the preview.
    connect(
        solta, &SoltaArquivo::Solto, this,
        [this](const QString& arquivo) {
            ui::Protege(this, [&] { ImportaArquivo(arquivo); });
            MostraSessao();
            MostraAvisos();
        },
        Qt::QueuedConnection);
}

void TfCadDicPalm::MostraEditar()
{
    if (!Editar1)
        return;
    // Nothing changes a dictionary while an upload sends it.
    const bool livre = !sessao_.EnvioEmCurso();
    const bool carregado = sessao_.EntradaCarregada() >= 0;
    Desfazer1->setText(TextoDeMenu("Desfazer", sessao_.TextoDesfazer()));
    Refazer1->setText(TextoDeMenu("Refazer", sessao_.TextoRefazer()));
    Desfazer1->setEnabled(livre && sessao_.PodeDesfazer());
    Refazer1->setEnabled(livre && sessao_.PodeRefazer());
    MoverAcima1->setEnabled(livre && sessao_.PodeMover(-1));
    MoverAbaixo1->setEnabled(livre && sessao_.PodeMover(+1));
    Duplicar1->setEnabled(livre && carregado);
    Exportar1->setEnabled(livre && carregado);
    Importar1->setEnabled(livre);
}

void TfCadDicPalm::Desfazer1Click()
{
    Aplica(sessao_.Desfaz());
}

void TfCadDicPalm::Refazer1Click()
{
    Aplica(sessao_.Refaz());
}

void TfCadDicPalm::MoverAcima1Click()
{
    Aplica(sessao_.MoveDestaque(-1));
}

void TfCadDicPalm::MoverAbaixo1Click()
{
    Aplica(sessao_.MoveDestaque(+1));
}

void TfCadDicPalm::Duplicar1Click()
{
    if (const sessao::Desfecho recusa = sessao_.PedeDuplicacao(); recusa.Recusa) {
        Aplica(recusa);
        return;
    }
    // The name is asked as "Novo" asks it, for a copy of the dictionary shown now.
    const std::string origem = *sessao_.NomeCarregado();
    if (!fDuplicaDicionario_) {
        fDuplicaDicionario_ = new TfCadastraDicionario(*this);
        fDuplicaDicionario_->setObjectName(QStringLiteral("fDuplicaDicionario"));
    }
    fDuplicaDicionario_->setWindowTitle(QString::fromUtf8("Duplicar %1").arg(ui::DeCp1252(origem)));
    fDuplicaDicionario_->DefineCriacao([this, origem](const std::string& digitado) {
        return sessao_.Duplica(origem, digitado);
    });
    fDuplicaDicionario_->exec();
}

void TfCadDicPalm::Importar1Click()
{
    const QString arquivo = ui::EscolhaArquivo::ParaAbrir(
        this, QString::fromUtf8("Importar"),
        QString::fromUtf8("Dicionários e planilhas (*.TXT *.txt *.CSV *.csv);;%1;;%2")
            .arg(QString::fromUtf8(FiltroDicionario), QString::fromUtf8(FiltroPlanilha)));
    if (!arquivo.isEmpty())
        ImportaArquivo(arquivo);
}

void TfCadDicPalm::ImportaArquivo(const QString& arquivo)
{
    const sessao::PedidoImportacao pedido = sessao_.PedeImportacao(std::filesystem::u8path(arquivo.toStdString()));
    if (pedido.Recusa.Recusa) {
        Aplica(pedido.Recusa);
        return;
    }
    TfImportacao dialogo(
        pedido, [this, &pedido](sessao::DestinoImportacao destino) { return sessao_.Previa(pedido, destino); }, this);
    dialogo.DefineImportacao([this, &dialogo, &pedido](sessao::DestinoImportacao destino, const std::string& nome) {
        bool feita = false;
        ui::Protege(&dialogo, [&] {
            const sessao::Importacao importacao = sessao_.Importa(pedido, destino, nome);
            feita = importacao.Feita;
            if (destino == sessao::DestinoImportacao::Novo)
                dialogo.MostraNome(ui::DeCp1252(importacao.NomeNoEditor));
            Aplica({importacao.Resultado.Recusa, sessao::Campo::Nenhum});
            if (importacao.Resultado.Foco == sessao::Campo::Nome)
                dialogo.EdNome->setFocus();
        });
        MostraSessao();
        return feita;
    });
    dialogo.exec();
}

void TfCadDicPalm::Exportar1Click()
{
    if (const sessao::Desfecho recusa = sessao_.ExigeDicionario(); recusa.Recusa) {
        Aplica(recusa);
        return;
    }
    const QString nome = ui::DeCp1252(*sessao_.NomeCarregado());
    const QString planilha = QString::fromUtf8(FiltroPlanilha), dicionario = QString::fromUtf8(FiltroDicionario);
    QString filtro = planilha;
    const QString arquivo = ui::EscolhaArquivo::ParaSalvar(this, QString::fromUtf8("Exportar %1").arg(nome),
                                                           nome + QStringLiteral(".csv"),
                                                           planilha + QStringLiteral(";;") + dicionario, &filtro);
    if (arquivo.isEmpty())
        return;
    std::filesystem::path caminho = std::filesystem::u8path(arquivo.toStdString());
    std::optional<FormatoExportacao> formato = FormatoDeExportacao(caminho);
    if (!formato) {
        // A name typed without its extension takes the one of the kind chosen; the dialog asked about
        // replacing the name as typed, so a file under the whole name is asked about here.
        formato = filtro == dicionario ? FormatoExportacao::Dicionario : FormatoExportacao::Planilha;
        caminho += formato == FormatoExportacao::Dicionario ? ".TXT" : ".csv";
        std::error_code ec;
        if (std::filesystem::exists(caminho, ec)
            && ui::Mensagens::Pergunta(this, QString::fromUtf8("Confirmação"),
                                       QString::fromUtf8("O arquivo %1 já existe. Deseja substituí-lo?")
                                           .arg(QString::fromStdString(caminho.filename().u8string())),
                                       ui::Resposta::Nao)
                   != ui::Resposta::Sim)
            return;
    }
    Aplica(sessao_.Exporta(caminho, *formato));
}

} // namespace kvr
