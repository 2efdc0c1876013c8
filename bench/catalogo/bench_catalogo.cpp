// Times what the program does with its dictionary folder at start-up and after every dictionary command:
// fill the catalogue, refill the drop-down, then read and list each dictionary. A folder of 31
// dictionaries of 100 features each is set against an empty folder, and the ratio printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/ArquivoDic.h"
#include "store/Catalogo.h"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

// One round; returns the number of rows listed so the work cannot be skipped.
long Rodada(kvr::ArmazemDic& armazem)
{
    kvr::PreparaBufferDic(armazem);
    kvr::PreencheRegistroDic(armazem);
    long linhas = 0;
    for (const kvr::ItemVista& item : kvr::AtualizaListDic(armazem)) {
        kvr::PreparaBufferFei(armazem);
        kvr::LerRegistroLinha(armazem, armazem.BufferDic[item.Indice].Nome);
        linhas += static_cast<long>(kvr::AtualizaList(armazem).Linhas.size());
    }
    return linhas;
}

double Mediana(std::vector<double> valores)
{
    std::sort(valores.begin(), valores.end());
    return valores[valores.size() / 2];
}

// How many rounds make a batch of about 100 ms, long enough to dwarf the clock's grain.
int RodadasPorLote(kvr::ArmazemDic& armazem)
{
    Rodada(armazem); // warm the page cache
    for (int porLote = 1;; porLote *= 2) {
        const auto inicio = Relogio::now();
        for (int i = 0; i < porLote; ++i)
            Rodada(armazem);
        if (Relogio::now() - inicio >= std::chrono::milliseconds(100))
            return porLote;
    }
}

// Microseconds per round over one batch; `linhas` gets the rows of the last round.
double Lote(kvr::ArmazemDic& armazem, int porLote, long& linhas)
{
    const auto inicio = Relogio::now();
    for (int i = 0; i < porLote; ++i)
        linhas = Rodada(armazem);
    return std::chrono::duration<double, std::micro>(Relogio::now() - inicio).count() / porLote;
}

void CriaDicionarios(const fs::path& pasta)
{
    for (int d = 0; d < kvr::MaxDic; ++d) {
        char nome[16];
        std::snprintf(nome, sizeof nome, "DIC%02d.TXT", d);
        std::ofstream arquivo(pasta / nome, std::ios::binary);
        for (int f = 0; f < kvr::MaxFei; ++f) {
            // The largest lines there are: names of 60 characters, times of five digits.
            std::string nomeFeicao = "FEICAO_" + std::to_string(d * 1000 + f);
            nomeFeicao.resize(kvr::LarguraNomeFei, 'X');
            arquivo << "PM," << nomeFeicao << ',' << 60000 + f << ",\r\n";
        }
    }
}

} // namespace

int main()
{
    std::string modelo = (fs::temp_directory_path() / "kvr-bench-catalogo-XXXXXX").string();
    if (!::mkdtemp(modelo.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path raiz = modelo;
    const fs::path cheia = raiz / "cheia" / "Dic";
    const fs::path vazia = raiz / "vazia" / "Dic";
    fs::create_directories(cheia);
    fs::create_directories(vazia);
    CriaDicionarios(cheia);

    kvr::ArmazemDic armazemCheio(cheia), armazemVazio(vazia);
    const int porLoteCheio = RodadasPorLote(armazemCheio);
    const int porLoteVazio = RodadasPorLote(armazemVazio);
    // Batches of the two folders alternate, so a machine busy with other work weighs on both alike;
    // the ratio is taken batch pair by batch pair.
    constexpr int Pares = 9;
    std::vector<double> cheio, vazio, razoes;
    long linhasCheio = 0, linhasVazio = 0;
    for (int par = 0; par < Pares; ++par) {
        cheio.push_back(Lote(armazemCheio, porLoteCheio, linhasCheio));
        vazio.push_back(Lote(armazemVazio, porLoteVazio, linhasVazio));
        razoes.push_back(cheio.back() / vazio.back());
    }
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::directory_iterator(cheia))
        bytes += e.file_size();
    fs::remove_all(raiz);

    if (linhasCheio != kvr::MaxDic * kvr::MaxFei || linhasVazio != 0) {
        std::fprintf(stderr, "unexpected rows listed: %ld and %ld\n", linhasCheio, linhasVazio);
        return 1;
    }
    const auto [razaoMin, razaoMax] = std::minmax_element(razoes.begin(), razoes.end());
    std::printf("catalogue fill, drop-down, then reading and listing every dictionary; medians of %d batch pairs\n", Pares);
    std::printf("  31 dictionaries x 100 features (%ju bytes): %10.1f us per round\n", bytes, Mediana(cheio));
    std::printf("  empty folder:                             %10.1f us per round\n", Mediana(vazio));
    std::printf("  ratio full / empty: %.0f (batch pairs %.0f..%.0f)\n", Mediana(razoes), *razaoMin, *razaoMax);
    return 0;
}
