#pragma once
// The progress dialog of a communication with the handheld. A communication is the life of one such
// dialog: showing it opens the communication, closing it (Cancelar, the idle time-out, the end of an
// upload, the handheld's code 255, a lost line) returns every link flag to its initial value. The link
// reaches it only through VistaProgresso.
#include <QDialog>
#include <memory>

#include "link/LigacaoPalm.h"
#include "link/Relogio.h"
#include "link/VistaProgresso.h"

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kvr {

class TfMSGProgress : public QDialog, public link::VistaProgresso {
    Q_OBJECT
public:
    explicit TfMSGProgress(link::LigacaoPalm& ligacao, QWidget* pai = nullptr);
    ~TfMSGProgress() override;

    std::unique_ptr<link::Tique> Timer1; // 200 ms, from the link's clock

    // --- VistaProgresso ---
    QObject* Objeto() override { return this; }
    void Mostra() override; // show(), then FormShow
    void MostraOferta() override;
    void MostraRecepcao(const std::string& nome) override;
    void MostraRecebidos(int linhas, std::size_t bytes) override;
    void MostraEnvio(const std::string& nome, int maximo) override;
    void DefineBarra(int posicao) override;
    void DefineCancelavel(bool cancelavel) override;
    void Fecha() override { close(); }

    // Opens the communication: command 0 goes out (may throw).
    void FormShow();
    bool Fechado() const { return fechado_; }

public slots:
    void Button1Click();
    // One 200 ms tick: countdown, command 1 once for a requested upload, idle count and time-out (the
    // link has ended the communication by then; the box only tells it).
    void Timer1Timer();
    void reject() override; // Esc closes like Cancelar, through FormClose

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    class EmHandler;
    void FormClose();
    void LiberaQuandoLivre();
    void MostraRotulo(const QString& texto);
    void Posiciona(); // over the main window

    QLabel* LbMSG;
    QProgressBar* ProgressBar1;
    QLabel* LbRecebidos; // a download's progress, where its hidden bar would be
    QPushButton* Button1;
    link::LigacaoPalm* ligacao_;
    bool fechado_ = false;
    bool cancelado_ = false;
    int handlersAtivos_ = 0;
    bool liberarAoSair_ = false;
};

} // namespace kvr
