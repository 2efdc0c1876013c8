#include "app/uCadastraDicionario.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "app/Controles.h"
#include "app/uCadDicPalm.h"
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
    // Neither is the default nor the cancel button: Enter and Esc press neither.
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

void TfCadastraDicionario::keyPressEvent(QKeyEvent* evento)
{
    // Neither button is the dialog's default or cancel button: Enter and Esc press neither.
    if (evento->key() == Qt::Key_Escape) {
        evento->accept();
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

void TfCadastraDicionario::Button1Click()
{
    // The session checks and creates; the dialog shows the name as the rule made it, and any refusal.
    const std::string digitado = ui::ParaCp1252(Edit1->text());
    const sessao::Criacao criacao = criacao_ ? criacao_(digitado) : fCadDicPalm_.Sessao().CriaDicionario(digitado);
    Edit1->setText(ui::DeCp1252(criacao.NomeNoEditor));
    if (criacao.Criado) {
        // The file exists now: the dialog closes even when the window's refresh failed (that error is
        // still reported, and the window then shows what it could read).
        accept();
        fCadDicPalm_.MostraSessao();
        fCadDicPalm_.Aplica(criacao.Resultado);
        return;
    }
    if (criacao.Resultado.Recusa)
        ui::Mensagens::Simples(this, QString::fromStdString(criacao.Resultado.Recusa->Texto));
    Edit1->setFocus();
}

} // namespace kvr
