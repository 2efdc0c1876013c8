// A process that adds and deletes features with the store calls the window makes is killed at random
// instants, many times over. After every kill each dictionary file must read back whole and hold
// exactly the content before the interrupted write or the content after it, and no temporary file may
// pass for a dictionary.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Erros.h"
#include "support/Arquivos.h"
#include "support/Progresso.h"

namespace {

namespace fs = std::filesystem;
using namespace kvr;
using teste::LeArquivo;
using Lista = std::vector<int>; // feature numbers, in table order

constexpr const char* Dicionarios[] = {"RIOS", "POSTES", "CERCAS"};
constexpr int NumDicionarios = 3;
constexpr std::size_t MinFeicoes = 3;
constexpr std::size_t MaxFeicoes = 40;
constexpr auto Duracao = std::chrono::seconds(3);
constexpr int MaxEsperaMorteUs = 15000;

// A feature is known by its number: its name, type and time all follow from it, so a file can be
// checked against the list of numbers alone.
RegistroFei Feicao(int n)
{
    static const std::uint8_t tipos[] = {TipoPM, TipoLC, TipoAC};
    RegistroFei r;
    r.Tipo = tipos[n % 3];
    r.Nome = "F" + std::to_string(n);
    r.Tempo = static_cast<std::uint16_t>(r.Tipo == TipoPM ? n % 65536 : 0);
    return r;
}

// The bytes a dictionary of these features has on disk.
std::string Conteudo(const Lista& lista)
{
    std::string texto;
    for (int n : lista) {
        const RegistroFei r = Feicao(n);
        texto += std::string(TextoTipo(r.Tipo)) + "," + r.Nome + "," + std::to_string(r.Tempo) + ",\r\n";
    }
    return texto;
}

Lista Visiveis(const ArmazemDic& armazem)
{
    Lista lista;
    for (const RegistroFei& r : armazem.BufferFei) {
        if (r.Tipo == TipoNenhum)
            break;
        if (!r.Oculto())
            lista.push_back(std::stoi(r.Nome.substr(1)));
    }
    return lista;
}

// The child tells the parent, through a pipe, which list it is about to write ("I") and that the
// write returned ("C"). Each message is one write of less than PIPE_BUF bytes, so it arrives whole
// or not at all.
void Avisa(int fd, const std::string& mensagem)
{
    if (::write(fd, mensagem.data(), mensagem.size()) != static_cast<ssize_t>(mensagem.size()))
        ::_exit(4);
}

[[noreturn]] void Filho(const fs::path& pasta, int fd, unsigned semente, int primeiroNumero)
{
    try {
        std::mt19937 aleatorio(semente);
        ArmazemDic armazem(pasta);
        int aberto = -1;
        int proximo = primeiroNumero;
        for (;;) {
            const int d = static_cast<int>(aleatorio() % NumDicionarios);
            if (d != aberto) { // a change of the drop-down
                PreparaBufferFei(armazem);
                LerRegistroLinha(armazem, Dicionarios[d]);
                AtualizaList(armazem);
                aberto = d;
            }
            Lista lista = Visiveis(armazem);
            const bool inclui = lista.size() < MinFeicoes || (lista.size() < MaxFeicoes && aleatorio() % 2 == 0);
            if (inclui) { // "&Incluir": the new record goes in the first free one; the table stays in memory
                const RegistroFei nova = Feicao(proximo);
                if (LocalizarNoBufferFei(armazem, nova.Nome) != NaoEncontrado)
                    ::_exit(3);
                armazem.BufferFei[PrimeiroLivreFei(armazem)] = nova;
                lista.push_back(proximo++);
            } else { // "&Excluir": hide the record, write, read the file again
                const std::size_t k = aleatorio() % lista.size();
                armazem.BufferFei[LocalizarNoBufferFei(armazem, Feicao(lista[k]).Nome)].Nome = "*";
                lista.erase(lista.begin() + static_cast<std::ptrdiff_t>(k));
            }
            std::ostringstream intencao;
            intencao << "I " << d;
            for (int n : lista)
                intencao << ' ' << n;
            Avisa(fd, intencao.str() + "\n");
            GravaArqDicionario(armazem, Dicionarios[d]);
            Avisa(fd, "C " + std::to_string(d) + "\n");
            if (!inclui) {
                PreparaBufferFei(armazem);
                LerRegistroLinha(armazem, Dicionarios[d]);
                if (Visiveis(armazem) != lista)
                    ::_exit(5);
            }
            AtualizaList(armazem);
        }
    } catch (...) {
        ::_exit(2);
    }
}

struct EstadoDic {
    Lista confirmada;           // on disk for sure
    std::optional<Lista> nova;  // being written when the child died, if it was
};

std::string LeTudo(int fd)
{
    std::string texto;
    char bloco[4096];
    for (ssize_t n; (n = ::read(fd, bloco, sizeof bloco)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        texto.append(bloco, static_cast<std::size_t>(n));
    }
    return texto;
}

void AplicaAvisos(const std::string& avisos, EstadoDic (&estado)[NumDicionarios])
{
    std::istringstream linhas(avisos);
    for (std::string linha; std::getline(linhas, linha);) {
        std::istringstream campos(linha);
        char tipo = 0;
        int d = 0;
        campos >> tipo >> d;
        if (tipo == 'I') {
            Lista lista;
            for (int n; campos >> n;)
                lista.push_back(n);
            estado[d].nova = lista;
        } else if (estado[d].nova) {
            estado[d].confirmada = *estado[d].nova;
            estado[d].nova.reset();
        }
    }
}

bool TerminaEmTxt(const std::string& nome)
{
    if (nome.size() < 4)
        return false;
    std::string fim = nome.substr(nome.size() - 4);
    for (char& c : fim)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return fim == ".TXT";
}

class InterruptedWrites : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(pasta_); }
    const teste::PastaTemporaria temporaria_{"kvr-robustez"};
    const fs::path pasta_ = temporaria_.Caminho() / "Dic";
};

