// The upload of a dictionary to the handheld, paced byte by byte between command frames.
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "link/ErroLink.h"
#include "link/LigacaoPalm.h"
#include "link/Quadros.h"
#include "link/RegistroLink.h"
#include "store/ArquivoDic.h"
#include "store/Cp1252.h"
#include "store/LeitorTexto.h"

namespace kvr::link {

namespace {
constexpr int PausaByte = 5;
constexpr int PausaQuadro = 30;
constexpr int PausaNome = 200;
constexpr std::uint8_t CR = 13;
// The window's turn in a pause ends this long before the pause does, so a repaint that runs long does
// not stretch the pause.
constexpr std::chrono::microseconds MargemAtendimento{1500};
constexpr std::uint8_t LF = 10;

// The handheld reads a 0xFF as the start of a frame, so it cannot travel as data.
void RecusaByteFF(const std::string& nome, const std::vector<std::string>& linhas)
{
    const std::string nomeUtf8 = Cp1252ParaUtf8(nome);
    if (nome.find('\xFF') != std::string::npos)
        throw ErroLink("O dicionário " + nomeUtf8
                       + " não pode ser enviado ao Palm: seu nome contém o caractere ÿ (código 255), que o Palm "
                         "não recebe. Nada foi enviado");
    for (std::size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].find('\xFF') != std::string::npos)
            throw ErroLink("O dicionário " + nomeUtf8 + " não pode ser enviado ao Palm: a linha "
                           + std::to_string(i + 1)
                           + " do arquivo contém o caractere ÿ (código 255), que o Palm não recebe. Nada foi "
                             "enviado");
}
} // namespace

void LigacaoPalm::EnviaPCtoPalm(const std::string& nome)
{
    if (VistaProgresso* vista = fMSGProgress())
        vista->MostraTexto(QString::fromUtf8("Dicionário ") + QString::fromStdString(Cp1252ParaUtf8(nome))
                           + QString::fromUtf8(" sendo transferido..."));

    const std::filesystem::path pasta = anfitriao_.PastaDic();
    GarantePasta(pasta);
    const std::filesystem::path caminho = CaminhoArqDicionario(pasta, nome);
    const int maximo = NumFeicoesArq(caminho); // a missing file fails here, before any frame
    if (VistaProgresso* vista = fMSGProgress())
        vista->DefineBarra(0, maximo);

    // The whole file is read and checked before the first frame: a file that cannot be read or
    // cannot be carried sends nothing, rather than half a dictionary.
    std::vector<std::string> linhas;
    {
        LeitorTexto leitor(caminho);
        while (!leitor.Fim())
            linhas.push_back(leitor.LeLinha());
    }
    RecusaByteFF(nome, linhas);

    // Once begun, the upload sends every line: the window repaints and answers in its pauses, but its
    // commands, Cancelar and the view's tick wait, and so do the handheld's bytes, until it has ended.
    const QScopedValueRollback<Tratamento> envio(tratamento_, Tratamento::Envio);
    anfitriao_.EnvioEmCurso(true);
    if (VistaProgresso* vista = fMSGProgress())
        vista->DefineCancelavel(false);
    const auto terminou = qScopeGuard([this] {
        anfitriao_.EnvioEmCurso(false);
        if (VistaProgresso* vista = fMSGProgress()) // a failed upload's view waits for its time-out
            vista->DefineCancelavel(true);
    });

    const std::unique_ptr<PausasFinas> pausasFinas = relogio_.PedePausasFinas();
    // Each write returns once its bytes have left the port, and each pause counts from the moment
    // they left: what is done meanwhile (moving the bar, the window's turn) falls inside the pause
    // instead of adding to it.
    auto saiu = [this] { return relogio_.Agora() - porta_.TempoDesdeASaida(); };
    auto pausaDesde = [this](std::chrono::nanoseconds instante, int ms) {
        const std::chrono::nanoseconds ate = instante + std::chrono::milliseconds(ms);
        if (atendeJanela_ && ate - relogio_.Agora() > MargemAtendimento)
            atendeJanela_(ate - MargemAtendimento);
        relogio_.PausaAte(ate);
    };
    auto enviaQuadro = [&](std::uint8_t codigo, int pausa) {
        EnviaComando(codigo);
        pausaDesde(saiu(), pausa);
    };
    auto enviaTexto = [&](const std::string& texto, const std::function<void()>& naPrimeiraPausa) {
        for (std::size_t i = 0; i < texto.size(); ++i) {
            porta_.EscreveByte(static_cast<std::uint8_t>(texto[i]));
            const std::chrono::nanoseconds instante = saiu();
            estado_.TicksOcioso = 0;
            if (i == 0 && naPrimeiraPausa)
                naPrimeiraPausa();
            pausaDesde(instante, PausaByte);
        }
    };

    enviaQuadro(protocolo::Nome, PausaQuadro);
    enviaTexto(nome, {});
    enviaQuadro(protocolo::FimNome, PausaNome);
    enviaQuadro(protocolo::Conteudo, PausaNome);
    int posicao = 0;
    for (const std::string& linha : linhas) {
        posicao = std::min(posicao + 1, maximo);
        const auto moveBarra = [&] {
            if (VistaProgresso* vista = fMSGProgress())
                vista->DefineBarra(posicao, maximo);
        };
        if (linha.empty())
            moveBarra();
        enviaTexto(linha, moveBarra);
        porta_.EscreveByte(CR);
        porta_.EscreveByte(LF);
    }
    pausaDesde(saiu(), PausaQuadro);
    enviaQuadro(protocolo::FimConteudo, PausaQuadro);
    enviaQuadro(protocolo::FimTroca, PausaQuadro);

    Desfecho("Dicionário " + Cp1252ParaUtf8(nome) + " enviado ao Palm");
    // The view outlives the upload, unless the line went away meanwhile.
    if (VistaProgresso* vista = fMSGProgress())
        vista->Fecha();
}

} // namespace kvr::link
