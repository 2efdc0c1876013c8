#include "ui/Mensagens.h"

#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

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

// Boxes showing now, and boxes that wait for them to close.
struct Adiada {
    QPointer<QWidget> pai;
    CaixaMostrada caixa;
    QMessageBox::StandardButtons botoes;
};
int abertas = 0;
std::deque<Adiada>& Adiadas()
{
    static std::deque<Adiada> adiadas;
    return adiadas;
}
} // namespace

Resposta Mensagens::MostraContada(QWidget* pai, const CaixaMostrada& caixa, QMessageBox::StandardButtons botoes)
{
    // Counted as open until it closes, however it closes.
    ++abertas;
    const auto fechada = qScopeGuard([] { --abertas; });
    return MostraAgora(pai, caixa, botoes);
}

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
    // A box that only tells something, asked for while another is open (a byte handled inside that box's
    // event loop, a timer tick), waits until that one closes: boxes never stack. Questions come only from
    // the user's commands, which no open box lets through.
    if (abertas > 0 && caixa.Tipo != TipoCaixa::Pergunta) {
        Adiadas().push_back({pai, caixa, botoes});
        return Resposta::Ok;
    }
    const Resposta resposta = MostraContada(pai, caixa, botoes);
    MostraAdiadas();
    return resposta;
}

void Mensagens::MostraAdiadas()
{
    while (abertas == 0 && !Adiadas().empty()) {
        const Adiada proxima = Adiadas().front();
        Adiadas().pop_front();
        MostraContada(proxima.pai, proxima.caixa, proxima.botoes);
    }
}

CaixasAdiadas::CaixasAdiadas()
{
    ++abertas;
}

CaixasAdiadas::~CaixasAdiadas()
{
    --abertas;
    // Not from here (the end of an upload, inside a receive event): from the event loop.
    if (abertas == 0 && !Adiadas().empty())
        QTimer::singleShot(0, [] { Mensagens::MostraAdiadas(); });
}

Resposta Mensagens::MostraAgora(QWidget* pai, const CaixaMostrada& caixa, QMessageBox::StandardButtons botoes)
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
    Adiadas().clear();
    Roteiro& r = roteiro();
    r.respostas.clear();
    r.aoAbrir = nullptr;
    r.mostradas.clear();
}

} // namespace kvr::ui
