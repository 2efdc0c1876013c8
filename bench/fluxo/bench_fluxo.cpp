// A handheld that, after its code 1, streams far more than any dictionary at the pseudo-terminal's
// full speed: a download of at least 50 MB (frames 3, 4 and 5, then content without end), then its
// frames 6 and 255 and a new offer (code 1). The real main window takes it through its QSerialPort.
// Prints, against the goals of a receive path that holds the line back instead of the stream:
//   - the peak growth of the process's resident memory while the stream runs (goal: under 10 MB);
//   - the longest interval in which the window's event loop did not run (goal: under 0.5 s);
//   - the time from the stream's last byte until the line is quiet, that is until the desktop has
//     answered the final offer and says nothing more (goal: under 1 s).
// Then the handheld sends 100 stray bytes after that offer, which are line noise and get no answer,
// and 100 offers in a row (code 1 frames), each of which the desktop answers with its code 2 twenty
// milliseconds later; it prints how long the window went without running its event loop meanwhile.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/uCadDicPalm.h"
#include "link/Protocolo.h"
#include "support/BancadaPty.h"
#include "support/Espera.h"
#include "ui/Mensagens.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
using kvr::protocolo::Quadro;

namespace {

double Ms(Relogio::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A field of /proc/self/status, in kB.
long StatusKb(const char* campo)
{
    std::ifstream status("/proc/self/status");
    std::string linha;
    const std::string procurado = std::string(campo) + ":";
    while (std::getline(status, linha))
        if (linha.rfind(procurado, 0) == 0)
            return std::atol(linha.c_str() + procurado.size());
    return -1;
}

// The longest gap between two turns of the GUI thread's event loop, looked at every 10 ms.
class Vigia {
public:
    Vigia()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const Relogio::time_point agora = Relogio::now();
            maior_ = std::max(maior_, agora - ultima_);
            ultima_ = agora;
        });
    }
    void Comeca()
    {
        maior_ = {};
        ultima_ = Relogio::now();
        timer_.start();
    }
    double Para()
    {
        timer_.stop();
        return Ms(maior_);
    }

private:
    QTimer timer_;
    Relogio::time_point ultima_;
    Relogio::duration maior_{};
};

// Forgets the peak resident size so far (Linux: "5" to clear_refs), so VmHWM measures from here.
bool ZeraPico()
{
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.close();
    return refs.good();
}

