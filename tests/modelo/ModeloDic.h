#pragma once
// A model of the Dic folder and of what the window must show of it, written from the file format, the
// catalogue's and the list's rules and the commands' descriptions, not from the program's code. The
// model decides by itself which dictionary is loaded, whether it may be changed, which row a click
// selects and what a command or a download does to the files: a walk that asked the program instead
// would pass a broken program.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvr::teste::modelo {

struct Feicao {
    std::uint8_t tipo; // 5 PM, 9 LC, 17 AC, 129 MA
    std::string nome;
    std::uint16_t tempo;
    bool operator==(const Feicao& outra) const
    {
        return tipo == outra.tipo && nome == outra.nome && tempo == outra.tempo;
    }
};

inline const char* Letras(std::uint8_t tipo)
{
    switch (tipo) {
    case 5: return "PM";
    case 9: return "LC";
    case 17: return "AC";
    default: return "MA";
    }
}

// The file's lines, as the program writes them.
inline std::string Serializa(const std::vector<Feicao>& feicoes, const char* fim = "\r\n")
{
    std::string texto;
    for (const Feicao& f : feicoes)
        texto += std::string(Letras(f.tipo)) + "," + f.nome + "," + std::to_string(f.tempo) + "," + fim;
    return texto;
}

// A row of the list: the type in small letters, the name, the time when there is one.
inline std::string Linha(const Feicao& f)
{
    std::string tipo = Letras(f.tipo);
    for (char& c : tipo)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string hora;
    if (f.tempo) {
        char texto[16];
        std::snprintf(texto, sizeof texto, "%02d:%02d:%02d", f.tempo / 3600, f.tempo % 3600 / 60, f.tempo % 60);
        hora = texto;
    }
    return tipo + " " + f.nome + " " + hora + " ";
}

// What reading a file gives, for the contents the walks make: lines of a known type are features; a
// line of another type is passed over, and then the file is not read whole.
struct Leitura {
    std::vector<Feicao> feicoes;
    bool inteira = true;
};

inline Leitura Le(const std::string& bytes)
{
    Leitura leitura;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t fim = bytes.find_first_of("\r\n", i);
        if (fim == std::string::npos)
            fim = bytes.size();
        const std::string linha = bytes.substr(i, fim - i);
        i = fim + (fim < bytes.size() && bytes[fim] == '\r' && fim + 1 < bytes.size() && bytes[fim + 1] == '\n' ? 2 : 1);
        if (linha.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::vector<std::string> campos;
        std::size_t inicio = 0;
        for (std::size_t v; campos.size() < 3 && (v = linha.find(',', inicio)) != std::string::npos; inicio = v + 1)
            campos.push_back(linha.substr(inicio, v - inicio));
        const std::string tipo = campos.empty() ? std::string() : campos[0].substr(0, 2);
        const std::uint8_t codigo = tipo == "PM" ? 5 : tipo == "LC" ? 9 : tipo == "AC" ? 17 : tipo == "MA" ? 129 : 0;
        if (!codigo || campos.size() < 3) {
            leitura.inteira = false;
            continue;
        }
        leitura.feicoes.push_back({codigo, campos[1], static_cast<std::uint16_t>(std::stoi(campos[2]))});
    }
    return leitura;
}

