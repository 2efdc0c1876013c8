#pragma once
// What the link shows of a communication, and all it may do to the progress dialog: the program's
// TfMSGProgress implements it (and words it); tests, the model walk and the fuzz target use a recorder
// without widgets.
#include <cstddef>
#include <string>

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
    // The handheld opened an exchange (its code 1): the view waits for its dictionary, without a bar.
    virtual void MostraOferta() = 0;
    // Dictionary `nome` (Windows-1252) is being received (its code 4), without a bar.
    virtual void MostraRecepcao(const std::string& nome) = 0;
    // What has arrived so far of the download's content: its line ends and its bytes.
    virtual void MostraRecebidos(int linhas, std::size_t bytes) { (void)linhas, (void)bytes; }
    // Dictionary `nome` (Windows-1252) is being sent, with a bar of `maximo` lines at 0; on screen at once.
    virtual void MostraEnvio(const std::string& nome, int maximo) = 0;
    // The upload's bar at `posicao` of its maximum (lines gone), on screen at once.
    virtual void DefineBarra(int posicao) = 0;
    // Whether Cancelar may end the communication now: not while an upload runs, which once begun sends
    // every line.
    virtual void DefineCancelavel(bool cancelavel) { (void)cancelavel; }
    // Closes the view; its closing ends the communication (LigacaoPalm::ComunicacaoFechada). Closing a
    // closed view does nothing.
    virtual void Fecha() = 0;
};

} // namespace kvr::link
