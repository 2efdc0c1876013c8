#include "app/uCadastraDicionario.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <algorithm>

#include "app/Controles.h"
#include "app/uCadDicPalm.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/RegrasTexto.h"
#include "ui/Mensagens.h"
#include "ui/RelatorioErro.h"
#include "ui/Texto.h"

namespace kvr {

TfCadastraDicionario::TfCadastraDicionario(TfCadDicPalm& fCadDicPalm)
    : QDialog(&fCadDicPalm), fCadDicPalm_(fCadDicPalm)
{
    setObjectName(QStringLiteral("fCadastraDicionario"));
    setWindowTitle(QString::fromUtf8("Dicionário"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QFont fonte = QApplication::font();
    fonte.setPointSize(8);
    setFont(fonte);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label1 = new QLabel(QStringLiteral("Digite o nome para o arquivo:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 5);
    Label1->adjustSize();
    // The form's sizes, grown where the font needs more room for the label: it shows whole.
    const int larguraPainel = std::max(171, Label1->geometry().right() + 1 + 8);
    Panel1->setGeometry(5, 5, larguraPainel, 48);
    setFixedSize(std::max(182, Panel1->geometry().right() + 1 + 6), 93);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(7, 20, 155, 21);
    Edit1->setMaxLength(8);
    Label1->setBuddy(Edit1);
    Edit1->setAccessibleName(QString::fromUtf8("Nome do dicionário"));

    Button1 = new QPushButton(QStringLiteral("Salvar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(7, 59, 75, 26);
    Button2 = new QPushButton(QStringLiteral("Canelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(100, 60, 75, 25);
    // Neither is drawn as the default button; Enter and Esc reach them through keyPressEvent.
    for (QPushButton* botao : {Button1, Button2}) {
        botao->setAutoDefault(false);
        botao->setDefault(false);
    }
    connect(Button1, &QPushButton::clicked, this, [this] { ui::Protege(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { ui::Protege(this, [this] { Button2Click(); }); });
}

void TfCadastraDicionario::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    ui::Protege(this, [this] { FormShow(); });
}

// Enter saves and Esc is Canelar, as in any dialog; each goes through its button, as a click would.
void TfCadastraDicionario::keyPressEvent(QKeyEvent* evento)
{
    const bool semModificador = !(evento->modifiers() & ~Qt::KeypadModifier);
    if (semModificador && (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)) {
        evento->accept();
        Button1->click();
        return;
    }
    if (semModificador && evento->key() == Qt::Key_Escape) {
        evento->accept();
        Button2->click();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfCadastraDicionario::FormShow()
{
    Edit1->clear();
    Edit1->setFocus();
}

void TfCadastraDicionario::Button2Click()
{
    reject();
}

void TfCadastraDicionario::Recusa(const char* textoUtf8)
{
    const QString margem(11, QLatin1Char(' '));
    ui::Mensagens::Simples(this, margem + QString::fromUtf8(textoUtf8) + margem);
    Edit1->setFocus();
}

void TfCadastraDicionario::Button1Click()
{
    ArmazemDic& armazem = fCadDicPalm_.Armazem();
    GarantePasta(armazem.Pasta);

    const std::string aparado = Apara(ui::ParaCp1252(Edit1->text()));
    Edit1->setText(ui::DeCp1252(aparado));
    if (aparado.empty()) {
        Recusa("Campo nome vazio.");
        return;
    }
    const std::string nome = TiraChrEspecial(TiraChrEspecial(aparado));
    Edit1->setText(ui::DeCp1252(nome));
    // A name the rule empties would make a file called only ".TXT".
    if (nome.empty()) {
        Recusa("Campo nome vazio.");
        return;
    }
    if (LocalizarNoBufferDic(armazem, nome) < NaoEncontrado || ExisteArqDicionario(armazem.Pasta, nome)) {
        Recusa("Dicionário já cadastrado.");
        return;
    }
    // The catalogue holds 31 dictionaries; a 32nd file would never be listed. Count what the folder holds now.
    if (ContaArqDicionarios(armazem.Pasta) >= MaxDic) {
        Recusa("Já existem 31 dicionários cadastrados.");
        return;
    }

    CriaArqDicionario(armazem.Pasta, nome);
    // The file exists now: the dialog closes even when the window's refresh fails (that error is still
    // reported, and the window then shows what it could read).
    const auto fecha = qScopeGuard([this] { accept(); });
    fCadDicPalm_.MostraNovoDicionario(nome);
}

} // namespace kvr