// The stream, made as the line takes it: the download's head, `total` content bytes (never 0xFF,
// never 5), then its end and a new offer.
class Fluxo {
public:
    explicit Fluxo(std::size_t total)
        : cabeca_(Quadro(kvr::protocolo::Nome) + "FLUXO" + Quadro(kvr::protocolo::FimNome)
                  + Quadro(kvr::protocolo::Conteudo)),
          cauda_(Quadro(kvr::protocolo::FimConteudo) + Quadro(kvr::protocolo::FimTroca) + Quadro(kvr::protocolo::Oferece)),
          total_(total)
    {
        const char* tipos[] = {"PM", "LC", "AC"};
        for (int i = 0; padrao_.size() < 64 * 1024; ++i)
            padrao_ += std::string(tipos[i % 3]) + ",FEICAO_" + std::to_string(i % 1000) + ",0,\r\n";
    }
    std::size_t operator()(char* destino, std::size_t max)
    {
        std::size_t feitos = 0;
        auto copia = [&](const std::string& parte, std::size_t& posicao) {
            const std::size_t n = std::min(max - feitos, parte.size() - posicao);
            std::copy_n(parte.data() + posicao, n, destino + feitos);
            posicao += n;
            feitos += n;
        };
        copia(cabeca_, posCabeca_);
        while (feitos < max && enviados_ < total_) {
            const std::size_t posicao = enviados_ % padrao_.size();
            const std::size_t n = std::min({max - feitos, padrao_.size() - posicao, total_ - enviados_});
            std::copy_n(padrao_.data() + posicao, n, destino + feitos);
            feitos += n;
            enviados_ += n;
        }
        if (enviados_ >= total_)
            copia(cauda_, posCauda_);
        return feitos;
    }

private:
    std::string cabeca_, cauda_, padrao_;
    std::size_t total_, enviados_ = 0, posCabeca_ = 0, posCauda_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t mb = argc > 1 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[1]))) : 50;

    kvr::teste::BancadaPty bancada;
    const fs::path& dic = bancada.Dic();
    kvr::teste::LadoPalm& palm = bancada.Palm();
    std::ofstream(dic / "ABRIGO.TXT", std::ios::binary) << "PM,TETO,0,\r\n";

    if (!bancada.AbreJanela(false))
        return 1;
    kvr::teste::Espera(300ms); // the window settles before anything is measured

    // The handheld offers and waits for the desktop's answer.
    const std::string resposta = Quadro(kvr::protocolo::Abre) + Quadro(kvr::protocolo::Aceita);
    palm.Escreve(Quadro(kvr::protocolo::Oferece));
    if (!kvr::teste::EsperaAte([&] { return palm.Bytes() == resposta; }, 10s)) {
        std::fprintf(stderr, "the desktop did not answer the offer\n");
        return 1;
    }
    palm.EsqueceChegados();

    Vigia vigia;
    const long rssAntes = StatusKb("VmRSS");
    const bool picoZerado = ZeraPico();
    const std::size_t total = mb * 1000 * 1000;
    const Relogio::time_point inicio = Relogio::now();
    vigia.Comeca();
    palm.Transmite(Fluxo(total));

    // The stream runs until the line has taken all of it; then the desktop works off what the line
    // still holds and answers the final offer.
    if (!kvr::teste::EsperaAte([&] { return palm.TransmissaoTerminou(); }, 600s)) {
        std::fprintf(stderr, "the stream did not end in 10 minutes (%zu bytes taken)\n", palm.BytesEscritos());
        return 1;
    }
    const Relogio::time_point fimDoFluxo = palm.UltimoEscrito();
    if (!kvr::teste::EsperaAte([&] { return palm.Bytes().find(resposta) != std::string::npos; }, 120s)) {
        std::fprintf(stderr, "the desktop never answered the offer that followed the stream\n");
        return 1;
    }
    kvr::teste::Espera(1500ms); // anything more would still come now
    const double silencio = vigia.Para();
    const std::vector<kvr::teste::ByteChegado> chegados = palm.Chegados();
    const Relogio::time_point quieta = chegados.empty() ? fimDoFluxo : chegados.back().Ate;
    const long pico = StatusKb("VmHWM");
    const std::string respostaFinal = palm.Bytes();

    // Stray bytes after that offer are noise: no answer. Offers in a row: each answered 20 ms later.
    const int avulsos = 100;
    palm.EsqueceChegados();
    palm.Escreve(std::string(avulsos, 'x'));
    kvr::teste::EsperaAte([&] { return !palm.SaidaPendente(); }, 10s);
    kvr::teste::Espera(500ms);
    const bool avulsosCalados = palm.Bytes().empty();
    vigia.Comeca();
    const Relogio::time_point inicioAvulsos = Relogio::now();
    std::string ofertas, respostasAvulsas;
    for (int i = 0; i < avulsos; ++i) {
        ofertas += Quadro(kvr::protocolo::Oferece);
        respostasAvulsas += Quadro(kvr::protocolo::Aceita);
    }
    palm.Escreve(ofertas);
    const bool respondidos = kvr::teste::EsperaAte([&] { return palm.Bytes() == respostasAvulsas; }, 30s);
    const double tempoAvulsos = Ms(Relogio::now() - inicioAvulsos);
    const double silencioAvulsos = vigia.Para();

    const double segundos = std::chrono::duration<double>(fimDoFluxo - inicio).count();
    std::printf("stream after code 1: %zu bytes taken by the line in %.1f s (%.1f MB/s)\n", palm.BytesEscritos(), segundos,
                static_cast<double>(palm.BytesEscritos()) / segundos / 1e6);
    for (const auto& caixa : kvr::ui::Mensagens::Mostradas())
        std::printf("  message shown: %s\n", caixa.Texto.section(QLatin1Char('\r'), 0, 0).toLocal8Bit().constData());
    std::printf("  desktop's answer after the stream: %s\n",
                respostaFinal == resposta ? "command 0 and command 2, nothing else" : "other bytes too");
    std::printf("  stored: %s\n", fs::exists(dic / "FLUXO.TXT") ? "FLUXO.TXT (unexpected)" : "nothing");
    std::printf("peak resident memory growth: %.1f MB (goal under 10 MB)%s\n", (pico - rssAntes) / 1024.0,
                picoZerado ? "" : " [peak since start: clear_refs not available]");
    std::printf("longest interval the window did not answer: %.0f ms (goal under 500 ms)\n", silencio);
    std::printf("stream's end to a quiet line: %.0f ms (goal under 1000 ms)\n", Ms(quieta - fimDoFluxo));
    std::printf("%d stray bytes after code 1: %s\n", avulsos, avulsosCalados ? "no answer (line noise)" : "ANSWERED");
    std::printf("%d offers in a row: %s in %.0f ms; longest interval the window did not answer: %.0f ms\n", avulsos,
                respondidos ? "each answered with command 2" : "NOT all answered", tempoAvulsos, silencioAvulsos);
    return 0;
}
