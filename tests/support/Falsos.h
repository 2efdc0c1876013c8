#pragma once
// Fakes for the link's seams: a clock that only moves when the link pauses or the test advances it, a
// port that records every write with the fake time it happened at, a host window that records what
// the link asked of it, and a progress view without widgets.
#include <QObject>
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/AnfitriaoLink.h"
#include "link/ErroLink.h"
#include "link/LigacaoPalm.h"
#include "link/PortaSerial.h"
#include "link/Protocolo.h"
#include "link/Relogio.h"
#include "link/VistaProgresso.h"

namespace kvr::teste {

// Time moves only by the link's pauses and by Avanca; periodic ticks fire only inside Avanca, as the
// GUI thread's timers fire only when it is idle. A tick that fell due during a pause fires once.
class RelogioFalso : public link::Relogio {
public:
    void Pausa(int ms) override
    {
        agora += std::chrono::milliseconds(ms);
        pausas.push_back(ms);
    }
    std::chrono::nanoseconds Agora() const override { return agora; }
    void PausaAte(std::chrono::nanoseconds instante) override { agora = std::max(agora, instante); }
    double AgoraMs() const { return std::chrono::duration<double, std::milli>(agora).count(); }

    std::unique_ptr<link::Tique> Periodico(int ms, std::function<void()> aoTique) override
    {
        auto tique = std::make_shared<Periodo>();
        tique->intervalo = std::chrono::milliseconds(ms);
        tique->proximo = agora + tique->intervalo;
        tique->acao = std::move(aoTique);
        periodos_.push_back(tique);
        return std::make_unique<TiqueFalso>(tique);
    }

    // Moves time on by `ms`, firing every tick that falls due, in time order.
    void Avanca(int ms)
    {
        const std::chrono::nanoseconds fim = agora + std::chrono::milliseconds(ms);
        for (;;) {
            periodos_.erase(std::remove_if(periodos_.begin(), periodos_.end(),
                                           [](const std::shared_ptr<Periodo>& p) { return !p->ativo; }),
                            periodos_.end());
            std::shared_ptr<Periodo> proximo;
            for (const auto& p : periodos_)
                if (p->proximo <= fim && (!proximo || p->proximo < proximo->proximo))
                    proximo = p;
            if (!proximo)
                break;
            agora = std::max(agora, proximo->proximo);
            proximo->proximo = agora + proximo->intervalo;
            const std::function<void()> acao = proximo->acao; // the tick may stop or destroy itself
            acao();
        }
        agora = std::max(agora, fim);
    }
    int TiquesAtivos() const
    {
        return static_cast<int>(std::count_if(periodos_.begin(), periodos_.end(),
                                              [](const std::shared_ptr<Periodo>& p) { return p->ativo; }));
    }

    std::chrono::nanoseconds agora{0};
    std::vector<int> pausas;

private:
    struct Periodo {
        std::chrono::nanoseconds intervalo{};
        std::chrono::nanoseconds proximo{};
        std::function<void()> acao;
        bool ativo = true;
    };
    class TiqueFalso : public link::Tique {
    public:
        explicit TiqueFalso(std::shared_ptr<Periodo> periodo) : periodo_(std::move(periodo)) {}
        ~TiqueFalso() override { periodo_->ativo = false; }
        void Para() override { periodo_->ativo = false; }
        bool Ativo() const override { return periodo_->ativo; }

    private:
        std::shared_ptr<Periodo> periodo_;
    };
    std::vector<std::shared_ptr<Periodo>> periodos_;
};

struct Escrita {
    double QuandoMs;
    std::string Bytes;
    bool UmByte; // a single-byte write
};

class PortaFalsa : public link::PortaSerial {
public:
    explicit PortaFalsa(RelogioFalso& relogio) : relogio_(relogio) {}

    void Abre(const QString& nome) override
    {
        if (!falhaAoAbrir.empty())
            throw link::ErroLink(falhaAoAbrir);
        dispositivo = nome;
        aberta = true;
    }
    void Fecha() override { aberta = false; }
    QString Dispositivo() const override { return dispositivo; }
    bool Aberta() const override { return aberta; }
    int EscreveBloco(const std::uint8_t* dados, int n) override { return Escreve(dados, n, false); }
    bool EscreveByte(std::uint8_t byte) override { return Escreve(&byte, 1, true) == 1; }
    // A driver with no output queue: the bytes left as the write began, however long it took.
    std::chrono::nanoseconds TempoDesdeASaida() const override { return duracaoEscrita; }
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

    void DescartaEntrada() override
    {
        descartados += entrada.size();
        entrada.clear();
    }

