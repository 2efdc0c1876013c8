// A seeded random walk of what a user, another program and the handheld do, run against the window's
// session and the link engine (no widget), checked after every step against the model of ModeloDic.h:
// - a dictionary changes only by a whole transfer, a command the user confirmed, or another program;
// - the drop-down lists the folder's dictionaries and stands on the one the model says is loaded; the
//   list shows that dictionary as it was read; the row marked selected is the one the user chose;
// - a command refused leaves the files as they were; a damaged or cut transfer stores nothing;
// - no temporary file outlives its communication, and "recebido" is said only of a stored dictionary;
// - no version the user had is lost while fewer than 20 newer versions of that name exist: the copies
//   in Dic/anteriores are the last 20 versions each replace, delete or restore took away, in the order
//   they were kept whatever the wall clock said (it jumps about, to 2000 and back), nothing of an empty
//   file nor the newest version again, refused downloads apart (the last 10), older programs' copies first.
// Its steps: add, click, type, delete a feature (answering Yes, sometimes after a download arrived
// while the question was open), choose, create and delete dictionaries, uploads, downloads whole, cut
// or with a damaged frame, time-outs, Cancelar, another program rewriting or deleting a dictionary or
// putting a FIFO or a file far too large in its place, a hidden "*" file beside them, and restoring
// kept copies (of deleted dictionaries too) from what the copies dialog lists.
//
// KVR_MODELO_SEMENTE replays one seed; KVR_MODELO_PASSOS and KVR_MODELO_SEMENTES size the walk
// (scripts/passeio-longo.sh runs long walks); KVR_MODELO_HISTORICO=1 prints each seed's last steps.
#include <QCoreApplication>
#include <chrono>
#include <gtest/gtest.h>
#include <cstdlib>
#include <array>
#include <fstream>
#include <random>
#include <sstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "ModeloDic.h"
#include "Sorteio.h"
#include "PalmSimulado.h"
#include "link/LigacaoPalm.h"
#include "sessao/SessaoDic.h"
#include "store/ArquivoDic.h"
#include "store/Erros.h"
#include "store/GravacaoAtomica.h"
#include "support/Arquivos.h"
#include "support/Falsos.h"
#include "support/Progresso.h"
#include "support/RelogioCivil.h"

