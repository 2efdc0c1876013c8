// The upload of a dictionary to the handheld: its bytes between command frames, each write followed by
// its pause, as steps that the link's clock runs from the event loop. The window has its turns in the
// pauses without an event loop of the link's own; a write that does not complete ends the upload.
#include <algorithm>
#include <chrono>

#include "link/ErroLink.h"
#include "link/LigacaoPalm.h"
#include "link/Quadros.h"
#include "link/RegistroLink.h"

namespace kvr::link {

namespace {
constexpr int PausaByte = 5;
constexpr int PausaQuadro = 30;
constexpr int PausaNome = 200;
constexpr std::uint8_t CR = 13;
constexpr std::uint8_t LF = 10;
} // namespace

void LigacaoPalm::EnviaPCtoPalm(const std::string& nome)
{
    // The whole file is read and checked before the first frame: a file that cannot be read or cannot
    // be carried sends nothing, rather than half a dictionary.
    ConteudoEnvio conteudo;
    Desfecho recusa = Desfecho::De(Desfecho::Tipo::NaoEnviado, nome);
    try {
        conteudo = anfitriao_.ConteudoParaEnvio(nome);
    } catch (const std::exception& erro) {
        RelataErro(erro);
        if (VistaProgresso* vista = fMSGProgress())
            vista->Fecha();
        return;
    }
    // The handheld reads a 0xFF as the start of a frame, so it cannot travel as data.
    const auto comFF = [](const std::string& texto) { return texto.find('\xFF') != std::string::npos; };
    if (comFF(nome)) {
        recusa.Envio = MotivoEnvio::ByteFFNome;
    } else {
        const auto linha = std::find_if(conteudo.Linhas.begin(), conteudo.Linhas.end(), comFF);
        if (linha == conteudo.Linhas.end()) {
            recusa.Qual = Desfecho::Tipo::Enviado;
        } else {
            recusa.Envio = MotivoEnvio::ByteFFLinha;
            recusa.Linha = static_cast<int>(linha - conteudo.Linhas.begin()) + 1;
        }
    }
    if (recusa.Qual == Desfecho::Tipo::NaoEnviado) {
        Relata(recusa);
        if (VistaProgresso* vista = fMSGProgress())
            vista->Fecha();
        return;
    }

    // Frame 3, the name, 4, 5, every line followed at once by CR LF, 6 and 255, with their pauses.
    passos_.clear();
    auto quadro = [this](std::uint8_t codigo, int pausa) { passos_.push_back({codigo, 0, pausa, -1}); };
    auto texto = [this](const std::string& bytes, int barra) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            passos_.push_back({-1, static_cast<std::uint8_t>(bytes[i]), PausaByte, i == 0 ? barra : -1});
    };
    quadro(protocolo::Nome, PausaQuadro);
    texto(nome, -1);
    quadro(protocolo::FimNome, PausaNome);
    quadro(protocolo::Conteudo, PausaNome);
    int posicao = 0;
    for (const std::string& linha : conteudo.Linhas) {
        posicao = std::min(posicao + 1, conteudo.Feicoes);
        texto(linha, posicao);
        passos_.push_back({-1, CR, 0, linha.empty() ? posicao : -1});
        passos_.push_back({-1, LF, 0, -1});
    }
    passos_.back().PausaMs += PausaQuadro;
    quadro(protocolo::FimConteudo, PausaQuadro);
    quadro(protocolo::FimTroca, PausaQuadro); // the communication closes after this last pause

    nomeEnviado_ = nome;
    proximoPasso_ = 0;
    // Once begun, the upload sends every line: the window repaints and answers in its pauses, but its
    // commands, Cancelar and the view's tick wait, and so do the handheld's bytes, until it has ended.
    tratamento_ = Tratamento::Envio;
    anfitriao_.EnvioEmCurso(true);
    if (VistaProgresso* vista = fMSGProgress()) {
        vista->DefineCancelavel(false);
        vista->MostraEnvio(nome, conteudo.Feicoes);
    }
    pausasFinas_ = relogio_.PedePausasFinas();
    ExecutaPasso();
}

void LigacaoPalm::ExecutaPasso()
{
    while (proximoPasso_ < passos_.size()) {
        const Passo passo = passos_[proximoPasso_++];
        bool saiu = false;
        try {
            saiu = passo.Quadro >= 0 ? EnviaComando(static_cast<std::uint8_t>(passo.Quadro)) == protocolo::TamanhoQuadro
                                     : porta_.EscreveByte(passo.Byte);
        } catch (const ErroLinhaPerdida& erro) {
            // The port tells its loss, and its loss ends the communication: nothing of the link's own.
            qCDebug(registroLink) << "erro da linha perdida:" << erro.what();
            ParaEnvio();
            return;
        } catch (const std::exception& erro) {
            Desfecho falha = Desfecho::De(Desfecho::Tipo::NaoEnviado, nomeEnviado_);
            falha.Envio = MotivoEnvio::ErroEscrita;
            falha.Texto = erro.what();
            TerminaEnvio(&falha);
            return;
        }
        if (!saiu) {
            // The port did not take the bytes within its second (the handshake held, a cable half out):
            // nothing more goes, and the upload is not told as sent.
            qCDebug(registroLink, "escrita não concluída no passo %zu do envio", proximoPasso_ - 1);
            Desfecho falha = Desfecho::De(Desfecho::Tipo::NaoEnviado, nomeEnviado_);
            falha.Envio = MotivoEnvio::EscritaEsgotada;
            TerminaEnvio(&falha);
            return;
        }
        // Each pause counts from the moment the bytes left: what is done meanwhile (moving the bar, the
        // window's turn) falls inside the pause instead of adding to it.
        const std::chrono::nanoseconds instante = relogio_.Agora() - porta_.TempoDesdeASaida();
        estado_.TicksOcioso = 0;
        if (passo.Barra >= 0)
            if (VistaProgresso* vista = fMSGProgress())
                vista->DefineBarra(passo.Barra);
        if (passo.PausaMs > 0) {
            agendado_ = relogio_.Agenda(instante + std::chrono::milliseconds(passo.PausaMs), [this] { ExecutaPasso(); });
            return;
        }
    }
    TerminaEnvio(nullptr);
}

void LigacaoPalm::ParaEnvio()
{
    agendado_.reset();
    passos_.clear();
    proximoPasso_ = 0;
    pausasFinas_.reset();
    tratamento_ = Tratamento::Livre;
    anfitriao_.EnvioEmCurso(false);
    if (VistaProgresso* vista = fMSGProgress())
        vista->DefineCancelavel(true);
    ContinuaMaisTarde();
}

void LigacaoPalm::TerminaEnvio(const Desfecho* falha)
{
    ParaEnvio();
    if (falha)
        Relata(*falha);
    else
        Desfecha(Desfecho::De(Desfecho::Tipo::Enviado, nomeEnviado_));
    // The communication ends with the upload, whole or not.
    if (VistaProgresso* vista = fMSGProgress())
        vista->Fecha();
}

} // namespace kvr::link
