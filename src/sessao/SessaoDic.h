#pragma once
// The main window's state and commands, without a widget: the catalogue and the loaded dictionary, the
// feature editor, the row the user selected, and every command the window offers on them. The window
// only shows the session and forwards the user's acts; the handheld's link reports its downloads here.
//
// Every command leaves the views tied to the files, whatever fails: the drop-down stands on the dictionary
// whose table is loaded (or on nothing), the list shows that table, and the row marked selected is the
// feature in the editor. A command that asks the user something comes in two calls (the question, then
// the act on the answer); the act works on what was asked about, found again after whatever happened
// while the question was open, or says why it cannot.
//
// Texts for the user are UTF-8. Names, feature texts and the editor's texts are Windows-1252, as the
// store keeps them. Store errors (ErroStore) pass to the caller, for the general error report, once the
// state is tied again.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "link/AnfitriaoLink.h"
#include "sessao/ArquivosLigacao.h"
#include "sessao/HistoricoDic.h"
#include "store/ExportacaoDic.h"
#include "store/ImportacaoDic.h"
#include "store/Registros.h"

namespace kvr::sessao {

// A control the window moves the focus to after a refusal.
enum class Campo { Nenhum, Dicionarios, Lista, Nome, Hora, Minuto, Segundo };

// The feature editor: the name as shown, the time editors' digits, the type group's item (0 PM, 1 LC,
// 2 AC). The session keeps it; the window pushes every change the user makes.
struct Editor {
    std::string Nome, Hora, Minuto, Segundo;
    int Tipo = 0;
    bool operator==(const Editor& outro) const
    {
        return Nome == outro.Nome && Hora == outro.Hora && Minuto == outro.Minuto && Segundo == outro.Segundo
               && Tipo == outro.Tipo;
    }
};

// A message for the user.
struct Aviso {
    enum class Tipo {
        Informacao, // the "Informação" box
        Simples,    // the plain dialog captioned "KVR - Desktop"
        Erro,       // the general error report
    };
    Tipo Caixa = Tipo::Informacao;
    std::string Texto; // UTF-8
};

// What a command came to: a refusal to tell, the control to focus. Nothing told: it was done.
struct Desfecho {
    std::optional<Aviso> Recusa;
    Campo Foco = Campo::Nenhum;
};

// A question before a command acts (UTF-8); its default answer is No.
struct Pergunta {
    std::string Titulo, Texto;
};

// The feature a delete question is about.
struct AlvoFeicao {
    std::string Dicionario;
    RegistroFei Feicao;
    int Registro = -1;
};
struct PedidoFeicao {
    Desfecho Recusa;                 // told instead of a question
    std::optional<Pergunta> Questao; // asked; on Yes, ExcluiFeicao(Alvo)
    AlvoFeicao Alvo;
};

// The dictionary a delete question is about (none: nothing was shown, and nothing is deleted).
struct AlvoDicionario {
    std::optional<std::string> Nome;
};
struct PedidoDicionario {
    Pergunta Questao;
    AlvoDicionario Alvo;
};
// "Salvar no Palm": the question about the dictionary shown now, or why not.
struct PedidoEnvio {
    Desfecho Recusa;                 // told instead of a question
    std::optional<Pergunta> Questao; // asked; on Yes, ConfirmaEnvio(Alvo)
    AlvoDicionario Alvo;
};

// The name dialog's "Salvar": a refusal for the plain dialog, the name the dialog's editor shows now,
// and whether the dictionary was created (the dialog then closes).
struct Criacao {
    Desfecho Resultado;
    std::string NomeNoEditor;
    bool Criado = false;
};

struct ItemDicionario {
    std::string Nome;     // as listed
    int Entrada = -1;     // its catalogue entry
    std::string Problema; // why it cannot be opened; empty when it can
};

struct LinhaFeicao {
    std::string Texto;
    std::string Nome; // the feature's name, by which typing finds the row too
    int Registro = -1;
    bool operator==(const LinhaFeicao& outra) const
    {
        return Texto == outra.Texto && Nome == outra.Nome && Registro == outra.Registro;
    }
};

// A kept copy, as the copies dialog shows it.
struct CopiaMostrada {
    std::filesystem::path Caminho;
    std::string Data, Hora;            // when it was kept, as its name says
    std::string Motivo;                // why it was kept (UTF-8): "substituído pelo Palm" ...
    bool Recusada = false;             // what a download brought and could not be taken; no version
    std::vector<RegistroFei> Feicoes;  // what it holds, as far as it reads
    std::vector<std::string> Linhas;   // those features as the list shows them (Windows-1252)
    std::string Problema;              // why it cannot be restored (UTF-8); empty when it can
    std::string Leitura;               // its whole row for a screen reader (UTF-8)
};
// A name that has copies (or the dictionary shown, which may have none).
struct DicionarioComCopias {
    std::string Nome;                 // Windows-1252
    bool Excluido = false;            // no file of that name in Dic: a restore brings it back
    std::vector<CopiaMostrada> Lista; // newest first, in the order they were kept
};
struct Copias {
    Desfecho Recusa;                              // told instead of the dialog
    std::vector<DicionarioComCopias> Dicionarios; // in name order
    int Escolhido = -1; // shown first: the dictionary shown in the window, else the one kept last
};
// A copy against the dictionary's file as it is now (UTF-8): a summary, and one line per difference.
struct Comparacao {
    std::string Resumo;
    std::vector<std::string> Linhas;
};

// "Importar…": a file read, and what it would do (the dictionary it would go into, as it was when asked).
enum class DestinoImportacao { Carregado, Novo }; // into the loaded dictionary, or as a new one
struct PedidoImportacao {
    Desfecho Recusa;                        // told instead of the preview
    std::filesystem::path Arquivo;
    LeituraImportacao Leitura;
    std::optional<std::string> Dicionario;  // the loaded dictionary, when it can take features (Windows-1252)
    std::optional<OrigemTabela> Origem;     // its file as it was then
    std::vector<RegistroFei> Existentes;    // its features then
    std::string NomeNovo;                   // a new dictionary's name, from the file's (Windows-1252)
};
// What an import into `destino` adds, and every line it does not use, by line number.
using PreviaImportacao = ClassificacaoImportacao;
struct Importacao {
    Desfecho Resultado;
    std::string NomeNoEditor; // the new dictionary's name as the name rule made it
    bool Feita = false;       // written (the preview then closes)
};

// The session is also what the handheld's link talks to: it keeps the download's files, gives the lines an
// upload sends, and shows what a transfer changed and how it ended.
class SessaoDic : public link::AnfitriaoLink {
public:
    explicit SessaoDic(std::filesystem::path pastaDic);