namespace kvr::teste {
namespace {

using namespace modelo;
using protocolo::Quadro;

// For the summary line: how many downloads the walk sent, and how many of them had a damaged frame.
int Downloads = 0;
int DownloadsDanificados = 0;
// And how many undos and redos, moves, duplicates and imports wrote a file.
int Voltas = 0, Movidas = 0, Duplicados = 0, Importados = 0;

class PasseioSessao : private Sorteio {
public:
    using Sorteio::Historico;
    PasseioSessao(unsigned semente, const fs::path& raiz) : Sorteio(semente), pasta_(raiz / "Dic")
    {
        fs::create_directories(pasta_);
        for (int i = 0; i < 4; ++i) {
            const std::string nome = NomeDicionario();
            if (!m_.Existe(nome))
                Grava(nome + ".TXT", Conteudo());
        }
#ifndef _WIN32 // Windows allows no "*" in a file name
        if (Moeda(50))
            Grava("*OCULTO.TXT", Serializa(Feicoes(2))); // listed in the catalogue, never in the drop-down
#endif
        // Copies an older program kept, named by their time only.
        for (int i = Sorteia(3); i > 0; --i) {
            const std::string nome = NomeDicionario();
            fs::create_directories(pasta_ / "anteriores");
            for (int k = 1 + Sorteia(3), dia = 1; k > 0; --k, ++dia) {
                const std::string conteudo = Serializa(Feicoes(3));
                const fs::path arquivo = pasta_ / "anteriores" / (nome + "-202501" + (dia < 10 ? "0" : "") + std::to_string(dia) + "-120000.TXT");
                if (fs::exists(arquivo))
                    continue;
                EscreveArquivo(arquivo, conteudo);
                copias_.Antiga(nome, conteudo);
            }
        }
        sessao_ = std::make_unique<sessao::SessaoDic>(pasta_);
        ligacao_ = std::make_unique<link::LigacaoPalm>(porta_, relogio_, *sessao_);
        // One message at most per communication (with the pause after it, where its stragglers arrive).
        ligacao_->DefineFabricaProgresso([this](link::LigacaoPalm& ligacao) -> link::VistaProgresso* {
            relatos_ = 0;
            return new VistaFalsa(ligacao);
        });
        ligacao_->DefineRelator([this](const link::Desfecho&) {
            if (++relatos_ > 1)
                Falha("more than one message in one communication");
        });
        sessao_->Inicia(true);
        m_.Recarrega(false);
        for (const Pasta::Entrada& item : m_.Itens())
            if (item.legivel) {
                m_.Carrega(item.nome);
                break;
            }
        Confere("start");
    }
    ~PasseioSessao()
    {
        ligacao_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool Passo(int numero)
    {
        passo_ = numero;
        // The wall clock a copy is dated by jumps now and then, back as far as 2000.
        if (Moeda(10))
            relogioCivil_.Define(Instante(2000 + Sorteia(31), 1 + Sorteia(12), 1 + Sorteia(28), Sorteia(24), Sorteia(60), 0));
        const int escolha = Sorteia(120);
        try {
            if (escolha < 16)
                Inclui();
            else if (escolha < 24)
                Clica();
            else if (escolha < 28)
                Altera();
            else if (escolha < 32)
                Digita();
            else if (escolha < 42)
                ExcluiFeicao();
            else if (escolha < 50)
                Escolhe();
            else if (escolha < 55)
                Novo();
            else if (escolha < 59)
                ExcluiDicionario();
            else if (escolha < 76)
                Download();
            else if (escolha < 80)
                Envia();
            else if (escolha < 86)
                PassaTempo();
            else if (escolha < 88)
                Cancela();
            else if (escolha < 94)
                OutroPrograma();
            else if (escolha < 100)
                Restaura();
            else if (escolha < 106)
                DesfazOuRefaz(true);
            else if (escolha < 110)
                DesfazOuRefaz(false);
            else if (escolha < 115)
                Move();
            else if (escolha < 117)
                Duplica();
            else
                Importa();
        } catch (const std::exception& erro) {
            Falha(std::string("unexpected error: ") + erro.what());
        }
        Confere(acao_);
        return falhas_ == 0;
    }

private:
    // A dictionary's content: mostly well formed, sometimes from an editor (LF), sometimes with a line
    // of no known type (the program shows it as far as it reads and lets nobody change it).
    std::string Conteudo()
    {
        const std::vector<Feicao> feicoes = Feicoes(5);
        switch (Sorteia(8)) {
        case 0: return Serializa(feicoes, "\n");
        case 1: return Serializa(feicoes) + "XX,ESTRANHA,0,\r\n";
        default: return Serializa(feicoes);
        }
    }

    // ----------------------------------------------------------------- the folder
    // Whether another program's new file would land on one already there: on Windows, in any letter case.
    bool OcupaNome(const std::string& arquivo) const
    {
#ifdef _WIN32
        return m_.Existe(arquivo.substr(0, arquivo.size() - 4));
#else
        return m_.arquivos.count(arquivo) > 0;
#endif
    }
    void Grava(const std::string& arquivo, const std::string& bytes)
    {
        EscreveArquivo(pasta_ / arquivo, bytes);
        m_.arquivos[arquivo] = {Arquivo::Tipo::Comum, bytes};
    }
    std::map<std::string, std::string> Disco(int* temporarios)
    {
        std::map<std::string, std::string> disco;
        *temporarios = 0;
        for (const auto& entrada : fs::directory_iterator(pasta_)) {
            const std::string nome = entrada.path().filename().u8string();
            if (nome.rfind(std::string(PrefixoTemporario), 0) == 0) {
                ++*temporarios;
                continue;
            }
            if (entrada.is_directory())
                continue;
            const auto noModelo = m_.arquivos.find(nome);
            if (noModelo != m_.arquivos.end() && noModelo->second.tipo != Arquivo::Tipo::Comum) {
                disco[nome] = "<especial>";
                continue;
            }
            // A file is read again only when its size or time changed since it was last read.
            std::error_code ec;
            const auto marca = std::make_pair(static_cast<long long>(fs::file_size(entrada.path(), ec)),
                                              static_cast<long long>(fs::last_write_time(entrada.path(), ec).time_since_epoch().count()));
            auto& lido = lidos_[nome];
#ifdef _WIN32
            // Two quick rewrites of one size can keep one file time there: read it every time.
            lido.first = {-1, -1};
#endif
            if (lido.first != marca) {
                lido.first = marca;
                lido.second = LeArquivo(entrada.path());
            }
            disco[nome] = lido.second;
        }
        return disco;
    }

    // ----------------------------------------------------------------- the user
    // The user fills the editor: a name, a type and a time whose minutes are now and then out of range.
    struct Preenchido {
        std::string nome;
        int tipo, h, m, s;
        int Segundos() const { return h * 3600 + m * 60 + s; }
        bool TempoValido() const { return m < 60 && Segundos() <= 65535; }
        Feicao ComoFeicao() const
        {
            static const std::uint8_t tipos[] = {5, 9, 17};
            return {tipos[tipo], nome, static_cast<std::uint16_t>(Segundos())};
        }
    };
    Preenchido PreencheEditor(const std::string& comando, const std::string& nome)
    {
        const int tipo = Sorteia(3);
        const int h = Sorteia(19), m = Moeda(5) ? 60 + Sorteia(40) : Sorteia(60), s = Sorteia(60);
        Anota(comando + " " + nome + " type " + std::to_string(tipo) + " " + std::to_string(h) + ":" + std::to_string(m)
              + ":" + std::to_string(s));
        char texto[3][4];
        std::snprintf(texto[0], 4, "%02d", h);
        std::snprintf(texto[1], 4, "%02d", m);
        std::snprintf(texto[2], 4, "%02d", s);
        sessao_->MudaEditor({nome, texto[0], texto[1], texto[2], tipo});
        m_.selecionada = false;
        return {nome, tipo, h, m, s};
    }

    // Runs a command that must write the loaded table when `grava`, unless another program changed its
    // file since it was read: then it must refuse, and the table is read again. True when it wrote.
    template <class Comando>
    bool Escreve(bool grava, const std::string& qual, Comando comando)
    {
        const bool desatualizado = grava && m_.Desatualizado();
        bool erro = false;
        try {
            comando();
        } catch (const ErroTabelaDesatualizada&) {
            erro = true;
        }
        if (desatualizado) {
            if (!erro)
                Falha(qual + " wrote over another program's change");
            // The table as the user had it is kept, so another program's change loses no version.
            copias_.Versao(*m_.carregado, Serializa(m_.tabela.feicoes));
            m_.RelePosMudanca();
            return false;
        }
        if (erro && !grava)
            Falha("a refused " + qual + " reported a stale table");
        return grava;
    }
    void GravouTabela()
    {
        const std::string antes = m_.lido;
        m_.lido = Serializa(m_.tabela.feicoes);
        m_.arquivos[*m_.ArquivoExato(*m_.carregado)].bytes = m_.lido;
        m_.Registra(antes, m_.lido);
    }

    void Inclui()
    {
        const Preenchido p = PreencheEditor("Incluir", NomeFeicao());
        // What must come of it, decided before the program runs.
        const bool grava = m_.carregado && m_.tabela.inteira && p.TempoValido()
                           && std::none_of(m_.tabela.feicoes.begin(), m_.tabela.feicoes.end(),
                                           [&](const Feicao& f) { return f.nome == p.nome; });
        if (Escreve(grava, "an add", [&] { sessao_->Inclui(); })) {
            m_.tabela.feicoes.push_back(p.ComoFeicao());
            GravouTabela();
            m_.destaque = static_cast<int>(m_.tabela.feicoes.size()) - 1;
            m_.selecionada = false;
            m_.clicada = false;
        }
    }

    void Clica()
    {
        const int n = static_cast<int>(m_.tabela.feicoes.size());
        if (n == 0 || n != static_cast<int>(sessao_->Feicoes().size()))
            return;
        const int linha = Sorteia(n);
        Anota("click row " + std::to_string(linha));
        sessao_->Clica(sessao_->Feicoes()[static_cast<std::size_t>(linha)].Registro);
        m_.destaque = linha;
        m_.selecionada = true;
        m_.clicada = true;
    }

    // Changes the clicked row: its own name again, another row's, or a new one.
    void Altera()
    {
        const bool temAlvo = m_.clicada && m_.destaque >= 0 && m_.destaque < static_cast<int>(m_.tabela.feicoes.size());
        const Preenchido p = PreencheEditor(
            "Alterar to", temAlvo && Moeda(40) ? m_.tabela.feicoes[static_cast<std::size_t>(m_.destaque)].nome : NomeFeicao());
        bool repetido = false;
        for (std::size_t i = 0; i < m_.tabela.feicoes.size(); ++i)
            repetido = repetido || (static_cast<int>(i) != m_.destaque && m_.tabela.feicoes[i].nome == p.nome);
        const bool grava = m_.carregado && m_.tabela.inteira && temAlvo && p.TempoValido() && !repetido;
        if (Escreve(grava, "a change", [&] { sessao_->Altera(); })) {
            m_.tabela.feicoes[static_cast<std::size_t>(m_.destaque)] = p.ComoFeicao();
            GravouTabela();
            m_.selecionada = true; // still the editor's row
        }
    }

    void Digita()
    {
        Anota("type in the editor");
        sessao::Editor editor = sessao_->EditorAtual();
        editor.Nome += "X";
        sessao_->MudaEditor(editor);
        m_.selecionada = false;
    }

    void ExcluiFeicao()
    {
        const bool duranteADownload = Moeda(20);
        Anota(std::string("Excluir feature") + (duranteADownload ? " (a download arrives during the question)" : ""));
        const bool pergunta = m_.selecionada && m_.tabela.inteira;
        const std::optional<std::string> dicionario = m_.carregado;
        const std::optional<Feicao> alvo =
            pergunta ? std::optional<Feicao>(m_.tabela.feicoes.at(static_cast<std::size_t>(m_.destaque))) : std::nullopt;
        const sessao::PedidoFeicao pedido = sessao_->PedeExclusaoFeicao();
        if (pedido.Questao.has_value() != pergunta) {
            Falha(pergunta ? "no question about the selected feature" : "a question with no feature selected");
            return;
        }
        if (!pergunta) {
            if (!m_.tabela.feicoes.empty() && !m_.selecionada) {
                m_.destaque = 0; // the refusal highlights row 0, and selects nothing
                m_.clicada = false;
            }
            return;
        }
        if (duranteADownload)
            Download();
        // The answer acts on the feature asked about, in the dictionary asked about, or on nothing.
        const bool mesmo = m_.carregado == dicionario && m_.tabela.inteira;
        const auto achada = std::find(m_.tabela.feicoes.begin(), m_.tabela.feicoes.end(), *alvo);
        const bool apaga = mesmo && achada != m_.tabela.feicoes.end();
        if (Escreve(apaga, "a delete", [&] { sessao_->ExcluiFeicao(pedido.Alvo); })) {
            m_.tabela.feicoes.erase(achada);
            GravouTabela();
            m_.Carrega(*m_.carregado); // read back, then the catalogue again
            m_.Recarrega(true);
        }
    }

    void Escolhe()
    {
        std::vector<Pasta::Entrada> itens;
        for (const Pasta::Entrada& e : m_.Itens())
            if (e.legivel)
                itens.push_back(e);
        if (itens.empty())
            return;
        const Pasta::Entrada item = itens[static_cast<std::size_t>(Sorteia(static_cast<int>(itens.size())))];
        Anota("choose " + item.nome);
        // The user picks the item showing that name; its entry is the program's business. A file gone
        // since the list was read fails to read, and is then shown empty and unchangeable.
        const bool falha = m_.LeituraFalha(item.nome);
        bool falhou = false;
        for (const sessao::ItemDicionario& i : sessao_->Dicionarios()) {
            if (i.Nome != item.nome)
                continue;
            try {
                sessao_->Escolhe(i.Entrada);
            } catch (const ErroStore&) {
                falhou = true;
            }
        }
        if (falhou != falha)
            Falha(falha ? "a dictionary that cannot be read was read" : "a readable dictionary failed to read");
        m_.Carrega(item.nome);
    }

    void Novo()
    {
        std::string nome = Moeda(80) ? NomeDicionario() : "NOVO" + std::to_string(Sorteia(3));
        Anota("Novo " + nome);
        const bool listado = std::any_of(m_.visto.begin(), m_.visto.end(), [&](const Pasta::Entrada& e) { return e.nome == nome; });
        const bool cria = !m_.Existe(nome) && !listado && m_.DicionariosNaPasta() < 31;
        const sessao::Criacao criacao = sessao_->CriaDicionario(nome);
        if (criacao.Criado != cria)
            Falha(cria ? "a new dictionary was refused" : "a dictionary was made over an existing name");
        if (cria) {
            m_.arquivos[nome + ".TXT"] = {Arquivo::Tipo::Comum, ""};
            m_.Recarrega(false);
            m_.Carrega(nome);
        }
    }

    void ExcluiDicionario()
    {
        const bool duranteADownload = Moeda(20);
        Anota(std::string("Excluir dictionary") + (duranteADownload ? " (a download arrives during the question)" : ""));
        const std::optional<std::string> perguntado = m_.carregado;
        const sessao::PedidoDicionario pedido = sessao_->PedeExclusaoDicionario();
        if (duranteADownload)
            Download();
        // A file far too large in its place cannot be kept among the copies, so it is not deleted.
        const std::optional<std::string> arquivo = perguntado ? m_.ArquivoExato(*perguntado) : std::nullopt;
        const bool grande = arquivo && m_.arquivos.at(*arquivo).tipo == Arquivo::Tipo::Grande;
        std::optional<sessao::PedidoDicionario> denovo;
        try {
            denovo = sessao_->ExcluiDicionario(pedido.Alvo);
        } catch (const ErroES&) {
            if (!grande)
                throw;
            return;
        }
        if (grande)
            Falha("a dictionary was deleted whose copy could not be kept");
        if (perguntado && !m_.LeituraFalha(*perguntado)) {
            if (denovo)
                Falha("asked again although the dictionary asked about is still there");
            copias_.Versao(*perguntado, m_.arquivos.at(*m_.ArquivoExato(*perguntado)).bytes);
            m_.arquivos.erase(*m_.ArquivoExato(*perguntado));
        } else if (perguntado) {
            // Gone meanwhile: asked again about the one shown now, if one is (answered No here).
            m_.Recarrega(true);
            if (denovo.has_value() != m_.carregado.has_value())
                Falha("the question is asked again only about a dictionary shown now");
            if (denovo)
                return;
        }
        m_.Recarrega(false);
    }

    // ----------------------------------------------------------------- the handheld
    // The bytes arrive; receive events take them, and an upload they begin runs its steps to its end.
    void Entrega(const std::string& bytes)
    {
        porta_.Chega(bytes);
        for (int volta = 0; volta < 10000 && (ligacao_->BytesPorTratar() || ligacao_->EnvioEmCurso()); ++volta) {
            ligacao_->VaComm1RxChar();
            if (ligacao_->EnvioEmCurso())
                relogio_.CompletaAgendados();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A download whole, cut off, or with one flipped or lost byte in one of its frames.
    void Download()
    {
        std::string nome = Moeda(85) ? NomeDicionario() : "NOVO" + std::to_string(Sorteia(3));
        const int ruido = Sorteia(20);
        bool utilizavel = true;
        if (ruido == 0) {
            for (char& c : nome) // another letter case: the same dictionary, if there is one
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (ruido == 1) {
            static const char* const inuteis[] = {"..", " ", "*X"};
            nome = inuteis[Sorteia(3)];
            utilizavel = false;
        }
        const std::string conteudo = Conteudo();
        // Frames 1, 3, 4, 5, 6 and 255; the stream stops after `ate` of them (6: whole).
        const int ate = Moeda(70) ? 6 : Sorteia(6);
        const int danificado = Moeda(25) ? 1 + Sorteia(4) : -1; // in frame 3, 4, 5 or 6
        const bool perdido = Moeda(50);
        static const std::uint8_t codigos[] = {1, 3, 4, 5, 6, 255};
        std::string bytes;
        for (int i = 0; i < ate; ++i) {
            std::string quadro = Quadro(codigos[i]);
            if (i == danificado) {
                const int onde = Sorteia(5);
                if (perdido)
                    quadro.erase(static_cast<std::size_t>(onde), 1);
                else
                    quadro[static_cast<std::size_t>(onde)] ^= static_cast<char>(1 << Sorteia(8));
            }
            bytes += quadro;
            if (codigos[i] == 3)
                bytes += nome;
            if (codigos[i] == 5)
                bytes += conteudo;
        }
        // A lost byte can leave the line in the middle of a frame's prefix; the steps stay independent
        // when a byte that is no 0xFF ends it (the next frame of a handheld that goes on does the same).
        int prefixo = 0;
        for (const char c : bytes)
            prefixo = prefixo == 4 ? 0 : c == '\xFF' ? prefixo + 1 : 0;
        if (prefixo > 0)
            bytes += '\0';
        ++Downloads;
        DownloadsDanificados += danificado >= 0 && danificado < ate;
        Anota("download " + nome + " up to frame " + std::to_string(ate ? codigos[ate - 1] : 0)
              + (danificado >= 0 && danificado < ate ? " damaged in frame " + std::to_string(codigos[danificado]) : ""));

        // What must come of it. Frames 3 to 6 whole and in order, a name that can be a dictionary's, a
        // place that is a dictionary's (or none yet), content that reads whole: stored. Anything else:
        // nothing.
        const bool quadrosInteiros = ate >= 5 && (danificado < 0 || danificado >= ate);
        const std::optional<std::string> existente = utilizavel ? m_.ArquivoComum(nome) : std::nullopt;
        const bool especial = utilizavel && !existente && m_.Existe(nome);
        const bool lugar = existente ? m_.arquivos.at(*existente).tipo == Arquivo::Tipo::Comum
                                     : !especial && m_.DicionariosNaPasta() < 31;
        const bool guarda = quadrosInteiros && utilizavel && lugar && Le(conteudo).inteira && NaForma(conteudo);
        const bool fim = ate == 6; // the end of exchange, never damaged here
        const std::string alvo = existente ? *existente : nome + ".TXT";
        const std::string recebido = alvo.substr(0, alvo.size() - 4);

        if (ate >= 1)
            pendente_.reset(); // its code 1 begins a new exchange: an earlier one's stored dictionary no longer waits
        Entrega(bytes);
        if (guarda && !fim)
            pendente_ = recebido; // stored, its end of exchange still to come
        // What it replaced is kept; what could not be taken is kept apart, under the name it came with.
        if (guarda && existente && m_.arquivos.at(*existente).bytes != conteudo)
            copias_.Versao(recebido, m_.arquivos.at(*existente).bytes);
        if (quadrosInteiros && utilizavel && lugar && !(Le(conteudo).inteira && NaForma(conteudo)))
            copias_.Recusada(recebido, conteudo);
        if (guarda) {
            m_.arquivos[alvo] = {Arquivo::Tipo::Comum, conteudo};
            // The window hears of the file at its close: a loaded table of that file is read again.
            if (m_.carregado && Maiusculas(*m_.carregado) == Maiusculas(recebido)) {
                m_.TerminaHistoria();
                m_.RelePosMudanca();
            }
            else
                m_.Recarrega(true);
        }
        if (fim) {
            // The end of exchange shows what was stored; after a refusal or a damaged transfer, nothing.
            if (guarda) {
                m_.Recarrega(false);
                const std::optional<Pasta::Entrada> item = m_.ItemDe(recebido);
                if (item && item->legivel)
                    m_.Carrega(recebido);
            }
            // Every end of exchange tells how it ended: "recebido" only of a stored dictionary.
            const bool disseRecebido = sessao_->Situacao().find("recebido do Palm") != std::string::npos;
            if (disseRecebido != guarda)
                Falha(guarda ? "a stored dictionary was not told" : "\"recebido\" said of nothing stored");
        }
    }

    // "Salvar no Palm" with the simulated handheld taking the dictionary; now and then a download arrives
    // while the question is open. The Yes sends the dictionary asked about, whatever is shown by then.
    void Envia()
    {
        if (ligacao_->fMSGProgress() || !m_.carregado)
            return;
        const bool duranteADownload = MoedaAvulsa(20);
        Anota(std::string("Salvar no Palm") + (duranteADownload ? " (a download arrives during the question)" : ""));
        const std::string perguntado = *m_.carregado;
        const sessao::PedidoEnvio pedido = sessao_->PedeEnvio();
        if (!pedido.Questao) {
            Falha("no question about the dictionary shown");
            return;
        }
        if (duranteADownload) {
            TrocaSequencia();
            Download();
            TrocaSequencia();
        }
        if (ligacao_->fMSGProgress())
            return; // the window refuses it: a communication is under way (answered No here)
        const std::optional<std::string> arquivo = m_.ArquivoExato(perguntado);
        const bool sumiu = !arquivo || m_.arquivos.at(*arquivo).tipo == Arquivo::Tipo::Fifo;
        const std::variant<sessao::Desfecho, std::string> confirmado = sessao_->ConfirmaEnvio(pedido.Alvo);
        if (std::holds_alternative<sessao::Desfecho>(confirmado) != sumiu) {
            Falha(sumiu ? "an upload of a dictionary that is gone was let through" : "an upload was refused for nothing");
            return;
        }
        if (sumiu) {
            m_.Recarrega(true);
            return;
        }
        if (std::get<std::string>(confirmado) != perguntado)
            Falha("the upload was let through for another dictionary than the one asked about");
        sim::PalmSimulado palm(pasta_.parent_path() / "palm", [this](std::string_view b) { porta_.Chega(std::string(b)); });
        porta_.aoEscrever = [&palm](const Escrita& e) { palm.Recebe(e.Bytes); };
        ligacao_->PedeEnvio(std::get<std::string>(confirmado));
        for (int i = 0; i < 4; ++i) {
            Entrega({});
            relogio_.Avanca(200);
        }
        Entrega({});
        porta_.aoEscrever = nullptr;
        // What the handheld got is the file of the dictionary asked about, line by line with CR LF.
        if (m_.LeituraFalha(perguntado)) {
            if (!palm.Recebidos().empty())
                Falha("a dictionary whose file is gone was sent");
            return;
        }
        std::string linhas;
        const std::string& bytes = m_.arquivos.at(*arquivo).bytes;
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t fim = std::min(bytes.find_first_of("\r\n", i), bytes.size());
            linhas += bytes.substr(i, fim - i) + "\r\n";
            i = fim + (fim + 1 < bytes.size() && bytes[fim] == '\r' && bytes[fim + 1] == '\n' ? 2 : 1);
        }
        if (palm.Recebidos().size() != 1)
            Falha("the upload did not reach the handheld");
        else if (palm.Recebidos()[0].Conteudo != linhas)
            Falha("the upload sent other lines than the file holds");
        else if (palm.Recebidos()[0].Nome != perguntado)
            Falha("the upload sent another dictionary than the one asked about");
    }

    void PassaTempo()
    {
        static const int tempos[] = {200, 1000, 6200};
        const int ms = tempos[Sorteia(3)];
        Anota("time passes: " + std::to_string(ms) + " ms");
        const bool aberta = ligacao_->fMSGProgress() != nullptr;
        relogio_.Avanca(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // When the idle time-out ends a communication whose dictionary was stored but whose end never
        // came, it ends as that end would have: the dictionary received, and shown. (When the time-out
        // strikes is the clock's business; what it does is the model's.)
        if (aberta && !ligacao_->fMSGProgress() && pendente_) {
            m_.Recarrega(false);
            const std::optional<Pasta::Entrada> item = m_.ItemDe(*pendente_);
            if (item && item->legivel)
                m_.Carrega(*pendente_);
            if (sessao_->Situacao().find("recebido do Palm") == std::string::npos)
                Falha("a stored dictionary's communication timed out without telling it was received");
        }
        if (!ligacao_->fMSGProgress())
            pendente_.reset();
    }

    void Cancela()
    {
        auto* vista = dynamic_cast<VistaFalsa*>(ligacao_->fMSGProgress());
        if (!vista)
            return;
        Anota("Cancelar");
        vista->Cancela();
        pendente_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Another program rewrites or removes a dictionary, or puts in its place something that is none.
    void OutroPrograma()
    {
        std::vector<std::string> comuns;
        for (const auto& [nome, arquivo] : m_.arquivos)
            if (arquivo.tipo == Arquivo::Tipo::Comum)
                comuns.push_back(nome);
        const int tipo = Sorteia(10);
        if (tipo < 6 && !comuns.empty()) {
            const std::string alvo = comuns[static_cast<std::size_t>(Sorteia(static_cast<int>(comuns.size())))];
            Anota("another program rewrites " + alvo);
            Grava(alvo, Conteudo());
        } else if (tipo < 7 && !comuns.empty()) {
            const std::string alvo = comuns[static_cast<std::size_t>(Sorteia(static_cast<int>(comuns.size())))];
            Anota("another program removes " + alvo);
            fs::remove(pasta_ / alvo);
            m_.arquivos.erase(alvo);
        } else if (tipo < 8) {
            const std::string nome = NomeDicionario() + ".TXT";
            if (OcupaNome(nome))
                return;
#ifdef _WIN32
            return; // no FIFOs on Windows
#else
            Anota("a FIFO appears as " + nome);
            ::mkfifo((pasta_ / nome).c_str(), 0600);
            m_.arquivos[nome] = {Arquivo::Tipo::Fifo, {}};
#endif
        } else if (tipo < 9) {
            const std::string nome = NomeDicionario() + ".TXT";
            if (OcupaNome(nome))
                return;
            Anota("a file far too large appears as " + nome);
            {
                std::ofstream grande(pasta_ / nome, std::ios::binary);
                grande.seekp(1024 * 1024 + 10);
                grande.put('x');
            }
            m_.arquivos[nome] = {Arquivo::Tipo::Grande, {}};
        } else {
            Anota("another program writes a new dictionary");
            const std::string nome = "NOVO" + std::to_string(Sorteia(3)) + ".TXT";
            if (!m_.Existe(nome.substr(0, nome.size() - 4)))
                Grava(nome, Conteudo());
        }
    }

    // "Cópias guardadas", Restaurar: a copy the dialog lists, of any name, a deleted one too.
    void Restaura()
    {
        const sessao::Copias copias = sessao_->CopiasGuardadas();
        // The dialog lists every name with copies, and the dictionary shown.
        std::vector<std::string> nomes = copias_.Nomes(), listados;
        if (m_.carregado && std::find(nomes.begin(), nomes.end(), *m_.carregado) == nomes.end())
            nomes.push_back(*m_.carregado);
        std::sort(nomes.begin(), nomes.end());
        for (const sessao::DicionarioComCopias& d : copias.Dicionarios)
            listados.push_back(d.Nome);
        if (listados != nomes) {
            Falha("the copies dialog lists " + Junta(listados) + ", not " + Junta(nomes));
            return;
        }
        std::vector<const sessao::DicionarioComCopias*> comCopias;
        for (const sessao::DicionarioComCopias& d : copias.Dicionarios)
            if (!d.Lista.empty())
                comCopias.push_back(&d);
        if (comCopias.empty())
            return;
        const sessao::DicionarioComCopias& dicionario = *comCopias[static_cast<std::size_t>(Sorteia(static_cast<int>(comCopias.size())))];
        const std::string& nome = dicionario.Nome;
        // Newest first, in the order they were kept.
        const std::vector<ModeloCopias::Copia> esperadas = copias_.Listadas(nome);
        std::vector<std::string> vistas, previstas;
        for (const sessao::CopiaMostrada& c : dicionario.Lista)
            vistas.push_back(Visivel(LeArquivo(c.Caminho)) + (c.Recusada ? "(recusada)" : ""));
        for (const ModeloCopias::Copia& c : esperadas)
            previstas.push_back(Visivel(c.conteudo) + (c.recusada ? "(recusada)" : ""));
        if (vistas != previstas) {
            Falha("the copies of " + nome + " are listed " + Junta(vistas) + ", not " + Junta(previstas));
            return;
        }
        const std::optional<std::string> atual = m_.ArquivoComum(nome);
        if (dicionario.Excluido != !atual)
            Falha(nome + (atual ? " is marked deleted" : " is not marked deleted"));
        const std::size_t qual = static_cast<std::size_t>(Sorteia(static_cast<int>(esperadas.size())));
        const ModeloCopias::Copia& copia = esperadas[qual];
        Anota("restore copy " + std::to_string(qual) + " of " + nome + (atual ? "" : " (deleted)"));

        // What must come of it: only a whole dictionary goes back; a deleted one under Novo's limit of 31;
        // nothing over a file far too large; the file it replaces (unless it holds those very bytes) kept.
        const bool inteira = Le(copia.conteudo).inteira;
        const bool grande = atual && m_.arquivos.at(*atual).tipo == Arquivo::Tipo::Grande;
        const bool especial = !atual && m_.Existe(nome);
        const bool limite = !atual && m_.DicionariosNaPasta() >= 31;
        const bool restaura = inteira && !grande && !especial && !limite;
        bool erro = false;
        sessao::Desfecho desfecho;
        try {
            desfecho = sessao_->RestauraCopia(nome, dicionario.Lista[qual]);
        } catch (const ErroStore&) {
            erro = true;
        }
        if (restaura == (erro || desfecho.Recusa.has_value())) {
            Falha(restaura ? "a whole copy was not restored" : "a copy that could not be restored was");
            return;
        }
        if (limite && !desfecho.Recusa)
            Falha("a deleted dictionary came back as a 32nd");
        if (!restaura)
            return;
        const std::string arquivo = atual ? *atual : nome + ".TXT";
        if (atual && m_.arquivos.at(*atual).bytes != copia.conteudo)
            copias_.Versao(arquivo.substr(0, arquivo.size() - 4), m_.arquivos.at(*atual).bytes);
        m_.arquivos[arquivo] = {Arquivo::Tipo::Comum, copia.conteudo};
        // The restored dictionary is shown, read from its file.
        m_.Recarrega(true);
        std::optional<std::string> item;
        for (const Pasta::Entrada& e : m_.Itens())
            if (e.nome == nome || (!item && Maiusculas(e.nome) == Maiusculas(nome)))
                item = e.nome;
        if (item)
            m_.Carrega(*item);
    }

    static std::string Visivel(const std::string& bytes)
    {
        std::string texto;
        for (const char c : bytes)
            texto += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        return texto;
    }

    // The copies on disk are what the model kept, no more, no less, in the order they were kept.
    void ConfereCopias()
    {
        struct NoDisco {
            std::vector<std::pair<std::tuple<long, std::string, long>, std::string>> versoes, recusadas;
        };
        std::map<std::string, NoDisco> disco;
        for (const bool recusadas : {false, true}) {
            const fs::path pasta = recusadas ? pasta_ / "anteriores" / "recusados" : pasta_ / "anteriores";
            std::error_code ec;
            for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
                const std::string arquivo = it->path().filename().u8string();
                if (it->is_directory() || arquivo.rfind(std::string(PrefixoTemporario), 0) == 0)
                    continue;
                const std::optional<NomeDeCopia> copia = LeNomeDeCopia(arquivo);
                if (!copia) {
                    Falha("a file that is no copy in the folder of copies: " + arquivo);
                    continue;
                }
                // A copy is never rewritten under its name: each is read once.
                auto lida = copiasLidas_.find(it->path().u8string());
                if (lida == copiasLidas_.end())
                    lida = copiasLidas_.emplace(it->path().u8string(), LeArquivo(it->path())).first;
                auto& lista = recusadas ? disco[copia->nome].recusadas : disco[copia->nome].versoes;
                lista.push_back({{copia->ordem, copia->carimbo, copia->sufixo}, lida->second});
            }
        }
        std::vector<std::string> nomes = copias_.Nomes();
        for (const auto& [nome, copias] : disco)
            nomes.push_back(nome);
        std::sort(nomes.begin(), nomes.end());
        nomes.erase(std::unique(nomes.begin(), nomes.end()), nomes.end());
        for (const std::string& nome : nomes) {
            for (const bool recusadas : {false, true}) {
                auto lista = recusadas ? disco[nome].recusadas : disco[nome].versoes;
                std::sort(lista.begin(), lista.end());
                std::vector<std::string> vistas, previstas;
                for (const auto& copia : lista)
                    vistas.push_back(copia.second);
                for (const ModeloCopias::Copia& c :
                     copias_.DoTipo(nome, recusadas, recusadas ? ModeloCopias::Recusadas : ModeloCopias::Versoes))
                    previstas.push_back(c.conteudo);
                if (vistas == previstas)
                    continue;
                // Named as the invariant it breaks, when it does.
                for (std::size_t i = 0; i < previstas.size(); ++i)
                    if (std::find(vistas.begin(), vistas.end(), previstas[i]) == vistas.end())
                        Falha(std::string(recusadas ? "refused download" : "version") + " \"" + Visivel(previstas[i])
                              + "\" of " + nome + " lost with only " + std::to_string(previstas.size() - 1 - i)
                              + " newer");
                std::vector<std::string> a, b;
                for (const std::string& v : vistas)
                    a.push_back(Visivel(v));
                for (const std::string& v : previstas)
                    b.push_back(Visivel(v));
                Falha(std::string(recusadas ? "refused copies" : "versions") + " of " + nome + " on disk " + Junta(a)
                      + ", expected " + Junta(b));
            }
        }
    }

    // ----------------------------------------------------------------- the Editar menu
    // Desfazer or Refazer: the file goes back or forward to the state the model's history holds.
    void DesfazOuRefaz(bool desfaz)
    {
        Anota(desfaz ? "Desfazer" : "Refazer");
        const bool grava = (desfaz ? m_.PodeDesfazer() : m_.PodeRefazer()) && m_.tabela.inteira;
        if (!Escreve(grava, desfaz ? "an undo" : "a redo", [&] { desfaz ? sessao_->Desfaz() : sessao_->Refaz(); }))
            return;
        ++Voltas;
        m_.posicao = desfaz ? m_.posicao - 1 : m_.posicao + 1;
        m_.arquivos[*m_.ArquivoExato(*m_.carregado)].bytes = m_.estados[m_.posicao];
        m_.Carrega(*m_.carregado); // the table is the file as it is now; nothing highlighted
    }

    // A row moves: by Ctrl+arrow (the highlighted one) or dragged to another row.
    void Move()
    {
        const int n = static_cast<int>(m_.tabela.feicoes.size());
        if (n == 0 || n != static_cast<int>(sessao_->Feicoes().size()))
            return;
        int de = m_.destaque, para = -1;
        bool grava = false;
        if (Moeda(40)) {
            de = Sorteia(n);
            para = Sorteia(n);
            Anota("drag row " + std::to_string(de) + " to " + std::to_string(para));
            grava = m_.tabela.inteira && de != para;
            const int registro = sessao_->Feicoes()[static_cast<std::size_t>(de)].Registro;
            if (!Escreve(grava, "a move", [&] { sessao_->MoveFeicao(registro, para); }))
                return;
        } else {
            const int passo = Moeda(50) ? -1 : 1;
            para = de + passo;
            Anota(std::string("Ctrl+") + (passo < 0 ? "Up" : "Down") + " on row " + std::to_string(de));
            grava = m_.tabela.inteira && de >= 0 && para >= 0 && para < n;
            if (!Escreve(grava, "a move", [&] { sessao_->MoveDestaque(passo); }))
                return;
        }
        ++Movidas;
        m_.MoveNaTabela(de, para);
        GravouTabela();
        // The moved feature is the highlighted row; still the chosen one if it was.
        const bool eraDestaque = m_.destaque == de;
        m_.selecionada = eraDestaque && m_.selecionada;
        m_.clicada = eraDestaque && m_.clicada;
        m_.destaque = para;
    }

    void Duplica()
    {
        const std::string nome = Moeda(70) ? NomeDicionario() : "NOVO" + std::to_string(Sorteia(3));
        Anota("Duplicar as " + nome);
        if (!m_.carregado) {
            if (!sessao_->PedeDuplicacao().Recusa)
                Falha("Duplicar with no dictionary shown is not refused");
            return;
        }
        const bool listado = std::any_of(m_.visto.begin(), m_.visto.end(), [&](const Pasta::Entrada& e) { return e.nome == nome; });
        const bool cria = m_.tabela.inteira && !m_.Existe(nome) && !listado && m_.DicionariosNaPasta() < 31;
        const sessao::Criacao criacao = sessao_->Duplica(*m_.carregado, nome);
        if (criacao.Criado != cria)
            Falha(cria ? "a duplicate was refused" : "a duplicate was made where none may be");
        if (!cria)
            return;
        // The features as the list shows them, in the program's format.
        ++Duplicados;
        m_.arquivos[nome + ".TXT"] = {Arquivo::Tipo::Comum, Serializa(m_.tabela.feicoes)};
        m_.Recarrega(false);
        m_.Carrega(nome);
    }

    // A file from outside Dic: lines the model knows the meaning of, a few it must refuse.
    void Importa()
    {
        const bool planilha = Moeda(50);
        std::string texto;
        std::vector<Feicao> validas;
        for (int i = Sorteia(6); i > 0; --i) {
            Feicao f{static_cast<std::uint8_t>(std::array<int, 4>{5, 9, 17, 129}[static_cast<std::size_t>(Sorteia(4))]),
                     NomeFeicao(), static_cast<std::uint16_t>(Moeda(50) ? Sorteia(65536) : 0)};
            const int tipo = Sorteia(10);
            std::string nome = f.nome;
            if (tipo == 0) { // in small letters: Incluir's rule makes them capitals
                for (char& c : nome)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            char hora[16];
            std::snprintf(hora, sizeof hora, "%02d:%02d:%02d", f.tempo / 3600, f.tempo % 3600 / 60, f.tempo % 60);
            if (tipo == 1) {
                texto += planilha ? "XX;" + nome + ";\r\n" : "XX," + nome + ",0,\r\n"; // no known type
            } else if (tipo == 2) {
                texto += planilha ? std::string("PM;") + nome + ";00:61:00\r\n" : "PM," + nome + ",abc,\r\n";
            } else if (tipo == 3) {
                texto += planilha ? "PM;MUŁ;\r\n" : "PM,MUŁ,0,\r\n"; // no Windows-1252 form
            } else {
                texto += planilha ? std::string(Letras(f.tipo)) + ";" + nome + ";" + hora + "\r\n"
                                  : std::string(Letras(f.tipo)) + "," + nome + "," + std::to_string(f.tempo) + ",\r\n";
                validas.push_back(f);
            }
        }
        const fs::path arquivo = pasta_.parent_path() / "fora" / (planilha ? "importa.csv" : "importa.txt");
        fs::create_directories(arquivo.parent_path());
        EscreveArquivo(arquivo, texto);

        const bool noCarregado = m_.carregado && m_.tabela.inteira && Moeda(70);
        const std::string nome = Moeda(70) ? NomeDicionario() : "NOVO" + std::to_string(Sorteia(3));
        const bool duranteADownload = Moeda(15);
        Anota(std::string("Importar ") + (planilha ? "CSV" : "TXT") + " with " + std::to_string(validas.size())
              + " usable lines into " + (noCarregado ? *m_.carregado : "a new " + nome)
              + (duranteADownload ? " (a download arrives during the preview)" : ""));
        // What a dictionary holding `existentes` takes: each name once, none it has.
        auto novas = [&](const std::vector<Feicao>& existentes) {
            std::vector<Feicao> aceitas;
            for (const Feicao& f : validas) {
                auto mesmoNome = [&](const Feicao& g) { return g.nome == f.nome; };
                if (std::none_of(existentes.begin(), existentes.end(), mesmoNome)
                    && std::none_of(aceitas.begin(), aceitas.end(), mesmoNome))
                    aceitas.push_back(f);
            }
            return aceitas;
        };

        const std::optional<std::string> dicionario = m_.carregado;
        const std::string lido = m_.lido;
        const std::vector<Feicao> existentes = m_.tabela.feicoes;
        const sessao::PedidoImportacao pedido = sessao_->PedeImportacao(arquivo);
        if (pedido.Dicionario.has_value() != (m_.carregado && m_.tabela.inteira))
            Falha("the preview offers a dictionary that cannot take features, or none that can");
        if (duranteADownload)
            Download();

        if (noCarregado) {
            const std::vector<Feicao> aceitas = novas(existentes);
            // The preview stands for the dictionary as it was read then: after a download that read it
            // anew, or showed another, nothing is written.
            const bool mesmo = m_.carregado == dicionario && m_.lido == lido && m_.tabela.inteira;
            const bool grava = mesmo && !aceitas.empty();
            sessao::Importacao importacao;
            if (Escreve(grava, "an import", [&] { importacao = sessao_->Importa(pedido, sessao::DestinoImportacao::Carregado, ""); })) {
                if (!importacao.Feita)
                    Falha("an import that wrote says it did not");
                ++Importados;
                m_.tabela.feicoes.insert(m_.tabela.feicoes.end(), aceitas.begin(), aceitas.end());
                GravouTabela();
                m_.destaque = -1;
                m_.selecionada = m_.clicada = false;
            } else if (importacao.Feita) {
                Falha("an import that must write nothing says it was done");
            }
            return;
        }
        const std::vector<Feicao> aceitas = novas({});
        const bool listado = std::any_of(m_.visto.begin(), m_.visto.end(), [&](const Pasta::Entrada& e) { return e.nome == nome; });
        const bool cria = !aceitas.empty() && !m_.Existe(nome) && !listado && m_.DicionariosNaPasta() < 31;
        const sessao::Importacao importacao = sessao_->Importa(pedido, sessao::DestinoImportacao::Novo, nome);
        if (importacao.Feita != cria)
            Falha(cria ? "an import into a new dictionary was refused" : "an import made a dictionary where none may be");
        if (!cria)
            return;
        ++Importados;
        m_.arquivos[nome + ".TXT"] = {Arquivo::Tipo::Comum, Serializa(aceitas)};
        m_.Recarrega(false);
        m_.Carrega(nome);
    }

    // ----------------------------------------------------------------- the invariants
    void Confere(const std::string& depoisDe)
    {
        ConfereCopias();
        int temporarios = 0;
        std::map<std::string, std::string> esperado;
        for (const auto& [nome, arquivo] : m_.arquivos)
            esperado[nome] = arquivo.tipo == Arquivo::Tipo::Comum ? arquivo.bytes : "<especial>";
        const std::map<std::string, std::string> disco = Disco(&temporarios);
        if (disco != esperado) {
            std::string diferencas;
            for (const auto& [nome, bytes] : esperado)
                if (!disco.count(nome) || disco.at(nome) != bytes)
                    diferencas += " " + nome + (disco.count(nome) ? " changed" : " missing");
            for (const auto& [nome, bytes] : disco)
                if (!esperado.count(nome))
                    diferencas += " " + nome + " appeared";
            Falha("the folder is not what it must be after " + depoisDe + ":" + diferencas);
            for (const auto& [nome, bytes] : disco) // go on from the folder as it is
                m_.arquivos[nome] = {esperado.count(nome) && esperado.at(nome) == "<especial>" ? m_.arquivos[nome].tipo
                                                                                               : Arquivo::Tipo::Comum,
                                     bytes};
        }
        if (temporarios > (ligacao_->fMSGProgress() ? 1 : 0))
            Falha(std::to_string(temporarios) + " temporary files in Dic");

        std::vector<std::string> itens, itensModelo;
        for (const sessao::ItemDicionario& i : sessao_->Dicionarios())
            itens.push_back(i.Nome + (i.Problema.empty() ? "" : "(x)"));
        for (const Pasta::Entrada& e : m_.Itens())
            itensModelo.push_back(e.nome + (e.legivel ? "" : "(x)"));
        if (itens != itensModelo)
            Falha("the drop-down lists " + Junta(itens) + ", the folder holds " + Junta(itensModelo));

        const int entrada = sessao_->EntradaCarregada();
        std::optional<std::string> carregado;
        for (const sessao::ItemDicionario& i : sessao_->Dicionarios())
            if (i.Entrada == entrada)
                carregado = i.Nome;
        if (carregado != m_.carregado)
            Falha("the drop-down stands on " + carregado.value_or("nothing") + ", not on "
                  + m_.carregado.value_or("nothing"));
        std::vector<std::string> linhas;
        for (const sessao::LinhaFeicao& l : sessao_->Feicoes())
            linhas.push_back(l.Texto);
        if (linhas != m_.Linhas())
            Falha("the list shows " + Junta(linhas) + ", not " + Junta(m_.Linhas()));
        if (m_.carregado && sessao_->Editavel() != m_.tabela.inteira)
            Falha(m_.tabela.inteira ? "a dictionary read whole cannot be changed" : "a dictionary not read whole can be changed");
        if (sessao_->FeicaoSelecionada() != m_.selecionada)
            Falha(m_.selecionada ? "the row the user chose is not selected" : "a row is selected that the user did not choose");
        const int destaque = sessao_->Destaque();
        int linha = -1;
        for (std::size_t i = 0; i < sessao_->Feicoes().size(); ++i)
            if (sessao_->Feicoes()[i].Registro == destaque)
                linha = static_cast<int>(i);
        if (linha != m_.destaque && (m_.selecionada || m_.destaque >= 0))
            Falha("row " + std::to_string(linha) + " is highlighted, not row " + std::to_string(m_.destaque));
        if (!ligacao_->fMSGProgress() && (ligacao_->Estado().ProgressoAtivo() || sessao_->RecepcaoAberta()))
            Falha("a communication's state outlived it");
        // Every state the user's changes made stays reachable: Desfazer and Refazer offered exactly where
        // the model's history has a state behind and ahead.
        if (sessao_->PodeDesfazer() != m_.PodeDesfazer() || sessao_->PodeRefazer() != m_.PodeRefazer())
            Falha(std::string("undo/redo offered ") + (sessao_->PodeDesfazer() ? "yes" : "no") + "/"
                  + (sessao_->PodeRefazer() ? "yes" : "no") + ", the model says " + (m_.PodeDesfazer() ? "yes" : "no")
                  + "/" + (m_.PodeRefazer() ? "yes" : "no"));
    }

    static std::string Junta(const std::vector<std::string>& partes)
    {
        std::string texto = "[";
        for (const std::string& p : partes)
            texto += (texto.size() > 1 ? "|" : "") + p;
        return texto + "]";
    }

    void Anota(const std::string& texto)
    {
        acao_ = texto;
        Lembra(passo_, texto);
    }
    void Falha(const std::string& texto)
    {
        ++falhas_;
        ADD_FAILURE() << "step " << passo_ << ": " << texto;
    }

    fs::path pasta_;
    Pasta m_;
    RelogioFalso relogio_;
    ModeloCopias copias_;
    RelogioCivil relogioCivil_{Instante(2026, 12, 14)};
    std::map<std::string, std::string> copiasLidas_; // each copy's content, by path
    PortaFalsa porta_{relogio_};
    std::unique_ptr<sessao::SessaoDic> sessao_;
    std::unique_ptr<link::LigacaoPalm> ligacao_;
    std::optional<std::string> pendente_; // stored in the open communication, its end of exchange still to come
    int passo_ = 0;
    int falhas_ = 0;
    int relatos_ = 0;
    std::map<std::string, std::pair<std::pair<long long, long long>, std::string>> lidos_; // what Disco read
    std::string acao_;
};

int Ambiente(const char* nome, int padrao)
{
    const char* valor = std::getenv(nome);
    return valor && *valor ? std::atoi(valor) : padrao;
}

// A folder in memory when the machine has one: the walk measures the program's logic, not the disk.
fs::path RaizRapida()
{
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// Seeds that once failed, each replayed to just past where it did, with what it found.
TEST(SessionWalk, SeedsThatOnceFailed)
{
    struct Semente {
        unsigned semente;
        int passos;
        const char* achado;
    } sementes[] = {
        {5040, 1400, "deleting a dictionary whose file became one far too large: refused and told (the model)"},
        {5049, 450, "an upload sent a file far too large that took the loaded dictionary's place (the program)"},
        {5055, 200, "choosing a stale entry read a file far too large as an empty dictionary (the program)"},
        {5125, 500, "deleting a dictionary whose file became one far too large (the model)"},
        {5160, 1000, "the same, after an upload (the model)"},
        {5177, 1050, "choosing a stale entry read a file far too large (the program)"},
    };
    for (const Semente& caso : sementes) {
        SCOPED_TRACE(caso.achado);
        const PastaTemporaria raiz("kvr-passeio", RaizRapida());
        PasseioSessao passeio(caso.semente, raiz.Caminho());
        for (int passo = 1; passo <= caso.passos; ++passo) {
            if (!passeio.Passo(passo)) {
                ADD_FAILURE() << passeio.Historico();
                break;
            }
        }
    }
}

TEST(SessionWalk, RandomStepsAgainstAModelOfTheFolder)
{
    const int passos = Ambiente("KVR_MODELO_PASSOS", 2000);
    const int umaSemente = Ambiente("KVR_MODELO_SEMENTE", -1);
    const int sementes = umaSemente >= 0 ? 1 : Ambiente("KVR_MODELO_SEMENTES", 16);
    const int primeira = umaSemente >= 0 ? umaSemente : Ambiente("KVR_MODELO_PRIMEIRA", 1);
    long total = 0;
    const auto inicio = std::chrono::steady_clock::now();
    for (int s = 0; s < sementes; ++s) {
        const unsigned semente = static_cast<unsigned>(primeira + s);
        const PastaTemporaria raiz("kvr-passeio", RaizRapida());
        PasseioSessao passeio(semente, raiz.Caminho());
        // A seed that fails ends its own walk only: the next seeds still run.
        for (int passo = 1; passo <= passos; ++passo, ++total) {
            if (!passeio.Passo(passo)) {
                ADD_FAILURE() << passeio.Historico();
                break;
            }
        }
        if (Ambiente("KVR_MODELO_HISTORICO", 0))
            std::printf("%s", passeio.Historico().c_str());
    }
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    LinhaDeProgresso("session walk", std::to_string(sementes) + " seeds from " + std::to_string(primeira) + ", "
                                         + std::to_string(total) + " steps, "
                                         + std::to_string(static_cast<long>(total / std::max(segundos, 1e-9)))
                                         + " steps a second, " + std::to_string(Downloads) + " downloads ("
                                         + std::to_string(DownloadsDanificados) + " with a damaged frame), "
                                         + std::to_string(Voltas) + " undos and redos, " + std::to_string(Movidas)
                                         + " moves, " + std::to_string(Duplicados) + " duplicates, "
                                         + std::to_string(Importados) + " imports written");
}

} // namespace
} // namespace kvr::teste
