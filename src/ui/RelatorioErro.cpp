#include "ui/RelatorioErro.h"

#include "store/Erros.h"
#include "ui/Mensagens.h"
#include "ui/Texto.h"

namespace kvr::ui {

QString TextoDoErro(const std::exception& erro)
{
    // Store errors carry Windows-1252 texts; others (Qt, the standard library) UTF-8.
    QString texto = dynamic_cast<const ErroStore*>(&erro) ? DeCp1252(erro.what()) : QString::fromUtf8(erro.what());
    // As the toolkit does: a full stop unless the text already ends in one or in a lower character.
    if (!texto.isEmpty() && texto.back() > QChar('.'))
        texto += '.';
    return texto;
}

void MostraErro(QWidget* pai, const std::exception& erro)
{
    try {
        Mensagens::Erro(pai, TextoDoErro(erro));
    } catch (...) {
        // Showing the report must never throw into the event loop.
    }
}

} // namespace kvr::ui
