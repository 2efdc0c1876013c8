#include "app/BarraSituacao.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kvr {

namespace {

constexpr int LarguraMaximaPorta = 460; // within the window's width

// A stable by-id name is long; the short device it leads to says the same.
QString NomeCurto(const QString& dispositivo)
{
    const QString real = QFileInfo(dispositivo).canonicalFilePath();
    return real.startsWith(QStringLiteral("/dev/")) ? real : dispositivo;
}

// Most styles draw no focus mark on a flat button: a keyboard user could not see that Tab reached it.
class BotaoPlano : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* evento) override
    {
        QPushButton::paintEvent(evento);
        if (!hasFocus())
            return;
        QStylePainter pintor(this);
        QStyleOptionFocusRect opcao;
        opcao.initFrom(this);
        opcao.state |= QStyle::State_KeyboardFocusChange;
        opcao.rect = rect().adjusted(1, 1, -1, -1);
        opcao.backgroundColor = palette().color(QPalette::Window);
        pintor.drawPrimitive(QStyle::PE_FrameFocusRect, opcao);
    }
};

} // namespace

QString TextoPorta(const SituacaoPorta& situacao)
{
    if (situacao.Aberta) {
        const QString& descricao = situacao.Detalhes.Descricao;
        return QStringLiteral("Porta: %1").arg(NomeCurto(situacao.Dispositivo))
               + (descricao.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(descricao))
               + (situacao.Automatica ? QString::fromUtf8(", o único adaptador USB") : QString());
    }
    if (situacao.Falha)
        return QStringLiteral("Nenhuma porta aberta (%1: %2)")
            .arg(NomeCurto(situacao.Falha->Dispositivo), serial::TextoCurtoFalha(*situacao.Falha));
    return QStringLiteral("Nenhuma porta aberta");
}

QString DicaPorta(const SituacaoPorta& situacao)
{
    QStringList linhas;
    if (situacao.Aberta) {
        const serial::PortaListada& d = situacao.Detalhes;
        linhas << QString::fromUtf8("Porta serial aberta: %1").arg(situacao.Dispositivo);
        if (!d.NomePorId.isEmpty() && d.NomePorId != situacao.Dispositivo)
            linhas << QString::fromUtf8("Nome estável: %1").arg(d.NomePorId);
        if (!d.Descricao.isEmpty())
            linhas << QString::fromUtf8("Descrição: %1").arg(d.Descricao);
        if (!d.Fabricante.isEmpty())
            linhas << QString::fromUtf8("Fabricante: %1").arg(d.Fabricante);
        if (!d.NumeroSerie.isEmpty())
            linhas << QString::fromUtf8("Nº de série: %1").arg(d.NumeroSerie);
        if (situacao.Automatica)
            linhas << QString::fromUtf8("Nenhuma porta foi escolhida ainda, e este é o único adaptador serial USB "
                                        "ligado: por isso foi aberto.");
    } else if (situacao.Falha) {
        linhas << serial::TextoFalha(*situacao.Falha);
        if (situacao.Automatica)
            linhas << QString::fromUtf8("Nenhuma porta foi escolhida ainda; este é o único adaptador serial USB "
                                        "ligado.");
    } else {
        linhas << QString::fromUtf8("Nenhuma porta serial aberta.");
    }
    linhas << QString::fromUtf8("Clique aqui para escolher a porta.");
    return linhas.join(QLatin1Char('\n'));
}

BarraSituacao::BarraSituacao(QWidget* pai) : QStatusBar(pai)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);

    // Two lines: the port with its description and the transfer's outcome do not fit side by side in
    // the window's width.
    auto* linhas = new QWidget(this);
    auto* layout = new QVBoxLayout(linhas);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    BotaoPorta = new BotaoPlano(linhas);
    BotaoPorta->setObjectName(QStringLiteral("BotaoPorta"));
    BotaoPorta->setFlat(true);
    BotaoPorta->setAutoDefault(false);
    BotaoPorta->setFocusPolicy(Qt::StrongFocus);
    BotaoPorta->setAccessibleName(QStringLiteral("Porta serial"));
    BotaoPorta->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(BotaoPorta, 0, Qt::AlignLeft);
    connect(BotaoPorta, &QPushButton::clicked, this, &BarraSituacao::EscolhaPedida);

    LbSituacao = new QLabel(linhas);
    LbSituacao->setObjectName(QStringLiteral("LbSituacao"));
    LbSituacao->setContentsMargins(6, 0, 0, 2);
    // A long text is cut, never widens the window; its line is there before the first transfer.
    LbSituacao->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    LbSituacao->setMinimumHeight(LbSituacao->fontMetrics().height() + 2);

    // The copies' button shares the outcome's line: the port's words need the whole first one.
    auto* segunda = new QHBoxLayout;
    segunda->setContentsMargins(0, 0, 0, 0);
    segunda->addWidget(LbSituacao, 1);
    layout->addLayout(segunda);

    addWidget(linhas, 1);

    BotaoCopias = new BotaoPlano(QString::fromUtf8("Cópias guardadas"), linhas);
    BotaoCopias->setObjectName(QStringLiteral("BotaoCopias"));
    BotaoCopias->setFlat(true);
    BotaoCopias->setAutoDefault(false);
    BotaoCopias->setFocusPolicy(Qt::StrongFocus);
    BotaoCopias->setToolTip(QString::fromUtf8("As cópias que o programa guardou do dicionário selecionado, "
                                              "para ver ou restaurar uma."));
    BotaoCopias->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    segunda->addWidget(BotaoCopias);
    connect(BotaoCopias, &QPushButton::clicked, this, &BarraSituacao::CopiasPedidas);

    MostraPorta(SituacaoPorta{});
}

void BarraSituacao::MostraPorta(const SituacaoPorta& situacao)
{
    const QString texto = TextoPorta(situacao);
    BotaoPorta->setText(BotaoPorta->fontMetrics().elidedText(texto, Qt::ElideMiddle, LarguraMaximaPorta));
    BotaoPorta->setToolTip(DicaPorta(situacao));
    AjustaBotoes();
}

void BarraSituacao::AjustaBotoes()
{
    // A flat button's size hint can fall short of its words in some fonts; the layout then cuts them.
    for (QPushButton* botao : {BotaoPorta, BotaoCopias}) {
        const int margem = 2 * botao->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, botao);
        botao->setMinimumWidth(botao->fontMetrics().horizontalAdvance(botao->text()) + margem + 2);
    }
}

void BarraSituacao::changeEvent(QEvent* evento)
{
    QStatusBar::changeEvent(evento);
    // The window's 8-point font arrives after the words were measured.
    if (evento->type() == QEvent::FontChange)
        AjustaBotoes();
}

void BarraSituacao::MostraTransferencia(const QString& texto)
{
    LbSituacao->setText(texto);
    LbSituacao->setToolTip(texto);
}

} // namespace kvr