// Whether received bytes are in the form a writer gives a dictionary: every line "TT,NAME,SECONDS," and
// CR LF, with a known type, a name of 1 to 60 bytes that holds no control byte and does not begin with
// '*', and a time of at most five digits up to 65535; a byte 26 may end the text.
inline bool NaForma(const std::string& bytes)
{
    std::size_t i = 0;
    const std::size_t fimDoTexto = !bytes.empty() && bytes.back() == '\x1A' ? bytes.size() - 1 : bytes.size();
    while (i < fimDoTexto) {
        const std::size_t fim = bytes.find("\r\n", i);
        if (fim == std::string::npos)
            return false;
        const std::string linha = bytes.substr(i, fim - i);
        i = fim + 2;
        std::vector<std::string> campos;
        std::size_t inicio = 0;
        for (std::size_t v; (v = linha.find(',', inicio)) != std::string::npos; inicio = v + 1)
            campos.push_back(linha.substr(inicio, v - inicio));
        if (campos.size() != 3 || inicio != linha.size())
            return false;
        const std::string& tipo = campos[0];
        const std::string& nome = campos[1];
        const std::string& tempo = campos[2];
        if (tipo != "PM" && tipo != "LC" && tipo != "AC" && tipo != "MA")
            return false;
        if (nome.empty() || nome.size() > 60 || nome[0] == '*')
            return false;
        for (const char c : nome) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 32 || b == 127 || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D || b == '\r')
                return false;
        }
        if (tempo.empty() || tempo.size() > 5 || tempo.find_first_not_of("0123456789") != std::string::npos
            || std::stol(tempo) > 65535)
            return false;
    }
    return true;
}

inline std::string Maiusculas(std::string texto)
{
    for (char& c : texto)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return texto;
}

// A file in Dic.
struct Arquivo {
    enum class Tipo { Comum, Fifo, Grande } tipo = Tipo::Comum; // Grande: over 1 MiB, never read
    std::string bytes;
};

// The folder and the window's state, as they must be.
class Pasta {
public:
    std::map<std::string, Arquivo> arquivos; // by file name in Dic

    // The catalogue: regular *.TXT files (any letter case) by name without letter case, at most 31.
    struct Entrada {
        std::string arquivo;
        std::string nome; // the file name less ".TXT", cut to 16
        bool legivel;     // it can be opened: not over 1 MiB, a name of at most 16
    };
    std::vector<Entrada> Catalogo() const
    {
        std::vector<std::string> nomes;
        for (const auto& [nome, arquivo] : arquivos)
            if (arquivo.tipo != Arquivo::Tipo::Fifo && nome.size() >= 4 && Maiusculas(nome.substr(nome.size() - 4)) == ".TXT")
                nomes.push_back(nome);
        std::sort(nomes.begin(), nomes.end(), [](const std::string& a, const std::string& b) {
            return Maiusculas(a) != Maiusculas(b) ? Maiusculas(a) < Maiusculas(b) : a < b;
        });
        std::vector<Entrada> catalogo;
        for (const std::string& nome : nomes) {
            if (catalogo.size() == 31)
                break;
            const std::string base = nome.substr(0, nome.size() - 4);
            catalogo.push_back({nome, base.substr(0, 16),
                                arquivos.at(nome).tipo == Arquivo::Tipo::Comum && base.size() <= 16});
        }
        return catalogo;
    }
    // Regular *.TXT files: a new dictionary would be the 32nd when there are 31.
    int DicionariosNaPasta() const
    {
        int n = 0;
        for (const auto& [nome, arquivo] : arquivos)
            n += arquivo.tipo != Arquivo::Tipo::Fifo && nome.size() >= 4 && Maiusculas(nome.substr(nome.size() - 4)) == ".TXT";
        return n;
    }
    // The catalogue as the window last read it: it sees another program's changes at its next refill.
    std::vector<Entrada> visto;
    // The drop-down's items: the catalogue less names beginning with '*'.
    std::vector<Entrada> Itens() const
    {
        std::vector<Entrada> itens;
        for (const Entrada& e : visto)
            if (e.nome.empty() || e.nome[0] != '*')
                itens.push_back(e);
        return itens;
    }
    std::optional<Entrada> ItemDe(const std::string& nome) const
    {
        for (const Entrada& e : Itens())
            if (e.nome == nome)
                return e;
        return std::nullopt;
    }
    // The regular file of dictionary `nome` in any letter case: the exact name first, then name order.
    std::optional<std::string> ArquivoComum(const std::string& nome) const
    {
        const auto exato = arquivos.find(nome + ".TXT");
        if (exato != arquivos.end() && exato->second.tipo != Arquivo::Tipo::Fifo)
            return exato->first;
        for (const auto& [arquivo, conteudo] : arquivos)
            if (conteudo.tipo != Arquivo::Tipo::Fifo && Maiusculas(arquivo) == Maiusculas(nome + ".TXT"))
                return arquivo;
        return std::nullopt;
    }
    // The file a command on dictionary `nome` reads or writes: its exact name, with ".TXT" in any case.
    std::optional<std::string> ArquivoExato(const std::string& nome) const
    {
        const auto exato = arquivos.find(nome + ".TXT");
        if (exato != arquivos.end() && exato->second.tipo != Arquivo::Tipo::Fifo)
            return exato->first;
        for (const auto& [arquivo, conteudo] : arquivos)
            if (conteudo.tipo != Arquivo::Tipo::Fifo && arquivo.size() == nome.size() + 4
                && arquivo.compare(0, nome.size(), nome) == 0 && Maiusculas(arquivo.substr(nome.size())) == ".TXT")
                return arquivo;
        return std::nullopt;
    }
    // Anything of that name, whatever it is and in any letter case.
    bool Existe(const std::string& nome) const
    {
        for (const auto& par : arquivos)
            if (Maiusculas(par.first) == Maiusculas(nome + ".TXT"))
                return true;
        return false;
    }

