#pragma once
// Fakes for the link's seams: a clock that only moves when the link pauses, a port that records every
// write with the fake time it happened at, and a host window that records what the link asked of it.
#include <QWidget>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/AnfitriaoLink.h"
#include "link/ErroLink.h"
#include "link/PortaSerial.h"
#include "link/Relogio.h"

namespace kvr::teste {

class RelogioFalso : public link::Relogio {
public:
    void Pausa(int ms) override
    {
        agora += std::chrono::milliseconds(ms);
        pausas.push_back(ms);
    }
    std::chrono::nanoseconds Agora() const override { return agora; }
    double AgoraMs() const { return std::chrono::duration<double, std::milli>(agora).count(); }

    std::chrono::nanoseconds agora{0};
    std::vector<int> pausas;
};

struct Escrita {
    double QuandoMs;
    std::string Bytes;
    bool UmByte; // a single-byte write
};

class PortaFalsa : public link::PortaSerial {
public:
    explicit PortaFalsa(RelogioFalso& relogio) : relogio_(relogio) {}

    bool Aberta() const override { return aberta; }
    int EscreveBloco(const std::uint8_t* dados, int n) override { return Escreve(dados, n, false); }
    bool EscreveByte(std::uint8_t byte) override { return Escreve(&byte, 1, true) == 1; }
    int Le(std::uint8_t* destino, int n) override
    {
        if (!aberta)
            throw link::ErroLink::Leitura(9, "Bad file descriptor");
        int lidos = 0;
        while (lidos < n && !entrada.empty()) {
            destino[lidos++] = entrada.front();
            entrada.pop_front();
        }
        leituras.push_back(lidos);
        return lidos;
    }
    int BytesEsperando() const override { return aberta ? static_cast<int>(entrada.size()) : 0; }
    int EspacoLivreSaida() override
    {
        ++consultasStatus;
        return aberta ? 2048 : 0;
    }

    void Chega(const std::string& bytes) { entrada.insert(entrada.end(), bytes.begin(), bytes.end()); }
    std::string Saida() const
    {
        std::string tudo;
        for (const Escrita& e : escritas)
            tudo += e.Bytes;
        return tudo;
    }

    bool aberta = true;
    std::deque<std::uint8_t> entrada;
    std::vector<Escrita> escritas;
    std::vector<int> leituras;
    int consultasStatus = 0;
    std::function<void(const Escrita&)> aoEscrever; // the peer, when a test has one

private:
    int Escreve(const std::uint8_t* dados, int n, bool umByte)
    {
        if (!aberta)
            throw link::ErroLink::Escrita(9, "Bad file descriptor");
        escritas.push_back({relogio_.AgoraMs(), std::string(reinterpret_cast<const char*>(dados), n), umByte});
        if (aoEscrever)
            aoEscrever(escritas.back());
        return n;
    }
    RelogioFalso& relogio_;
};

class AnfitriaoFalso : public link::AnfitriaoLink {
public:
    explicit AnfitriaoFalso(std::filesystem::path pasta) : pasta_(std::move(pasta)) {}

    QWidget* JanelaPai() override { return &janela; }
    std::filesystem::path PastaDic() override { return pasta_; }
    std::optional<std::string> NomeSelecionado() override { return selecionado; }
    bool ExigeDicionarioSelecionado() override
    {
        if (selecionado)
            return true;
        ++recusas;
        return false;
    }
    void AtualizaAposRecepcao(const std::string& nome) override
    {
        atualizacoes.push_back(nome);
        if (aoAtualizar)
            aoAtualizar(nome);
    }

    QWidget janela;
    std::optional<std::string> selecionado;
    int recusas = 0;
    std::vector<std::string> atualizacoes;
    std::function<void(const std::string&)> aoAtualizar;

private:
    std::filesystem::path pasta_;
};

// Frame bytes: four 0xFF and the code.
inline std::string Q(int codigo)
{
    return std::string(4, '\xFF') + static_cast<char>(codigo);
}

} // namespace kvr::teste
