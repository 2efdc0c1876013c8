#include "app/uMSGProgress.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "app/Ambiente.h"
#include "app/Controles.h"

#include "link/LigacaoPalm.h"
#include "ui/Mensagens.h"
#include "ui/RelatorioErro.h"
#include "ui/Texto.h"

namespace kvr {

// Counts the handlers under way, so that a close made meanwhile (say by a byte handled inside the
// time-out's message box) deletes the dialog only once the outermost handler has returned.
class TfMSGProgress::EmHandler {
public:
    explicit EmHandler(TfMSGProgress& dialogo) : dialogo_(dialogo) { ++dialogo_.handlersAtivos_; }
    ~EmHandler()
    {
        if (--dialogo_.handlersAtivos_ == 0 && dialogo_.liberarAoSair_)
            dialogo_.deleteLater();
    }
    EmHandler(const EmHandler&) = delete;
    EmHandler& operator=(const EmHandler&) = delete;

private:
    TfMSGProgress& dialogo_;
};

TfMSGProgress::TfMSGProgress(link::LigacaoPalm& ligacao, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ligacao_(&ligacao)
{
    setObjectName(QStringLiteral("fMSGProgress"));
    setWindowTitle(QString::fromUtf8("Comunicação"));
    setModal(false);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(274, 130);

    LbMSG = new QLabel(QString::fromUtf8("Aguarde a comunicação com o Palm..."), this);
    LbMSG->setObjectName(QStringLiteral("LbMSG"));
    LbMSG->setGeometry(8, 22, 257, 35);
    LbMSG->setWordWrap(true);
    LbMSG->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(7, 56, 259, 17);
    ProgressBar1->setRange(0, 30);
    ProgressBar1->setValue(30);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QString::fromUtf8("Tempo restante da comunicação"));

    LbRecebidos = new QLabel(this);
    LbRecebidos->setObjectName(QStringLiteral("LbRecebidos"));
    LbRecebidos->setGeometry(7, 56, 259, 17);
    LbRecebidos->hide();

    Button1 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(100, 91, 75, 25);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TfMSGProgress::Button1Click);

    Timer1 = ligacao.Clock().Periodico(200, [this] { Timer1Timer(); });
}

TfMSGProgress::~TfMSGProgress() = default;

void TfMSGProgress::Mostra()
{
    Posiciona();
    show();
    FormShow();
}

void TfMSGProgress::Posiciona()
{
    // The form's place (325, 243) is 104, 35 from the main window's (221, 208): over the main window
    // wherever that stands, and on its screen.
    const QWidget* principal = parentWidget() ? parentWidget()->window() : nullptr;
    if (!principal) {
        move(325, 243);
        return;
    }
    const QPoint lugar = principal->frameGeometry().topLeft() + QPoint(104, 35);
    const QScreen* tela = principal->screen();
    // The frame is unknown before the first showing: count a usual border and title bar.
    move(tela ? LugarNaTela(QRect(lugar, size() + QSize(8, 30)), tela->availableGeometry()) : lugar);
}

void TfMSGProgress::MostraRotulo(const QString& texto)
{
    LbMSG->setText(texto);
    LbMSG->repaint();
}

void TfMSGProgress::MostraOferta()
{
    MostraRotulo(QString::fromUtf8("Aguarde, a transferência de dados para o Palm"));
    ProgressBar1->hide();
}

void TfMSGProgress::MostraRecepcao(const std::string& nome)
{
    MostraRotulo(QStringLiteral("Recebendo ") + ui::DeCp1252(nome));
    ProgressBar1->hide();
    LbRecebidos->hide();
}

void TfMSGProgress::MostraRecebidos(int linhas, std::size_t bytes)
{
    // What arrived so far, below the name: a slow download shows it is moving.
    LbRecebidos->setText((linhas == 1 ? QString::fromUtf8("1 linha recebida")
                                      : QString::fromUtf8("%1 linhas recebidas").arg(linhas))
                         + (bytes == 1 ? QString::fromUtf8(" (1 byte)")
                                       : QString::fromUtf8(" (%1 bytes)").arg(static_cast<qulonglong>(bytes))));
    LbRecebidos->show();
}

void TfMSGProgress::MostraEnvio(const std::string& nome, int maximo)
{
    MostraRotulo(QString::fromUtf8("Dicionário ") + ui::DeCp1252(nome) + QString::fromUtf8(" sendo transferido..."));
    // An upload's lines gone, in words too ("37 de 100"); no longer the time left.
    DefineNomeAcessivel(ProgressBar1, QString::fromUtf8("Feições enviadas ao Palm"));
    ProgressBar1->setFormat(QString::fromUtf8("%v de %m"));
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setMaximum(maximo);
    DefineBarra(0);
}

void TfMSGProgress::DefineBarra(int posicao)
{
    ProgressBar1->setValue(posicao);
    ProgressBar1->repaint();
}

void TfMSGProgress::DefineCancelavel(bool cancelavel)
{
    Button1->setEnabled(cancelavel);
}

void TfMSGProgress::FormShow()
{
    ligacao_->ComunicacaoAberta();
}

void TfMSGProgress::Button1Click()
{
    // An upload, once begun, sends every line.
    if (ligacao_->EnvioEmCurso())
        return;
    EmHandler emHandler(*this);
    cancelado_ = true;
    close();
}

void TfMSGProgress::reject()
{
    if (ligacao_->EnvioEmCurso())
        return;
    cancelado_ = true;
    close();
}

void TfMSGProgress::Timer1Timer()
{
    EmHandler emHandler(*this);
    if (fechado_)
        return;
    ui::Protege(this, [this] {
        if (ProgressBar1->value() > 0 && !ligacao_->Estado().ContagemParada())
            ProgressBar1->setValue(ProgressBar1->value() - 1);
        const link::ResultadoTique resultado = ligacao_->Tique();
        if (resultado == link::ResultadoTique::Continua)
            return;
        Timer1->Para();
        if (resultado == link::ResultadoTique::TempoEsgotado) {
            LbMSG->setText(QString::fromUtf8("Tempo de comunicação excedido!"));
            // The box runs an event loop: bytes may be handled meanwhile, but the communication (and its
            // download) ended with the time-out.
            ui::Mensagens::Tipada(this, QMessageBox::Information,
                                  QString::fromUtf8("Tempo de comunicação excedido!\r\n"
                                                    "Verifique a conexão com o Palm e se o KVR-3 está ativo."));
        }
        close();
    });
}

void TfMSGProgress::closeEvent(QCloseEvent* evento)
{
    evento->accept();
    if (fechado_)
        return;
    FormClose();
    LiberaQuandoLivre();
}

void TfMSGProgress::FormClose()
{
    fechado_ = true;
    Timer1->Para();
    ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(0);
    ligacao_->ComunicacaoFechada(this, cancelado_);
}

void TfMSGProgress::LiberaQuandoLivre()
{
    if (handlersAtivos_ > 0)
        liberarAoSair_ = true;
    else
        deleteLater();
}

} // namespace kvr