    // --- the window ---
    std::optional<std::string> carregado; // the loaded dictionary's name
    std::string lido;                     // its file as it was read or last written
    Leitura tabela;                       // what was read of it
    int destaque = -1;                    // the highlighted row
    bool selecionada = false;             // chosen by the user (a delete acts on it)
    bool clicada = false;                 // the highlight came from a click (a change acts on it)

    // The history of the loaded dictionary (Desfazer, Refazer): the states its file had through the
    // user's changes, oldest first, and the one it holds now. It belongs to one dictionary and lasts while
    // that dictionary is loaded and its file read as that state; a download of it ends it too.
    std::optional<std::string> historiaDe;
    std::vector<std::string> estados;
    std::size_t posicao = 0;
    void TerminaHistoria()
    {
        historiaDe.reset();
        estados.clear();
        posicao = 0;
    }
    // A change of the loaded dictionary was written: its file held `antes` (as read) and holds `depois`.
    // The states undone away go; the first change starts the history at the file as it was read.
    void Registra(const std::string& antes, const std::string& depois)
    {
        if (historiaDe != carregado) {
            historiaDe = carregado;
            estados = {antes};
            posicao = 0;
        }
        estados.resize(posicao + 1);
        estados.push_back(depois);
        posicao = estados.size() - 1;
    }
    bool PodeDesfazer() const { return historiaDe && historiaDe == carregado && posicao > 0; }
    bool PodeRefazer() const { return historiaDe && historiaDe == carregado && posicao + 1 < estados.size(); }