    // Called after every change of what the views show, also in the middle of a command when a download
    // refreshed the tables while a question was open.
    void AoMudar(std::function<void()> aoMudar) { aoMudar_ = std::move(aoMudar); }
    const std::filesystem::path& Pasta() const { return armazem_.Pasta; }

    // --- start ---
    // Clears the temporary files a killed program left (all of them when `dono`: this copy holds the
    // folder's lock), fills the catalogue and loads `preferido` (the dictionary of the last run) when
    // it is listed and can be opened, else the first dictionary that can be opened.
    void Inicia(bool dono, const std::string& preferido = {});

    // --- what the views show ---
    const std::vector<ItemDicionario>& Dicionarios() const { return dicionarios_; }
    int EntradaCarregada() const;               // the drop-down's item: the loaded dictionary's entry, or -1
    const std::optional<std::string>& NomeCarregado() const { return nomeCarregado_; }
    const std::vector<LinhaFeicao>& Feicoes() const { return feicoes_; }
    std::string Total() const;                  // "Total de feições...: N" (Windows-1252)
    int Destaque() const { return destaque_; }  // the record highlighted in the list, or -1
    bool FeicaoSelecionada() const { return selecionada_; } // the highlighted row was chosen by the user
    bool Editavel() const { return armazem_.TabelaFeiCompleta; }
    const Editor& EditorAtual() const { return editor_; }
    const ArmazemDic& Armazem() const { return armazem_; }
    // How the last communication with the handheld ended (UTF-8, with its time); empty before the first.
    const std::string& Situacao() const { return situacao_; }
    // An upload runs: the window's commands wait until it has ended.
    bool EnvioEmCurso() const { return envioEmCurso_; }
    // The messages refills left for the user (unreadable dictionaries), once each.
    bool HaAvisos() const { return !avisos_.empty(); }
    std::vector<Aviso> TomaAvisos();

