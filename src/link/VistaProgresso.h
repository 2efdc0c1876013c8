#pragma once
// What the link shows of a communication, and all it may do to the progress dialog: the program's
// TfMSGProgress implements it; tests, the model walk and the fuzz target use a recorder without widgets.
#include <QString>

class QObject;

namespace kvr::link {

class VistaProgresso {
public:
    virtual ~VistaProgresso() = default;

    // The object whose destruction ends the view (the dialog frees itself once closed).
    virtual QObject* Objeto() = 0;
    // Shows the view; its showing opens the communication (LigacaoPalm::ComunicacaoAberta), which
    // sends command 0 and may throw.
    virtual void Mostra() = 0;
    // The line of text, on screen at once (a repaint, not event processing).
    virtual void MostraTexto(const QString& texto) = 0;
    virtual void EscondeBarra() = 0;
    // The bar at `posicao` of `maximo` (an upload's lines gone), on screen at once.
    virtual void DefineBarra(int posicao, int maximo) = 0;
    // Whether Cancelar may end the communication now: not while an upload runs, which once begun sends
    // every line.
    virtual void DefineCancelavel(bool cancelavel) { (void)cancelavel; }
    // Closes the view; its closing ends the communication (LigacaoPalm::ComunicacaoFechada). Closing a
    // closed view does nothing.
    virtual void Fecha() = 0;
};

} // namespace kvr::link
