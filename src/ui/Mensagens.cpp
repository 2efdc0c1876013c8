#include "ui/Mensagens.h"

#include <QMessageBox>

namespace kvr::ui {

const char* const TituloAplicacao = "KVR - Desktop";

namespace {
struct Roteiro {
    bool ligado = false;
    std::deque<Resposta> respostas;
    std::function<void(const CaixaMostrada&)> aoAbrir;
    std::vector<CaixaMostrada> mostradas;
};
Roteiro& roteiro()
{
    static Roteiro r;
    return r;
}
} // namespace

void Mensagens::Informacao(QWidget* pai, const QString& texto)
{
    Mostra(pai, {TipoCaixa::Informacao, QMessageBox::Information, QString::fromUtf8("Informação"), texto},
           QMessageBox::Ok);
}

Resposta Mensagens::Pergunta(QWidget* pai, const QString& titulo, const QString& texto, Resposta padrao)
{
    const Resposta enter = padrao == Resposta::Nao ? Resposta::Nao : Resposta::Sim;
    return Mostra(pai, {TipoCaixa::Pergunta, QMessageBox::Question, titulo, texto, enter},
                  QMessageBox::Yes | QMessageBox::No);
}

void Mensagens::Simples(QWidget* pai, const QString& texto)
{
    Mostra(pai, {TipoCaixa::Simples, QMessageBox::NoIcon, QString::fromUtf8(TituloAplicacao), texto}, QMessageBox::Ok);
}

void Mensagens::Tipada(QWidget* pai, QMessageBox::Icon icone, const QString& texto)
{
    const QString titulo = icone == QMessageBox::Critical ? QStringLiteral("Error")
                           : icone == QMessageBox::Warning ? QStringLiteral("Warning")
                           : icone == QMessageBox::Question ? QStringLiteral("Confirm")
                                                            : QStringLiteral("Information");
    Mostra(pai, {TipoCaixa::Tipada, icone, titulo, texto}, QMessageBox::Ok);
}

void Mensagens::Erro(QWidget* pai, const QString& texto)
{
    Mostra(pai, {TipoCaixa::Erro, QMessageBox::Critical, QString::fromUtf8(TituloAplicacao), texto}, QMessageBox::Ok);
}

Resposta Mensagens::Mostra(QWidget* pai, const CaixaMostrada& caixa, QMessageBox::StandardButtons botoes)
{
    Roteiro& r = roteiro();
    if (r.ligado) {
        r.mostradas.push_back(caixa);
        if (r.aoAbrir)
            r.aoAbrir(caixa);
        if (caixa.Tipo != TipoCaixa::Pergunta)
            return Resposta::Ok;
        if (r.respostas.empty())
            return Resposta::Nao;
        const Resposta resposta = r.respostas.front();
        r.respostas.pop_front();
        return resposta;
    }
    QMessageBox caixaReal(caixa.Icone, caixa.Titulo, caixa.Texto, botoes, pai);
    caixaReal.setObjectName(QStringLiteral("MensagemKVR"));
    if (caixa.Padrao == Resposta::Sim)
        caixaReal.setDefaultButton(QMessageBox::Yes);
    else if (caixa.Padrao == Resposta::Nao)
        caixaReal.setDefaultButton(QMessageBox::No);
    const int botao = caixaReal.exec();
    return botao == QMessageBox::Yes ? Resposta::Sim : botao == QMessageBox::No ? Resposta::Nao : Resposta::Ok;
}

void Mensagens::ModoRoteiro(bool ligado)
{
    roteiro().ligado = ligado;
}

bool Mensagens::EmRoteiro()
{
    return roteiro().ligado;
}

void Mensagens::ProximaResposta(Resposta resposta)
{
    roteiro().respostas.push_back(resposta);
}

void Mensagens::AoAbrir(std::function<void(const CaixaMostrada&)> acao)
{
    roteiro().aoAbrir = std::move(acao);
}

const std::vector<CaixaMostrada>& Mensagens::Mostradas()
{
    return roteiro().mostradas;
}

void Mensagens::DescartaRespostas()
{
    roteiro().respostas.clear();
}

void Mensagens::LimpaRoteiro()
{
    Roteiro& r = roteiro();
    r.respostas.clear();
    r.aoAbrir = nullptr;
    r.mostradas.clear();
}

} // namespace kvr::ui
