#pragma once
// One facade for every message box of the program. The real boxes are modal QMessageBox::exec calls,
// whose event loop keeps delivering events (serial bytes included). Tests switch to scripted mode:
// nothing is shown, every box is recorded and answered from a queue. A box that only informs never
// opens over another: it waits until the open one closes.
#include <QMessageBox>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace kvr::ui {

enum class Resposta { Ok, Sim, Nao };

enum class TipoCaixa {
    Informacao, // the system box titled "Informação", information icon, OK
    Pergunta,   // question icon, Yes and No, with its own title
    Simples,    // the plain dialog captioned "KVR - Desktop", no icon, OK
    Tipada,     // the typed boxes captioned "Information" / "Error"
    Erro        // the general error report: error icon, captioned "KVR - Desktop"
};

struct CaixaMostrada {
    TipoCaixa Tipo;
    QMessageBox::Icon Icone;
    QString Titulo;
    QString Texto;
    Resposta Padrao = Resposta::Ok; // the button Enter presses
};

class Mensagens {
public:
    static void Informacao(QWidget* pai, const QString& texto);
    // `padrao` is the button that Enter presses; a question that destroys something passes Nao.
    static Resposta Pergunta(QWidget* pai, const QString& titulo, const QString& texto,
                             Resposta padrao = Resposta::Sim);
    static void Simples(QWidget* pai, const QString& texto);
    static void Tipada(QWidget* pai, QMessageBox::Icon icone, const QString& texto); // title by icon
    static void Erro(QWidget* pai, const QString& texto);

    // --- scripted mode, for tests ---
    static void ModoRoteiro(bool ligado);
    static void ProximaResposta(Resposta resposta); // queued; Ok for plain boxes, No when empty
    static void DescartaRespostas();                 // answers no box asked for
    // Runs while a scripted box "is open", before it is answered (a byte arriving meanwhile, say).
    static void AoAbrir(std::function<void(const CaixaMostrada&)> acao);
    static const std::vector<CaixaMostrada>& Mostradas();
    static void LimpaRoteiro();

private:
    friend class CaixasAdiadas;
    static void MostraAdiadas();
    static Resposta Mostra(QWidget* pai, const CaixaMostrada& caixa, QMessageBox::StandardButtons botoes);
    static Resposta MostraContada(QWidget* pai, const CaixaMostrada& caixa, QMessageBox::StandardButtons botoes);
    static Resposta MostraAgora(QWidget* pai, const CaixaMostrada& caixa, QMessageBox::StandardButtons botoes);
};

// While one lives (an upload, during which the window repaints but takes no command), a box that only
// tells something waits as it would behind an open box; the waiting ones show from the event loop after.
class CaixasAdiadas {
public:
    CaixasAdiadas();
    ~CaixasAdiadas();
    CaixasAdiadas(const CaixasAdiadas&) = delete;
    CaixasAdiadas& operator=(const CaixasAdiadas&) = delete;
};

extern const char* const TituloAplicacao; // "KVR - Desktop"

} // namespace kvr::ui