    // Its file is read; one that is gone, or no regular file any more, gives an empty table that may
    // not be changed (and leaves the history as it was).
    void Carrega(const std::string& nome)
    {
        carregado = nome;
        const std::optional<std::string> arquivo = ArquivoExato(nome);
        if (arquivo && arquivos.at(*arquivo).tipo == Arquivo::Tipo::Comum) {
            lido = arquivos.at(*arquivo).bytes;
            tabela = Le(lido);
            if (!(historiaDe == nome && !estados.empty() && estados[posicao] == lido))
                TerminaHistoria();
        } else {
            lido.clear();
            tabela = {{}, false};
        }
        destaque = -1;
        selecionada = false;
        clicada = false;
    }
    bool LeituraFalha(const std::string& nome) const
    {
        const std::optional<std::string> arquivo = ArquivoExato(nome);
        return !arquivo || arquivos.at(*arquivo).tipo != Arquivo::Tipo::Comum;
    }
    void Descarrega()
    {
        TerminaHistoria();
        carregado.reset();
        lido.clear();
        tabela = {};
        destaque = -1;
        selecionada = false;
        clicada = false;
    }
    // The catalogue refilled: the loaded dictionary stays (and keeps its list) while it is still an
    // item that can be opened, under the same name; else nothing is loaded.
    void Recarrega(bool manter)
    {
        visto = Catalogo();
        if (!manter || !carregado) {
            Descarrega();
            return;
        }
        const std::optional<Entrada> item = ItemDe(*carregado);
        if (!item || !item->legivel)
            Descarrega();
    }
    // The loaded table no longer stands for its file (another program changed it).
    bool Desatualizado() const
    {
        if (!carregado)
            return false;
        const std::optional<std::string> arquivo = ArquivoExato(*carregado);
        return !arquivo || arquivos.at(*arquivo).tipo != Arquivo::Tipo::Comum || arquivos.at(*arquivo).bytes != lido;
    }
    // After a refused change of a table whose file changed: the catalogue again, then the file again.
    void RelePosMudanca()
    {
        Recarrega(true);
        if (carregado)
            Carrega(*carregado);
    }
    // The feature of row `de` goes to row `para`; the rows between shift.
    void MoveNaTabela(int de, int para)
    {
        const Feicao movida = tabela.feicoes.at(static_cast<std::size_t>(de));
        tabela.feicoes.erase(tabela.feicoes.begin() + de);
        tabela.feicoes.insert(tabela.feicoes.begin() + para, movida);
    }
    std::vector<std::string> Linhas() const
    {
        std::vector<std::string> linhas;
        for (const Feicao& f : tabela.feicoes)
            linhas.push_back(Linha(f));
        return linhas;
    }
};

// The copies the program must keep in Dic/anteriores, by the rules the README gives, not by the program's
// code: every version a replace, a delete or a restore took away, in the order they were kept, whatever
// the clock said; nothing of an empty file, nor the newest version again; the last 20 of each name; what a
// download brought and could not be taken apart in anteriores/recusados, the last 10 of each name.
class ModeloCopias {
public:
    static constexpr std::size_t Versoes = 20, Recusadas = 10;
    struct Copia {
        long ordem; // 0: kept by an older program, before any the walk makes
        std::string conteudo;
        bool recusada;
    };

    // A copy an older program kept (they come first, in the order of their names).
    void Antiga(const std::string& nome, const std::string& conteudo) { copias_[nome].push_back({0, conteudo, false}); }
    // A version that a replace, delete or restore took away. True when a copy must be made.
    bool Versao(const std::string& nome, const std::string& conteudo)
    {
        if (conteudo.empty())
            return false;
        const std::vector<Copia> versoes = DoTipo(nome, false, 0);
        if (!versoes.empty() && versoes.back().conteudo == conteudo)
            return false;
        copias_[nome].push_back({++ordem_, conteudo, false});
        return true;
    }
    void Recusada(const std::string& nome, const std::string& conteudo)
    {
        const std::vector<Copia> recusadas = DoTipo(nome, true, 0);
        if (!recusadas.empty() && recusadas.back().conteudo == conteudo)
            return;
        copias_[nome].push_back({++ordem_, conteudo, true});
    }
    // What must be on disk of `nome`, oldest first: the last 20 versions, or the last 10 refused ones.
    std::vector<Copia> DoTipo(const std::string& nome, bool recusadas, std::size_t ultimas) const
    {
        std::vector<Copia> doTipo;
        const auto achado = copias_.find(nome);
        if (achado != copias_.end())
            for (const Copia& c : achado->second)
                if (c.recusada == recusadas)
                    doTipo.push_back(c);
        if (ultimas && doTipo.size() > ultimas)
            doTipo.erase(doTipo.begin(), doTipo.end() - static_cast<long>(ultimas));
        return doTipo;
    }
    // Every copy of `nome` a user can pick, newest first.
    std::vector<Copia> Listadas(const std::string& nome) const
    {
        std::vector<Copia> todas = DoTipo(nome, false, Versoes);
        for (const Copia& c : DoTipo(nome, true, Recusadas))
            todas.push_back(c);
        std::stable_sort(todas.begin(), todas.end(), [](const Copia& a, const Copia& b) { return a.ordem > b.ordem; });
        // Those of an older program: by their names, newest first, as they were seeded oldest first.
        std::vector<Copia> antigas;
        for (const Copia& c : todas)
            if (c.ordem == 0)
                antigas.insert(antigas.begin(), c);
        todas.erase(std::remove_if(todas.begin(), todas.end(), [](const Copia& c) { return c.ordem == 0; }), todas.end());
        todas.insert(todas.end(), antigas.begin(), antigas.end());
        return todas;
    }
    std::vector<std::string> Nomes() const
    {
        std::vector<std::string> nomes;
        for (const auto& [nome, copias] : copias_)
            if (!copias.empty())
                nomes.push_back(nome);
        return nomes;
    }

private:
    std::map<std::string, std::vector<Copia>> copias_;
    long ordem_ = 0;
};