    // --- the user's acts ---
    void Escolhe(int entrada);             // chose a dictionary in the drop-down
    void Clica(int registro);              // selected a row (-1: none): the editor shows its feature
    void MudaEditor(const Editor& editor); // typed or chose a type: no row is the editor's any more
    Desfecho Inclui();
    // Changes the clicked row's feature to the editor's, where it stands (same line of its file), with
    // Incluir's checks; the row stays the editor's.
    Desfecho Altera();
    PedidoFeicao PedeExclusaoFeicao();
    Desfecho ExcluiFeicao(const AlvoFeicao& alvo);
    Criacao CriaDicionario(const std::string& digitado);
    PedidoDicionario PedeExclusaoDicionario();
    // Deletes what was asked about. Nothing when it is gone and nothing else is shown; a new question
    // when it is gone and another dictionary is shown now.
    std::optional<PedidoDicionario> ExcluiDicionario(const AlvoDicionario& alvo);
    // Every name with kept copies (Dic/anteriores), deleted ones too, and the dictionary shown.
    Copias CopiasGuardadas() const;
    // What changed from copy `copia` of `dicionario` to its file now: added, removed, changed, moved.
    Comparacao ComparaCopia(const std::string& dicionario, const CopiaMostrada& copia) const;
    // Puts a kept copy back as `dicionario`'s file, keeping the file there now as a copy first, and
    // shows that dictionary; a deleted one comes back as a new file, under Novo's limit of 31 and its
    // rule for names (the refusal is returned). Store errors pass to the caller, and then the file is as
    // it was.
    Desfecho RestauraCopia(const std::string& dicionario, const CopiaMostrada& copia);
    // The first check of "Incluir" and of "Salvar no Palm": a loaded dictionary.
    Desfecho ExigeDicionario() const;
    // "Salvar no Palm" asks about the loaded dictionary; the Yes sends the one asked about, whatever is
    // shown by then: its name for the link, or why not when it is gone meanwhile (nothing is sent).
    PedidoEnvio PedeEnvio() const;
    std::variant<Desfecho, std::string> ConfirmaEnvio(const AlvoDicionario& alvo);

    // --- the Editar menu (SessaoDicEdicao.cpp, SessaoDicArquivos.cpp) ---
    // Desfazer and Refazer write the loaded dictionary's file back to its state before the last change
    // the user made to it (Incluir, Alterar, Excluir, a move, an import), or forward again, each as one
    // whole write refused like any change when another program changed the file. The state undone away
    // stays for Refazer until the next change. Loading another dictionary, or a download of this one,
    // ends the history.
    bool PodeDesfazer() const;
    bool PodeRefazer() const;
    std::string TextoDesfazer() const; // the change Desfazer undoes (UTF-8); empty when none
    std::string TextoRefazer() const;
    Desfecho Desfaz();
    Desfecho Refaz();
    // Moves record `registro`'s feature to row `linha` (the rows between shift), in one write; it stays
    // the highlighted row, chosen as it was.
    Desfecho MoveFeicao(int registro, int linha);
    // The highlighted feature one row up (-1) or down (+1); nothing past the list's ends.
    Desfecho MoveDestaque(int passo);
    bool PodeMover(int passo) const;
    // "Duplicar…": a new dictionary, named as the name dialog names one, with the features of
    // `dicionario`, the one shown when the name was asked; it is then shown. PedeDuplicacao: the refusal
    // told instead of asking the name, or nothing.
    Desfecho PedeDuplicacao() const;
    Criacao Duplica(const std::string& dicionario, const std::string& digitado);
    // "Exportar…": the loaded dictionary, as it is shown, written at `destino` (outside Dic).
    Desfecho Exporta(const std::filesystem::path& destino, FormatoExportacao formato);
    // "Importar…": the file read and what it would do; nothing is written until Importa, which acts on
    // what the preview showed, or says why it cannot, and writes once.
    PedidoImportacao PedeImportacao(const std::filesystem::path& arquivo);
    PreviaImportacao Previa(const PedidoImportacao& pedido, DestinoImportacao destino) const;
    Importacao Importa(const PedidoImportacao& pedido, DestinoImportacao destino, const std::string& nomeDigitado);