TEST_F(InterruptedWrites, EachDictionaryReadsWholeOldOrNewAfterEachKill)
{
    for (const char* nome : Dicionarios)
        CriaArqDicionario(pasta_, nome);
    EstadoDic estado[NumDicionarios];

    const unsigned semente = teste::SementeDoTeste("interrupted writes");
    std::mt19937 aleatorio(semente);
    SCOPED_TRACE("seed " + std::to_string(semente));
    int mortes = 0, mortesDuranteGravacao = 0, verificacoes = 0;
    const auto inicio = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - inicio < Duracao) {
        int canal[2];
        ASSERT_EQ(::pipe(canal), 0);
        const unsigned sementeFilho = aleatorio();
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            ::close(canal[0]);
            Filho(pasta_, canal[1], sementeFilho, (mortes + 1) * 1000000);
        }
        ::close(canal[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(aleatorio() % MaxEsperaMorteUs));
        ::kill(filho, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(filho, &status, 0), filho);
        const std::string avisos = LeTudo(canal[0]);
        ::close(canal[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself, status " << status << " (2: a store error, 5: a delete read back wrong)";
        ++mortes;
        AplicaAvisos(avisos, estado);

        for (int d = 0; d < NumDicionarios; ++d) {
            EstadoDic& e = estado[d];
            const std::string bytes = LeArquivo(pasta_ / (std::string(Dicionarios[d]) + ".TXT"));
            ArmazemDic armazem(pasta_);
            PreparaBufferFei(armazem);
            ASSERT_NO_THROW(LerRegistroLinha(armazem, Dicionarios[d])) << Dicionarios[d];
            ASSERT_TRUE(armazem.TabelaFeiCompleta) << Dicionarios[d];
            const bool antigo = bytes == Conteudo(e.confirmada) && Visiveis(armazem) == e.confirmada;
            const bool novo = e.nova && bytes == Conteudo(*e.nova) && Visiveis(armazem) == *e.nova;
            ASSERT_TRUE(antigo || novo) << Dicionarios[d] << " after kill " << mortes << " holds:\n" << bytes;
            if (e.nova) {
                ++mortesDuranteGravacao;
                if (novo)
                    e.confirmada = *e.nova;
                e.nova.reset();
            }
            ++verificacoes;
        }
        for (const fs::directory_entry& entrada : fs::directory_iterator(pasta_)) {
            const std::string nome = entrada.path().filename().string();
            const bool dicionario = nome == "RIOS.TXT" || nome == "POSTES.TXT" || nome == "CERCAS.TXT";
            EXPECT_TRUE(dicionario || !TerminaEmTxt(nome)) << "a stray file passes for a dictionary: " << nome;
        }
    }

    int temporarios = 0;
    for (const fs::directory_entry& entrada : fs::directory_iterator(pasta_))
        temporarios += entrada.path().filename().string().rfind(std::string(PrefixoTemporario), 0) == 0;
    teste::LinhaDeProgresso("interrupted writes",
                            std::to_string(mortes) + " kills (" + std::to_string(mortesDuranteGravacao)
                                + " inside a write), " + std::to_string(verificacoes) + " dictionaries checked, "
                                + std::to_string(temporarios) + " temporary files left by the kills");
    // A run in which no kill landed inside a write would have proved nothing.
    EXPECT_GT(mortesDuranteGravacao, 0);
}

} // namespace
