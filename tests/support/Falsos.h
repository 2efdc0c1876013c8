#pragma once
// Fakes for the link's seams: a clock that only moves when the link pauses or the test advances it, a
// port that records every write with the fake time it happened at (and can refuse to take them), a
// host that keeps the download's files as the session does and records what the link asked of it, and a
// progress view without widgets.
#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "link/AnfitriaoLink.h"
#include "link/ErroLink.h"
#include "link/LigacaoPalm.h"
#include "link/PortaSerial.h"
#include "link/Protocolo.h"
#include "link/Relogio.h"
#include "link/VistaProgresso.h"
#include "sessao/ArquivosLigacao.h"
#include "sessao/TextosLigacao.h"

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
    // Fires once, at `instante` exactly, when Avanca reaches it.
    std::unique_ptr<link::Tique> Agenda(std::chrono::nanoseconds instante, std::function<void()> acao) override
    {
        auto unico = std::make_shared<Periodo>();
        unico->proximo = std::max(instante, agora);
        unico->acao = std::move(acao);
        unico->unico = true;
        periodos_.push_back(unico);
        return std::make_unique<TiqueFalso>(unico);
    }

    // Moves time on by `ms`, firing every tick and scheduled step that falls due, in time order.
    void Avanca(int ms) { AvancaAte(agora + std::chrono::milliseconds(ms)); }
    void AvancaAte(std::chrono::nanoseconds fim)
    {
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
            if (proximo->unico)
                proximo->ativo = false;
            const std::function<void()> acao = proximo->acao; // the tick may stop or destroy itself
            acao();
        }
        agora = std::max(agora, fim);
    }
    // Moves time on to the next scheduled step and runs it (and the ticks before it); false when none is.
    bool AvancaProximo()
    {
        std::optional<std::chrono::nanoseconds> proximo;
        for (const auto& p : periodos_)
            if (p->ativo && p->unico && (!proximo || p->proximo < *proximo))
                proximo = p->proximo;
        if (proximo)
            AvancaAte(*proximo);
        return proximo.has_value();
    }
    // Moves time on until no step is scheduled (an upload has run to its end).
    void CompletaAgendados()
    {
        while (AvancaProximo()) {
        }
    }
    int TiquesAtivos() const
    {
        return static_cast<int>(std::count_if(periodos_.begin(), periodos_.end(),
                                              [](const std::shared_ptr<Periodo>& p) { return p->ativo && !p->unico; }));
    }

    std::chrono::nanoseconds agora{0};
    std::vector<int> pausas;

private:
    struct Periodo {
        std::chrono::nanoseconds intervalo{};
        std::chrono::nanoseconds proximo{};
        std::function<void()> acao;
        bool ativo = true;
        bool unico = false; // a scheduled step, not a periodic tick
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
    // How many of the `n` bytes of write number `indice` (from 0) the port takes; fewer than all is a
    // write that waited its whole second (the handshake held). Null: every write completes.
    std::function<int(std::size_t indice, int n)> aceitos;
    std::size_t tentativas = 0; // writes asked for, taken or not

private:
    int Escreve(const std::uint8_t* dados, int n, bool umByte)
    {
        if (perdida)
            throw link::ErroLinhaPerdida(link::ErroLink::Escrita(5, "Input/output error"));
        if (!aberta)
            throw link::ErroLink::Escrita(9, "Bad file descriptor");
        const std::size_t indice = tentativas++;
        const int saiu = aceitos ? std::clamp(aceitos(indice, n), 0, n) : n;
        if (saiu < n) {
            if (saiu > 0)
                escritas.push_back({relogio_.AgoraMs(), std::string(reinterpret_cast<const char*>(dados), saiu), umByte});
            relogio_.agora += std::chrono::milliseconds(1000);
            return saiu;
        }
        escritas.push_back({relogio_.AgoraMs(), std::string(reinterpret_cast<const char*>(dados), n), umByte});
        relogio_.agora += duracaoEscrita;
        if (aoEscrever)
            aoEscrever(escritas.back());
        return n;
    }
    RelogioFalso& relogio_;
};

// A host that keeps the download's files as the program's session does (its file work, on a folder of
// the test's), and records what the link asked of it and told it.
class AnfitriaoFalso : public link::AnfitriaoLink {
public:
    explicit AnfitriaoFalso(std::filesystem::path pasta) : pasta_(pasta), recepcao_(std::move(pasta)) {}