    // --- what the handheld's link asks and tells ---
    std::variant<std::string, link::Recusa> AbreRecepcao(const std::string& nome) override;
    void GravaRecepcao(std::string_view bytes) override;
    std::variant<std::string, link::Recusa> ConcluiRecepcao() override;
    void DescartaRecepcao() override;
    bool RecepcaoAberta() const { return recepcao_.Aberta(); }
    void ArquivoRecebido(const std::string& nome) override; // a download replaced or created this file
    void AtualizaAposRecepcao(const std::string& nome) override; // the end of an exchange that stored `nome`
    link::ConteudoEnvio ConteudoParaEnvio(const std::string& nome) override;
    void EnvioEmCurso(bool emCurso) override;
    void MostraDesfecho(const link::Desfecho& desfecho) override;

private:
    class Notifica;
    // The catalogue refilled from the folder; the loaded dictionary stays loaded when `manter` names it
    // and it is still listed and readable, else nothing is loaded. The views are tied again before a
    // failed fill's error goes on.
    void RecarregaCatalogo(const std::optional<std::string>& manter);
    void Carrega(int entrada); // reads the entry's file; a failed read leaves what was read, not editable
    void Descarrega();
    void Lista();              // the list shows the table; nothing highlighted
    int EntradaDoNome(const std::string& nome) const; // exact, else equal but for letter case; -1
    void AvisaIlegiveis();
    std::optional<Desfecho> RecusaIncompleta() const;
    void RelePosMudanca(); // the loaded table's file changed under it: read again
    // Another program changed the loaded table's file: the table as the user had it is kept as a copy.
    void GuardaVersaoDoUsuario();
    int LocalizaFeicao(const RegistroFei& feicao, int provavel) const;
    // The editor's feature, checked as Incluir and Alterar check it (`propria`: the record being
    // changed, whose own name is no repeat), or why not.
    std::variant<Desfecho, RegistroFei> FeicaoDoEditor(int propria);
    void CompletaTempo(); // blank time fields read 00 once a feature is stored
    // Puts `novo` in record `indice` and writes the file; on failure the record is as it was.
    void GravaRegistro(int indice, const RegistroFei& novo, const std::string& mudanca);
    void LimpaEditor();
    int QuantidadeFeicoes() const { return static_cast<int>(feicoes_.size()); }
    // A new dictionary's name under the name dialog's rules, or the refusal (in `criacao`).
    std::optional<std::string> NomeParaNovo(const std::string& digitado, Criacao& criacao);
    // The catalogue refilled and the new dictionary `nome` shown; a failure goes into `resultado`.
    void MostraCriado(const std::string& nome, Desfecho& resultado);
    // --- the history and the order (SessaoDicEdicao.cpp) ---
    // Writes the table as the loaded dictionary's file, the history keeping the state before and after.
    void GravaTabela(const std::string& nomeDic, const std::string& mudanca);
    // The same for a table changed from `antes`: on failure the table is `antes` again, as the file still
    // holds it, and when another program changed the file the user's version is kept and the file read anew.
    void GravaTabelaOuVolta(const std::string& nomeDic, const std::string& mudanca,
                            const std::array<RegistroFei, MaxFei>& antes);
    void ConfereHistorico(); // after a read: the history lasts only while the file is its state
    Desfecho VaiAoEstado(bool desfaz);
    std::vector<RegistroFei> FeicoesCarregadas() const;
    void TomaSituacao(const std::string& textoUtf8); // the status line, with the time

    ArmazemDic armazem_;
    RecepcaoDic recepcao_;
    HistoricoDic historico_;
    std::vector<ItemDicionario> dicionarios_;
    std::vector<LinhaFeicao> feicoes_;
    std::optional<std::string> nomeCarregado_;
    int entradaCarregada_ = -1;
    int destaque_ = -1;
    bool selecionada_ = false;
    bool clicada_ = false; // the highlighted row came from the user's click (editing it since keeps it)
    Editor editor_;
    std::vector<std::string> ilegiveisAvisados_;
    std::vector<Aviso> avisos_;
    std::string situacao_;
    bool envioEmCurso_ = false;
    std::function<void()> aoMudar_;
    int notificacoesAdiadas_ = 0;
    bool mudou_ = false;
};

} // namespace kvr::sessao