    void Chega(const std::string& bytes) { entrada.insert(entrada.end(), bytes.begin(), bytes.end()); }
    // The other side hangs up: from now on writes fail as on a line that is gone, and the port tells
    // its loss (as the real one does, from the event loop: the test calls this where that would be).
    void PerdeLinha()
    {
        perdida = true;
        aberta = false;
        emit PortaPerdida(QStringLiteral("Input/output error"));
    }
    std::string Saida() const
    {
        std::string tudo;
        for (const Escrita& e : escritas)
            tudo += e.Bytes;
        return tudo;
    }

    bool aberta = true;
    bool perdida = false;
    QString dispositivo;
    std::string falhaAoAbrir; // Abre throws this text when set
    std::deque<std::uint8_t> entrada;
    std::vector<Escrita> escritas;
    std::vector<int> leituras;
    std::size_t descartados = 0; // bytes DescartaEntrada dropped
    int consultasStatus = 0;
    std::chrono::nanoseconds duracaoEscrita{0}; // fake time each write takes
    std::function<void(const Escrita&)> aoEscrever; // the peer, when a test has one

private:
    int Escreve(const std::uint8_t* dados, int n, bool umByte)
    {
        if (perdida)
            throw link::ErroLinhaPerdida(link::ErroLink::Escrita(5, "Input/output error"));
        if (!aberta)
            throw link::ErroLink::Escrita(9, "Bad file descriptor");
        escritas.push_back({relogio_.AgoraMs(), std::string(reinterpret_cast<const char*>(dados), n), umByte});
        relogio_.agora += duracaoEscrita;
        if (aoEscrever)
            aoEscrever(escritas.back());
        return n;
    }
    RelogioFalso& relogio_;
};

class AnfitriaoFalso : public link::AnfitriaoLink {
public:
    explicit AnfitriaoFalso(std::filesystem::path pasta) : pasta_(std::move(pasta)) {}

    std::filesystem::path PastaDic() override { return pasta_; }
    std::optional<std::string> NomeSelecionado() override { return selecionado; }
    void AtualizaAposRecepcao(const std::string& nome) override
    {
        atualizacoes.push_back(nome);
        if (aoAtualizar)
            aoAtualizar(nome);
    }
    void ArquivoRecebido(const std::string& nome) override { recebidos.push_back(nome); }
    void MostraSituacao(const std::string& textoUtf8) override { situacoes.push_back(textoUtf8); }
    void EnvioEmCurso(bool emCurso) override { envios.push_back(emCurso); }

    std::optional<std::string> selecionado;
    std::vector<bool> envios;             // EnvioEmCurso, in order
    std::vector<std::string> atualizacoes;
    std::vector<std::string> recebidos;  // ArquivoRecebido, in order
    std::vector<std::string> situacoes;  // MostraSituacao, in order
    std::function<void(const std::string&)> aoAtualizar;

private:
    std::filesystem::path pasta_;
};

// A progress view without widgets: it records what the link showed, and opens and closes the
// communication as the dialog does, ticking on the link's clock (a time-out closes it) and taking
// Cancelar. It frees itself once closed, as the dialog does.
class VistaFalsa : public QObject, public link::VistaProgresso {
public:
    explicit VistaFalsa(link::LigacaoPalm& ligacao)
        : ligacao_(ligacao), tique_(ligacao.Clock().Periodico(200, [this] {
              if (!fechada && ligacao_.Tique()) {
                  tempoEsgotado = true;
                  Fecha();
              }
          }))
    {
    }
    // The user's Cancelar: nothing while an upload runs, as the dialog's button is then disabled.
    void Cancela()
    {
        if (fechada || ligacao_.EnvioEmCurso())
            return;
        Termina(true);
    }

    QObject* Objeto() override { return this; }
    void Mostra() override { ligacao_.ComunicacaoAberta(); }
    void MostraTexto(const QString& texto) override { textos.push_back(texto); }
    void EscondeBarra() override { barraOculta = true; }
    void DefineBarra(int p, int m) override
    {
        posicao = p;
        maximo = m;
    }
    void DefineCancelavel(bool c) override { cancelavel = c; }
    void Fecha() override { Termina(false); }

    std::vector<QString> textos;
    bool barraOculta = false;
    int posicao = -1, maximo = -1;
    bool cancelavel = true;
    bool fechada = false;
    bool tempoEsgotado = false;

private:
    void Termina(bool cancelada)
    {
        if (fechada)
            return;
        fechada = true;
        tique_->Para();
        ligacao_.ComunicacaoFechada(cancelada);
        deleteLater();
    }

    link::LigacaoPalm& ligacao_;
    std::unique_ptr<link::Tique> tique_;
};

inline link::LigacaoPalm::FabricaProgresso FabricaVistaFalsa()
{
    return [](link::LigacaoPalm& ligacao) -> link::VistaProgresso* { return new VistaFalsa(ligacao); };
}

// Frame bytes: four 0xFF and the code.
inline std::string Q(int codigo)
{
    return protocolo::Quadro(static_cast<std::uint8_t>(codigo));
}

} // namespace kvr::teste