    std::variant<std::string, link::Recusa> AbreRecepcao(const std::string& nome) override { return recepcao_.Abre(nome); }
    void GravaRecepcao(std::string_view bytes) override { recepcao_.Grava(bytes); }
    std::variant<std::string, link::Recusa> ConcluiRecepcao() override { return recepcao_.Conclui(); }
    void DescartaRecepcao() override { recepcao_.Descarta(); }
    link::ConteudoEnvio ConteudoParaEnvio(const std::string& nome) override
    {
        pedidosEnvio.push_back(nome);
        return sessao::ConteudoParaEnvio(pasta_, nome);
    }
    void AtualizaAposRecepcao(const std::string& nome) override
    {
        atualizacoes.push_back(nome);
        if (aoAtualizar)
            aoAtualizar(nome);
    }
    void ArquivoRecebido(const std::string& nome) override { recebidos.push_back(nome); }
    void MostraDesfecho(const link::Desfecho& desfecho) override
    {
        desfechos.push_back(desfecho);
        situacoes.push_back(sessao::SituacaoDoDesfecho(desfecho));
    }
    void EnvioEmCurso(bool emCurso) override { envios.push_back(emCurso); }
    bool RecepcaoAberta() const { return recepcao_.Aberta(); }

    std::vector<bool> envios;             // EnvioEmCurso, in order
    std::vector<std::string> pedidosEnvio; // the dictionaries whose lines an upload asked for
    std::vector<std::string> atualizacoes;
    std::vector<std::string> recebidos;  // ArquivoRecebido, in order
    std::vector<link::Desfecho> desfechos; // MostraDesfecho, in order
    std::vector<std::string> situacoes;  // and the status lines they make
    std::function<void(const std::string&)> aoAtualizar;

private:
    std::filesystem::path pasta_;
    sessao::RecepcaoDic recepcao_;
};

// A progress view without widgets: it records what the link showed, and opens and closes the
// communication as the dialog does, ticking on the link's clock (a time-out closes it) and taking
// Cancelar. It frees itself once closed, as the dialog does.
class VistaFalsa : public QObject, public link::VistaProgresso {
public:
    explicit VistaFalsa(link::LigacaoPalm& ligacao)
        : ligacao_(ligacao), tique_(ligacao.Clock().Periodico(200, [this] {
              if (fechada)
                  return;
              const link::ResultadoTique resultado = ligacao_.Tique();
              if (resultado != link::ResultadoTique::Continua) {
                  tempoEsgotado = resultado == link::ResultadoTique::TempoEsgotado;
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
    void MostraOferta() override { oferta = true; }
    void MostraRecepcao(const std::string& nome) override { recepcao = nome; }
    void MostraRecebidos(int linhas, std::size_t bytes) override { recebidos.emplace_back(linhas, bytes); }
    void MostraEnvio(const std::string& nome, int m) override
    {
        envio = nome;
        maximo = m;
        posicao = 0;
    }
    void DefineBarra(int p) override { posicao = p; }
    void DefineCancelavel(bool c) override { cancelavel = c; }
    void Fecha() override { Termina(false); }

    bool oferta = false;
    std::optional<std::string> recepcao, envio; // the names shown
    std::vector<std::pair<int, std::size_t>> recebidos;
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
        ligacao_.ComunicacaoFechada(this, cancelada);
        deleteLater();
    }

    link::LigacaoPalm& ligacao_;
    std::unique_ptr<link::Tique> tique_;
};

inline link::LigacaoPalm::FabricaProgresso FabricaVistaFalsa()
{
    return [](link::LigacaoPalm& ligacao) -> link::VistaProgresso* { return new VistaFalsa(ligacao); };
}

// The event loop's turns for a link on the fake clock, as the program's loop would give them: the
// receive events waiting, and an upload's steps one by one with a turn in each pause, until nothing is
// left to do.
inline void Atende(link::LigacaoPalm& ligacao, RelogioFalso& relogio)
{
    for (int volta = 0; volta < 100000; ++volta) {
        QCoreApplication::processEvents();
        if (ligacao.EnvioEmCurso())
            relogio.AvancaProximo();
        else if (!ligacao.BytesPorTratar())
            return;
    }
}

// Frame bytes: four 0xFF and the code.
inline std::string Q(int codigo)
{
    return protocolo::Quadro(static_cast<std::uint8_t>(codigo));
}

} // namespace kvr::teste
