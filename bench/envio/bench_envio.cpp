// Upload pacing: the real main window sends a dictionary of 100 features over its serial port to a
// simulated handheld, the way a user does it ("Salvar no Palm", Yes): on Linux over a pseudo-terminal,
// on Windows (under wine) over a COM port mapped to the pseudo-terminal of the Linux simulator. Prints
// the upload's wall time against the protocol's minimum, 520 ms + 5 ms per name or line character.
//
// The upload is timed from the inside: it starts when the dialog's label is repainted with
// "Dicionário ... sendo transferido..." (its second step) and ends when the dialog closes (its last).
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/uCadDicPalm.h"
#include "support/Espera.h"
#include "ui/Mensagens.h"
#ifdef _WIN32
#include "support/BancadaCom.h"
#else
#include "support/BancadaPty.h"
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

// Notes when the upload repaints its label and when the progress dialog closes.
class Cronometro : public QObject {
public:
    Relogio::time_point Inicio{}, Fim{};
    bool Iniciou = false, Terminou = false;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Paint && !Iniciou && objeto->objectName() == QLatin1String("LbMSG")) {
            auto* rotulo = qobject_cast<QLabel*>(objeto);
            if (rotulo && rotulo->text().startsWith(QString::fromUtf8("Dicionário "))) {
                Inicio = Relogio::now();
                Iniciou = true;
            }
        } else if (evento->type() == QEvent::Close && Iniciou && !Terminou
                   && objeto->objectName() == QLatin1String("fMSGProgress")) {
            Fim = Relogio::now();
            Terminou = true;
        }
        return false;
    }
};

// 100 features as the window stores them: type, name of up to 12 characters, seconds.
std::vector<std::string> CemFeicoes()
{
    const char* tipos[] = {"PM", "LC", "AC"};
    const char* raizes[] = {"POSTE", "CERCA", "LAGO", "MARCO", "ARVORE", "PONTE", "POCO", "MURO", "TRILHA", "CASA"};
    std::vector<std::string> linhas;
    for (int i = 0; i < 100; ++i) {
        const std::string tipo = tipos[i % 3];
        const std::string nome = std::string(raizes[i % 10]) + "_" + std::to_string(100 + i).substr(1);
        const int segundos = tipo == "PM" ? (i * 37) % 3600 : 0;
        linhas.push_back(tipo + "," + nome + "," + std::to_string(segundos) + ",");
    }
    return linhas;
}

double Mediana(std::vector<double> valores)
{
    std::sort(valores.begin(), valores.end());
    return valores[valores.size() / 2];
}

double Ms(Relogio::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

#ifdef _WIN32
    kvr::teste::BancadaCom bancada;
#else
    kvr::teste::BancadaPty bancada;
    kvr::teste::LadoPalm& palm = bancada.Palm();
#endif
    const fs::path& dic = bancada.Dic();
    const std::string nome = "LEVANTAMENTO";
    const std::vector<std::string> linhas = CemFeicoes();
    std::string arquivo;
    std::size_t caracteres = nome.size();
    for (const std::string& linha : linhas) {
        arquivo += linha + "\r\n";
        caracteres += linha.size();
    }
    std::ofstream(dic / (nome + ".TXT"), std::ios::binary) << arquivo;
    const double minimo = 520.0 + 5.0 * static_cast<double>(caracteres);

#ifdef _WIN32
    kvr::TfCadDicPalm* aberta = bancada.AbreJanela();
#else
    kvr::TfCadDicPalm* aberta = bancada.AbreJanela(true);
#endif
    if (!aberta)
        return 1;
    kvr::TfCadDicPalm& janela = *aberta;
    Cronometro cronometro;
    app.installEventFilter(&cronometro);

    std::printf("upload of a dictionary of 100 features: %zu name and line characters, %zu bytes on disk\n",
                caracteres, arquivo.size());
    std::printf("protocol minimum: %.0f ms (520 ms + 5 ms x %zu)\n", minimo, caracteres);
    std::vector<double> envios, trocas;
    for (int r = 0; r < rodadas; ++r) {
        cronometro.Iniciou = cronometro.Terminou = false;
#ifdef _WIN32
        bancada.EsqueceRecebido(nome);
#endif
        kvr::ui::Mensagens::LimpaRoteiro();
        kvr::ui::Mensagens::ProximaResposta(kvr::ui::Resposta::Sim);
        const Relogio::time_point pedido = Relogio::now();
        janela.findChild<QAction*>("Alterar1")->trigger();
        if (!kvr::teste::EsperaAte([&] { return cronometro.Terminou; }, 60s)) {
            std::fprintf(stderr, "run %d: the upload did not end\n", r + 1);
            return 1;
        }
        // Let the handheld take the last frames before looking at what it stored.
#ifdef _WIN32
        const bool chegou = bancada.Recebido(nome, arquivo, 5s);
#else
        std::size_t recebidos = 0;
        std::string conteudo;
        kvr::teste::EsperaAte(
            [&] {
                palm.ComPalm([&](kvr::sim::PalmSimulado& p) {
                    recebidos = p.Recebidos().size();
                    conteudo = recebidos ? p.Recebidos().back().Conteudo : std::string();
                });
                return recebidos == static_cast<std::size_t>(r + 1);
            },
            5s);
        const bool chegou = conteudo == arquivo;
#endif
        if (!chegou) {
            std::fprintf(stderr, "run %d: the handheld did not receive the file as stored\n", r + 1);
            return 1;
        }
        const double envio = Ms(cronometro.Fim - cronometro.Inicio);
        const double troca = Ms(cronometro.Fim - pedido);
        envios.push_back(envio);
        trocas.push_back(troca);
        std::printf("  run %d: upload %.1f ms (ratio %.4f); whole exchange from \"Salvar no Palm\" %.1f ms\n", r + 1,
                    envio, envio / minimo, troca);
        kvr::teste::Espera(300ms); // the handheld's last answers
    }
    for (const auto& caixa : kvr::ui::Mensagens::Mostradas())
        std::printf("  message shown: %s\n", caixa.Texto.section(QLatin1Char('\r'), 0, 0).toLocal8Bit().constData());
    std::printf("ratio upload/minimum (median of %d): %.4f\n", rodadas, Mediana(envios) / minimo);
    std::printf("ratio whole exchange/minimum (median of %d): %.4f\n", rodadas, Mediana(trocas) / minimo);
    app.removeEventFilter(&cronometro);
    return 0;
}