// A copy's file name as the README describes it: NOME-AAAAMMDD-HHMMSS-N-motivo.TXT, or an older program's
// NOME-AAAAMMDD-HHMMSS.TXT and NOME-AAAAMMDD-HHMMSS-N.TXT. Gives the name and the order it sorts by.
struct NomeDeCopia {
    std::string nome;
    long ordem = 0;        // N of a numbered copy; 0 for an older program's
    std::string carimbo;   // an older program's copies sort by it, then by their -N
    long sufixo = 1;
};
inline std::optional<NomeDeCopia> LeNomeDeCopia(const std::string& arquivo)
{
    if (arquivo.size() < 4 || arquivo.compare(arquivo.size() - 4, 4, ".TXT") != 0)
        return std::nullopt;
    std::vector<std::string> partes;
    std::string base = arquivo.substr(0, arquivo.size() - 4);
    for (std::size_t traco; partes.size() < 4 && (traco = base.rfind('-')) != std::string::npos; base.resize(traco))
        partes.insert(partes.begin(), base.substr(traco + 1));
    const auto digitos = [](const std::string& t, std::size_t n) {
        return (n == 0 ? !t.empty() : t.size() == n) && t.find_first_not_of("0123456789") == std::string::npos;
    };
    const auto motivo = [](const std::string& t) {
        return t == "palm" || t == "excluido" || t == "restaurado" || t == "outro_programa" || t == "recusado";
    };
    NomeDeCopia copia;
    // partes holds the last fields, in order; `base` what comes before them.
    auto junta = [&](std::size_t deixa) {
        std::string nome = base;
        for (std::size_t i = 0; i < deixa; ++i)
            nome += "-" + partes[i];
        return nome;
    };
    const std::size_t n = partes.size();
    if (n >= 4 && motivo(partes[n - 1]) && digitos(partes[n - 2], 0) && digitos(partes[n - 3], 6) && digitos(partes[n - 4], 8)) {
        copia.nome = junta(n - 4);
        copia.ordem = std::stol(partes[n - 2]);
    } else if (n >= 2 && digitos(partes[n - 1], 6) && digitos(partes[n - 2], 8)) {
        copia.nome = junta(n - 2);
        copia.carimbo = partes[n - 2] + partes[n - 1];
    } else if (n >= 3 && digitos(partes[n - 1], 0) && digitos(partes[n - 2], 6) && digitos(partes[n - 3], 8)) {
        copia.nome = junta(n - 3);
        copia.carimbo = partes[n - 3] + partes[n - 2];
        copia.sufixo = std::stol(partes[n - 1]);
    } else {
        return std::nullopt;
    }
    if (copia.nome.empty())
        return std::nullopt;
    return copia;
}

} // namespace kvr::teste::modelo
