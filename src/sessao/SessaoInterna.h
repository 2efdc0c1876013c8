#pragma once
// Shared by the session's source files; not for its callers.
#include "sessao/SessaoDic.h"
#include "store/Cp1252.h"
#include "store/Erros.h"

namespace kvr::sessao {

// Batches the change notices of one act: the views are refreshed once, when its outermost call ends,
// whether it ends normally or by an error.
class SessaoDic::Notifica {
public:
    explicit Notifica(SessaoDic& sessao) : sessao_(sessao) { ++sessao_.notificacoesAdiadas_; }
    ~Notifica()
    {
        if (--sessao_.notificacoesAdiadas_ == 0 && sessao_.mudou_) {
            sessao_.mudou_ = false;
            if (sessao_.aoMudar_)
                sessao_.aoMudar_();
        }
    }
    Notifica(const Notifica&) = delete;
    Notifica& operator=(const Notifica&) = delete;

private:
    SessaoDic& sessao_;
};

// The general error report's text: the error's, ended by a full stop.
inline std::string TextoDoErro(const ErroStore& erro)
{
    std::string texto = Cp1252ParaUtf8(erro.what());
    if (!texto.empty() && static_cast<unsigned char>(texto.back()) > '.')
        texto += '.';
    return texto;
}

} // namespace kvr::sessao
