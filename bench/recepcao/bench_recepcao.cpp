// Receive speed: a simulated handheld on a pseudo-terminal sends a large dictionary file as fast as the
// line takes it, and the real main window takes it through QSerialPort, its receive handler and the
// download into Dic. Prints the bytes handled per second against the serial line's rate at 115200
// baud 8N1 (11,520 bytes/s), and checks the stored file byte for byte.
//
// The clock starts when the desktop's command 2 reaches the handheld (which then sends at once) and
// stops when the received file has replaced its name in Dic (the handheld's code 6 handled).
#include <QAction>
#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/uCadDicPalm.h"
#include "support/Arquivos.h"
#include "support/BancadaPty.h"
#include "support/Espera.h"
#include "ui/Mensagens.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr double TaxaDaLinha = 11520.0; // 115200 bit/s, 10 bits a byte

// Dictionary lines up to `tamanho` bytes; none holds the bytes 5 or 0xFF, which a download cannot carry.
std::string Conteudo(std::size_t tamanho)
{
    const char* tipos[] = {"PM", "LC", "AC"};
    std::string conteudo;
    for (int i = 0; conteudo.size() < tamanho; ++i)
        conteudo += std::string(tipos[i % 3]) + ",FEI\xC7\xC3O_" + std::to_string(i % 100000) + ","
                    + std::to_string((i * 37) % 3600) + ",\r\n";
    conteudo.resize(tamanho);
    return conteudo;
}

// The moment a file of `tamanho` bytes appears at `caminho`, watched from its own thread so the time
// does not wait for the GUI thread (which goes on refreshing the window).
class Vigia {
public:
    Vigia(fs::path caminho, std::uintmax_t tamanho)
        : fio_([this, caminho = std::move(caminho), tamanho] {
              while (!parar_) {
                  std::error_code ec;
                  if (fs::file_size(caminho, ec) == tamanho && !ec) {
                      Momento = Relogio::now();
                      Visto = true;
                      return;
                  }
                  std::this_thread::sleep_for(200us);
              }
          })
    {
    }
    ~Vigia()
    {
        parar_ = true;
        fio_.join();
    }
    std::atomic<bool> Visto{false};
    Relogio::time_point Momento{};

private:
    std::atomic<bool> parar_{false};
    std::thread fio_;
};

double Mediana(std::vector<double> valores)
{
    std::sort(valores.begin(), valores.end());
    return valores[valores.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t kib = argc > 1 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[1]))) : 1024;
    const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    kvr::teste::BancadaPty bancada;
    const fs::path& dic = bancada.Dic();
    kvr::teste::LadoPalm& palm = bancada.Palm();
    std::ofstream(dic / "ABRIGO.TXT", std::ios::binary) << "PM,TETO,0,\r\n";
    const std::string conteudo = Conteudo(kib * 1024);

    kvr::TfCadDicPalm* aberta = bancada.AbreJanela(true);
    if (!aberta)
        return 1;
    kvr::TfCadDicPalm& janela = *aberta;

    std::printf("download of a %zu-byte dictionary file from the handheld, %d runs\n", conteudo.size(), rodadas);
    std::vector<double> taxas;
    for (int r = 0; r < rodadas; ++r) {
        const std::string nome = "GRANDE_" + std::to_string(r + 1);
        const fs::path arquivo = dic / (nome + ".TXT");
        // Everything the handheld sends after the desktop's command 2.
        const std::size_t bytes = 5 + nome.size() + 5 + 5 + conteudo.size() + 5 + 5;
        palm.EsqueceChegados();
        kvr::ui::Mensagens::LimpaRoteiro();
        Vigia vigia(arquivo, conteudo.size());
        palm.ComPalm([&](kvr::sim::PalmSimulado& p) { p.IniciaDownload(nome, conteudo); });

        const std::string resposta = kvr::sim::PalmSimulado::Quadro(0) + kvr::sim::PalmSimulado::Quadro(2);
        if (!kvr::teste::EsperaAte([&] { return palm.Bytes() == resposta; }, 10s)) {
            std::fprintf(stderr, "run %d: the desktop did not answer the offer\n", r + 1);
            return 1;
        }
        const Relogio::time_point inicio = palm.Chegados().back().Ate;
        if (!kvr::teste::EsperaAte([&] { return vigia.Visto.load(); }, 120s)) {
            std::fprintf(stderr, "run %d: the file did not arrive\n", r + 1);
            return 1;
        }
        const double segundos = std::chrono::duration<double>(vigia.Momento - inicio).count();
        // The refresh after the code 255 runs on the GUI thread, so this wait sees it done.
        kvr::teste::EsperaAte(
            [&] {
                return !janela.Ligacao().fMSGProgress() && janela.DicionarioMostrado() == QString::fromStdString(nome);
            },
            30s);
        const double atualizacao = std::chrono::duration<double, std::milli>(Relogio::now() - vigia.Momento).count();
        const bool igual = kvr::teste::LeArquivo(arquivo) == conteudo;
        const double taxa = static_cast<double>(bytes) / segundos;
        taxas.push_back(taxa);
        std::printf("  run %d: %zu bytes in %.3f s = %.0f bytes/s (ratio %.1f); file %s; window showing it %.1f ms after the file was in place\n",
                    r + 1, bytes, segundos, taxa, taxa / TaxaDaLinha, igual ? "identical" : "DIFFERENT", atualizacao);
        for (const auto& caixa : kvr::ui::Mensagens::Mostradas())
            std::printf("    message shown: %s\n", caixa.Texto.section(QLatin1Char('\r'), 0, 0).toLocal8Bit().constData());
        if (!igual)
            return 1;
    }
    std::printf("line rate: %.0f bytes/s (115200 baud, 8N1)\n", TaxaDaLinha);
    std::printf("ratio handling speed/line rate (median of %d): %.1f\n", rodadas, Mediana(taxas) / TaxaDaLinha);
    return 0;
}
