#include "app/BarraSituacao.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Controles.h"

namespace kvr {

namespace {

constexpr int LarguraMinimaPorta = 120; // the port's words are cut to no less than this
constexpr int EspacoEntreBotoes = 24;

// A stable by-id name is long; the short device it leads to says the same.
QString NomeCurto(const QString& dispositivo)
{
    const QString real = QFileInfo(dispositivo).canonicalFilePath();
    return real.startsWith(QStringLiteral("/dev/")) ? real : dispositivo;
}

// A flat button as the platform draws one in a toolbar: plain words at rest, the style's raised panel
// under the mouse and pressed in while pressed (a flat push button shows neither in most styles), and a
// focus mark, which most styles leave off a flat button, so a keyboard user sees where Tab is.
class BotaoPlano : public QPushButton {
public:
    explicit BotaoPlano(const QString& texto, QWidget* pai) : QPushButton(texto, pai)
    {
        setFlat(true);
        setAutoDefault(false);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover); // a repaint as the mouse comes and goes
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // As wide as its words in the font it has now, with a tool button's margins (a push button's size
    // hint can fall short of its words in some fonts, and the layout then cut them).
    static int Largura(const QWidget* botao, const QString& texto)
    {
        const int margem = 2 * botao->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, botao) + 8;
        return botao->fontMetrics().horizontalAdvance(texto) + margem;
    }
    QSize sizeHint() const override { return {Largura(this, text()), QPushButton::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter pintor(this);
        QStyleOptionToolButton opcao;
        opcao.initFrom(this);
        opcao.text = text();
        opcao.font = font();
        opcao.toolButtonStyle = Qt::ToolButtonTextOnly;
        opcao.subControls = QStyle::SC_ToolButton;
        opcao.state |= QStyle::State_AutoRaise;
        if (isDown())
            opcao.state |= QStyle::State_Sunken;
        else if (isEnabled() && underMouse())
            opcao.state |= QStyle::State_Raised;
        if (isDown() || (isEnabled() && underMouse()))
            opcao.activeSubControls = QStyle::SC_ToolButton;
        opcao.state &= ~QStyle::State_HasFocus; // the mark below, whatever the style does
        pintor.drawComplexControl(QStyle::CC_ToolButton, opcao);
        if (!hasFocus())
            return;
        QStyleOptionFocusRect foco;
        foco.initFrom(this);
        foco.state |= QStyle::State_KeyboardFocusChange;
        foco.rect = rect().adjusted(1, 1, -1, -1);
        foco.backgroundColor = palette().color(QPalette::Window);
        pintor.drawPrimitive(QStyle::PE_FrameFocusRect, foco);
    }
};

// The port with its description: "/dev/ttyUSB0 (FT232R USB UART)"; Windows' friendly name alone when it
// names the port itself ("USB Serial Port (COM3)").
QString PortaDescrita(const SituacaoPorta& situacao)
{
    const QString nome = NomeCurto(situacao.Dispositivo);
    const QString& descricao = situacao.Detalhes.Descricao;
    if (descricao.isEmpty())
        return nome;
    if (descricao.endsWith(QStringLiteral("(%1)").arg(nome), Qt::CaseInsensitive))
        return descricao;
    return QStringLiteral("%1 (%2)").arg(nome, descricao);
}

} // namespace

QString TextoPorta(const SituacaoPorta& situacao)
{
    if (situacao.Aberta) {
        return QStringLiteral("Porta: %1").arg(PortaDescrita(situacao))
               + (situacao.Automatica ? QString::fromUtf8(", o único adaptador USB") : QString());
    }
    if (situacao.Falha)
        return QStringLiteral("Nenhuma porta aberta (%1: %2)")
            .arg(NomeCurto(situacao.Falha->Dispositivo), serial::TextoCurtoFalha(*situacao.Falha));
    return QStringLiteral("Nenhuma porta aberta");
}

QString NomeAcessivelPorta(const SituacaoPorta& situacao)
{
    if (situacao.Aberta)
        return QStringLiteral("Porta serial %1 aberta").arg(PortaDescrita(situacao));
    if (situacao.Falha)
        return QString::fromUtf8("Porta serial: nenhuma aberta; %1 não abriu: %2")
            .arg(NomeCurto(situacao.Falha->Dispositivo), serial::TextoCurtoFalha(*situacao.Falha));
    return QStringLiteral("Porta serial: nenhuma aberta");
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

    // Two lines: the port and the copies' button, then the transfer's outcome, which needs the whole
    // width ("... restaurado da cópia de 14/12/2026 21:00:34 (21:05:10)").
    auto* linhas = new QWidget(this);
    auto* layout = new QVBoxLayout(linhas);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* primeira = new QHBoxLayout;
    primeira->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(primeira);

    BotaoPorta = new BotaoPlano(QString(), linhas);
    BotaoPorta->setObjectName(QStringLiteral("BotaoPorta"));
    primeira->addWidget(BotaoPorta, 0, Qt::AlignLeft);
    primeira->addStretch(1);
    connect(BotaoPorta, &QPushButton::clicked, this, &BarraSituacao::EscolhaPedida);

    BotaoCopias = new BotaoPlano(QString::fromUtf8("Cópias guardadas"), linhas);
    BotaoCopias->setObjectName(QStringLiteral("BotaoCopias"));
    BotaoCopias->setToolTip(QString::fromUtf8("As cópias que o programa guardou do dicionário selecionado, "
                                              "para ver ou restaurar uma."));
    primeira->addWidget(BotaoCopias);
    connect(BotaoCopias, &QPushButton::clicked, this, &BarraSituacao::CopiasPedidas);

    LbSituacao = new QLabel(linhas);
    LbSituacao->setObjectName(QStringLiteral("LbSituacao"));
    LbSituacao->setContentsMargins(6, 0, 0, 2);
    // A long text is cut, never widens the window; its line is there before the first transfer.
    LbSituacao->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    AjustaAlturaSituacao();
    layout->addWidget(LbSituacao);

    addWidget(linhas, 1);
    MostraPorta(SituacaoPorta{});
}

void BarraSituacao::MostraPorta(const SituacaoPorta& situacao)
{
    textoPorta_ = TextoPorta(situacao);
    BotaoPorta->setToolTip(DicaPorta(situacao));
    DefineNomeAcessivel(BotaoPorta, NomeAcessivelPorta(situacao));
    AjustaBotoes();
}

void BarraSituacao::AjustaBotoes()
{
    // The port's words are cut in the middle where the copies' button leaves too little room.
    const int livre = std::max(LarguraMinimaPorta, width() - BotaoCopias->sizeHint().width() - EspacoEntreBotoes);
    QString texto = textoPorta_;
    if (BotaoPlano::Largura(BotaoPorta, texto) > livre)
        texto = BotaoPorta->fontMetrics().elidedText(texto, Qt::ElideMiddle,
                                                     livre - BotaoPlano::Largura(BotaoPorta, QString()));
    BotaoPorta->setText(texto);
}

void BarraSituacao::changeEvent(QEvent* evento)
{
    QStatusBar::changeEvent(evento);
    // The window's 8-point font arrives after the words were measured.
    if (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange) {
        AjustaAlturaSituacao();
        AjustaBotoes();
    }
}

void BarraSituacao::AjustaAlturaSituacao()
{
    // The main window gives the bar its least height: the outcome's line must need its whole text's
    // height in the font it has now (on Windows the window's font arrives later, and is taller).
    LbSituacao->setMinimumHeight(0);
    LbSituacao->setMinimumHeight(std::max(fontMetrics().height() + 2, LbSituacao->sizeHint().height()));
}

void BarraSituacao::resizeEvent(QResizeEvent* evento)
{
    QStatusBar::resizeEvent(evento);
    AjustaBotoes();
}

void BarraSituacao::MostraTransferencia(const QString& texto)
{
    LbSituacao->setText(texto);
    LbSituacao->setToolTip(texto);
    AjustaAlturaSituacao();
}

} // namespace kvr
