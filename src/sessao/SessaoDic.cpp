#include "sessao/SessaoDic.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <utility>

#include "sessao/SessaoInterna.h"
#include "store/Agora.h"
#include "store/Anteriores.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Comparacao.h"
#include "store/Cp1252.h"
#include "store/Dicionarios.h"
#include "store/Erros.h"
#include "store/GravacaoAtomica.h"
#include "store/RegrasTexto.h"
#include "sessao/TextosLigacao.h"

namespace kvr::sessao {

namespace {
constexpr std::int32_t MaiorTempo = 65535; // 18:12:15, the most a feature's time holds

std::uint8_t TipoDoItem(int item)
{
    switch (item) {
    case 1: return TipoLC;
    case 2: return TipoAC;
    default: return TipoPM;
    }
}

// The type group's item for a type; MA has none of its own and shows as the last. -1: leave it.
int ItemDoTipo(std::uint8_t tipo)
{
    switch (tipo) {
    case TipoPM: return 0;
    case TipoLC: return 1;
    case TipoAC:
    case TipoMA: return 2;
    default: return -1;
    }
}

Desfecho Informa(const char* textoUtf8, Campo foco = Campo::Nenhum)
{
    return {Aviso{Aviso::Tipo::Informacao, textoUtf8}, foco};
}
} // namespace

SessaoDic::SessaoDic(std::filesystem::path pastaDic) : armazem_(pastaDic), recepcao_(pastaDic)
{
    PreparaBufferFei(armazem_);
    PreparaBufferDic(armazem_);
}

// ---------------------------------------------------------------- views

int SessaoDic::EntradaCarregada() const
{
    return entradaCarregada_;
}

std::string SessaoDic::Total() const
{
    return TextoTotal(QuantidadeFeicoes());
}

std::vector<Aviso> SessaoDic::TomaAvisos()
{
    return std::exchange(avisos_, {});
}

int SessaoDic::EntradaDoNome(const std::string& nome) const
{
    int semCaixa = -1;
    for (const ItemDicionario& item : dicionarios_) {
        if (item.Nome == nome)
            return item.Entrada;
        if (semCaixa < 0 && IguaisSemCaixa(item.Nome, nome))
            semCaixa = item.Entrada;
    }
    return semCaixa;
}

void SessaoDic::Lista()
{
    mudou_ = true;
    feicoes_.clear();
    for (const ItemVista& linha : AtualizaList(armazem_).Linhas)
        feicoes_.push_back({linha.Texto, armazem_.BufferFei[static_cast<std::size_t>(linha.Indice)].Nome, linha.Indice});
    destaque_ = -1;
    selecionada_ = false;
    clicada_ = false;
}

void SessaoDic::Carrega(int entrada)
{
    const RegistroDic& registro = armazem_.BufferDic.at(static_cast<std::size_t>(entrada));
    PreparaBufferFei(armazem_);
    nomeCarregado_ = registro.Nome;
    entradaCarregada_ = entrada;
    try {
        if (!registro.Legivel())
            throw ErroStore(registro.Problema);
        LerRegistroLinha(armazem_, registro.Nome);
    } catch (...) {
        Lista(); // the list shows what the table holds; edits are refused until a full read
        throw;
    }
    Lista();
    ConfereHistorico();
}

void SessaoDic::Descarrega()
{
    historico_.Encerra();
    PreparaBufferFei(armazem_);
    nomeCarregado_.reset();
    entradaCarregada_ = -1;
    Lista();
}

void SessaoDic::RecarregaCatalogo(const std::optional<std::string>& manter)
{
    const bool mantem = manter && nomeCarregado_ && *manter == *nomeCarregado_;
    mudou_ = true;
    std::exception_ptr erro;
    try {
        PreparaBufferDic(armazem_);
        PreencheRegistroDic(armazem_);
    } catch (...) {
        erro = std::current_exception();
    }
    // Whatever the fill read, even after an error part way, is listed and tied before anything else runs.
    dicionarios_.clear();
    for (const ItemVista& item : AtualizaListDic(armazem_))
        dicionarios_.push_back({item.Texto, item.Indice, armazem_.BufferDic[item.Indice].Problema});
    const int entrada = mantem ? EntradaDoNome(*nomeCarregado_) : -1;
    if (entrada >= 0 && armazem_.BufferDic[entrada].Legivel() && armazem_.BufferDic[entrada].Nome == *nomeCarregado_)
        entradaCarregada_ = entrada; // the same table, the same list: its selection stays
    else
        Descarrega();
    if (erro)
        std::rethrow_exception(erro);
    AvisaIlegiveis();
}

void SessaoDic::AvisaIlegiveis()
{
    std::vector<std::string> ilegiveis;
    std::string lista;
    for (int i = 0; i < MaxDic && armazem_.BufferDic[i].EmUso(); ++i) {
        const RegistroDic& entrada = armazem_.BufferDic[i];
        // A file far larger than a dictionary is marked in the list, not an error.
        if (entrada.Legivel() || entrada.GrandeDemais)
            continue;
        ilegiveis.push_back(entrada.Arquivo);
        // The file's whole name: the catalogue's name may be cut, and would not tell which file it is.
        lista += "\n" + Cp1252ParaUtf8(entrada.Arquivo) + ": " + Cp1252ParaUtf8(entrada.Problema);
    }
    // One report per new problem, not one per refill.
    const bool novo = std::any_of(ilegiveis.begin(), ilegiveis.end(), [&](const std::string& nome) {
        return std::find(ilegiveisAvisados_.begin(), ilegiveisAvisados_.end(), nome) == ilegiveisAvisados_.end();
    });
    ilegiveisAvisados_ = ilegiveis;
    if (novo)
        avisos_.push_back({Aviso::Tipo::Erro, "Não foi possível ler estes dicionários; eles aparecem na lista, mas não "
                                              "podem ser abertos:"
                                                  + lista});
}

void SessaoDic::RelePosMudanca()
{
    RecarregaCatalogo(nomeCarregado_);
    // Still listed and readable (else the refill unloaded it): its table is read from the file as it is now.
    if (nomeCarregado_)
        Carrega(entradaCarregada_);
}

void SessaoDic::LimpaEditor()
{
    editor_.Nome.clear();
    editor_.Hora = editor_.Minuto = editor_.Segundo = "00";
    mudou_ = true;
}

// ---------------------------------------------------------------- start

void SessaoDic::Inicia(bool dono, const std::string& preferido)
{
    const Notifica notifica(*this);
    // Only the copy that holds the folder's lock may take a young temporary file for abandoned.
    const std::chrono::seconds idade = dono ? std::chrono::seconds(0) : std::chrono::hours(1);
    RemoveTemporariosAbandonados(armazem_.Pasta, idade);
    RemoveTemporariosAbandonados(PastaAnteriores(armazem_.Pasta), idade);
    RecarregaCatalogo(std::nullopt);
    // A dictionary that has gone since, or cannot be opened now, is simply not the one loaded.
    const int lembrada = preferido.empty() ? -1 : EntradaDoNome(preferido);
    for (const ItemDicionario& item : dicionarios_) {
        if (item.Entrada == lembrada && item.Problema.empty()) {
            Carrega(item.Entrada);
            return;
        }
    }
    for (const ItemDicionario& item : dicionarios_) {
        if (item.Problema.empty()) {
            Carrega(item.Entrada);
            break;
        }
    }
}

// ---------------------------------------------------------------- the user's acts

void SessaoDic::Escolhe(int entrada)
{
    const Notifica notifica(*this);
    if (entrada >= 0)
        Carrega(entrada);
}

void SessaoDic::Clica(int registro)
{
    const Notifica notifica(*this);
    mudou_ = true;
    if (registro < 0 || registro >= MaxFei || armazem_.BufferFei[registro].Tipo == TipoNenhum) {
        destaque_ = -1;
        selecionada_ = false;
        clicada_ = false;
        return;
    }
    const RegistroFei& feicao = armazem_.BufferFei[registro];
    destaque_ = registro;
    selecionada_ = true;
    clicada_ = true;
    const int item = ItemDoTipo(feicao.Tipo);
    if (item >= 0)
        editor_.Tipo = item;
    editor_.Nome = feicao.Nome;
    const std::string hora = SegundosParaHora(feicao.Tempo); // hh:mm:ss
    editor_.Hora = hora.substr(0, 2);
    editor_.Minuto = hora.substr(3, 2);
    editor_.Segundo = hora.substr(6, 2);
}

void SessaoDic::MudaEditor(const Editor& editor)
{
    const Notifica notifica(*this);
    // Once the editor no longer shows the row that was clicked, a delete must not remove that row.
    editor_ = editor;
    selecionada_ = false;
    mudou_ = true;
}

Desfecho SessaoDic::ExigeDicionario() const
{
    if (entradaCarregada_ >= 0)
        return {};
    if (!dicionarios_.empty())
        return Informa("Primeiro selecione um dicionário", Campo::Dicionarios);
    return Informa("Primeiro cadastre um dicionário");
}

std::optional<Desfecho> SessaoDic::RecusaIncompleta() const
{
    if (armazem_.TabelaFeiCompleta)
        return std::nullopt;
    std::string texto = "Este dicionário não foi lido por inteiro e não pode ser alterado";
    if (!armazem_.MotivoIncompleta.empty())
        texto += "\n(" + Cp1252ParaUtf8(armazem_.MotivoIncompleta) + ")";
    return Desfecho{Aviso{Aviso::Tipo::Informacao, texto}, Campo::Nenhum};
}

std::variant<Desfecho, RegistroFei> SessaoDic::FeicaoDoEditor(int propria)
{
    mudou_ = true;
    const std::string aparado = Apara(editor_.Nome);
    const std::string nome = TiraChrEspecial(TiraChrEspecial(aparado));
    editor_.Nome = nome; // the editor keeps the name as the rule made it, even when the command is refused
    // A name the rule empties (only punctuation, say) is no name either.
    if (nome.empty())
        return Informa("Digite um nome para feição", Campo::Nome);

    std::int32_t horas = 0, minutos = 0, segundos = 0;
    try {
        minutos = ValorParteTempo(editor_.Minuto);
        if (minutos > 59)
            return Informa("Valor maior que 59.", Campo::Minuto);
        segundos = ValorParteTempo(editor_.Segundo);
        if (segundos > 59)
            return Informa("Valor maior que 59.", Campo::Segundo);
        horas = ValorParteTempo(editor_.Hora);
    } catch (const ErroConversao& erro) {
        return Desfecho{Aviso{Aviso::Tipo::Erro, TextoDoErro(erro)}, Campo::Nenhum};
    }
    // A feature's time holds at most 18:12:15; more would wrap round to a wrong time.
    if (horas * 3600 + minutos * 60 + segundos > MaiorTempo)
        return Informa("Tempo maior que 18:12:15.", Campo::Hora);

    for (int i = 0; i < MaxFei && armazem_.BufferFei[i].Tipo != TipoNenhum; ++i)
        if (i != propria && armazem_.BufferFei[i].Nome == nome)
            return Informa("Esta feição já foi cadastrada", Campo::Nome);

    RegistroFei feicao;
    feicao.Tipo = TipoDoItem(editor_.Tipo);
    DefineCampo(feicao.Nome, nome, LarguraNomeFei);
    feicao.Tempo = static_cast<std::uint16_t>(horas * 3600 + minutos * 60 + segundos);
    return feicao;
}

void SessaoDic::CompletaTempo()
{
    for (std::string* campo : {&editor_.Hora, &editor_.Minuto, &editor_.Segundo})
        if (Apara(*campo).empty())
            *campo = "00";
}

void SessaoDic::GravaRegistro(int indice, const RegistroFei& novo, const std::string& mudanca)
{
    RegistroFei& registro = armazem_.BufferFei[static_cast<std::size_t>(indice)];
    const RegistroFei antes = registro;
    registro = novo;
    RegistroDic& dicionario = armazem_.BufferDic[entradaCarregada_];
    try {
        GravaTabela(dicionario.Nome, mudanca);
    } catch (const ErroTabelaDesatualizada&) {
        registro = antes;
        GuardaVersaoDoUsuario();
        RelePosMudanca();
        throw;
    } catch (...) {
        // The table goes back to what the file holds; the error report tells the user.
        registro = antes;
        throw;
    }
    // The size is what was just written: no second open that could fail once the file has changed.
    if (armazem_.OrigemFei)
        DefineCampo(dicionario.Tamanho, std::to_string(armazem_.OrigemFei->Tamanho), LarguraTamanho);
}

Desfecho SessaoDic::Inclui()
{
    const Notifica notifica(*this);
    if (Desfecho recusa = ExigeDicionario(); recusa.Recusa)
        return recusa;
    if (std::optional<Desfecho> recusa = RecusaIncompleta())
        return *recusa;

    std::variant<Desfecho, RegistroFei> feicao = FeicaoDoEditor(-1);
    if (const Desfecho* recusa = std::get_if<Desfecho>(&feicao))
        return *recusa;
    const int livre = PrimeiroLivreFei(armazem_);
    if (livre >= MaxFei)
        return Informa("Este dicionário já tem 100 feições, o máximo permitido");
    CompletaTempo();

    GravaRegistro(livre, std::get<RegistroFei>(feicao), "Incluir " + Cp1252ParaUtf8(editor_.Nome));
    RegistroDic& dicionario = armazem_.BufferDic[entradaCarregada_];
    DefineCampo(dicionario.NumFeicoes, std::to_string(StrToInt(dicionario.NumFeicoes) + 1), LarguraNumFeicoes);
    Lista();
    destaque_ = livre; // highlighted, not selected: a delete needs a click on it
    return {std::nullopt, Campo::Nome}; // ready for the next name
}

Desfecho SessaoDic::Altera()
{
    const Notifica notifica(*this);
    if (Desfecho recusa = ExigeDicionario(); recusa.Recusa)
        return recusa;
    if (std::optional<Desfecho> recusa = RecusaIncompleta())
        return *recusa;
    // The row the user clicked, though the editor has changed since: that is the point of it.
    if (!clicada_ || destaque_ < 0) {
        mudou_ = true;
        if (QuantidadeFeicoes() == 0)
            return Informa("Não existe feição cadastrada");
        return Informa("Primeiro selecione uma feição");
    }

    const int alvo = destaque_;
    std::variant<Desfecho, RegistroFei> feicao = FeicaoDoEditor(alvo);
    if (const Desfecho* recusa = std::get_if<Desfecho>(&feicao))
        return *recusa;
    CompletaTempo();

    GravaRegistro(alvo, std::get<RegistroFei>(feicao), "Alterar " + Cp1252ParaUtf8(editor_.Nome));
    Lista();
    // Still the editor's row: it can be changed again at once.
    destaque_ = alvo;
    selecionada_ = true;
    clicada_ = true;
    return {std::nullopt, Campo::Nome};
}

int SessaoDic::LocalizaFeicao(const RegistroFei& feicao, int provavel) const
{
    auto igual = [&](int i) {
        const RegistroFei& r = armazem_.BufferFei[static_cast<std::size_t>(i)];
        return !r.Oculto() && r.Tipo == feicao.Tipo && r.Nome == feicao.Nome && r.Tempo == feicao.Tempo;
    };
    if (provavel >= 0 && provavel < MaxFei && igual(provavel))
        return provavel;
    for (int i = 0; i < MaxFei && armazem_.BufferFei[i].Tipo != TipoNenhum; ++i)
        if (igual(i))
            return i;
    return -1;
}

PedidoFeicao SessaoDic::PedeExclusaoFeicao()
{
    const Notifica notifica(*this);
    PedidoFeicao pedido;
    if (!selecionada_ || destaque_ < 0) {
        if (QuantidadeFeicoes() > 0) {
            pedido.Recusa = Informa("Primeiro selecione uma feição");
            mudou_ = true;
            destaque_ = feicoes_.front().Registro; // highlighted only
            selecionada_ = false;
            clicada_ = false;
        } else {
            pedido.Recusa = Informa("Não existe feição cadastrada");
        }
        return pedido;
    }
    if (std::optional<Desfecho> recusa = RecusaIncompleta()) {
        pedido.Recusa = *recusa;
        return pedido;
    }
    pedido.Questao = Pergunta{"Comfirmação", "Deseja excluir a feição"};
    pedido.Alvo = {*nomeCarregado_, armazem_.BufferFei[destaque_], destaque_};
    return pedido;
}

Desfecho SessaoDic::ExcluiFeicao(const AlvoFeicao& alvo)
{
    const Notifica notifica(*this);
    const std::string nomeFeicao = Cp1252ParaUtf8(alvo.Feicao.Nome);
    if (!nomeCarregado_ || *nomeCarregado_ != alvo.Dicionario)
        return {Aviso{Aviso::Tipo::Informacao, "A feição " + nomeFeicao
                                                   + " não foi excluída: enquanto a pergunta estava aberta, o "
                                                     "dicionário mostrado deixou de ser o "
                                                   + Cp1252ParaUtf8(alvo.Dicionario) + "."},
                Campo::Nenhum};
    if (std::optional<Desfecho> recusa = RecusaIncompleta())
        return *recusa;
    const int indice = LocalizaFeicao(alvo.Feicao, alvo.Registro);
    if (indice < 0)
        return {Aviso{Aviso::Tipo::Informacao, "A feição " + nomeFeicao + " não foi excluída: ela não está mais no "
                                                                          "dicionário "
                                                   + Cp1252ParaUtf8(alvo.Dicionario)
                                                   + ", que mudou enquanto a pergunta estava aberta."},
                Campo::Nenhum};

    selecionada_ = false;
    LimpaEditor();
    const int entrada = entradaCarregada_;
    const std::string nomeDic = *nomeCarregado_;
    RegistroFei& registro = armazem_.BufferFei[static_cast<std::size_t>(indice)];
    const std::string nome = registro.Nome;
    registro.Nome = "*";
    try {
        GravaTabela(nomeDic, "Excluir " + nomeFeicao);
    } catch (const ErroTabelaDesatualizada&) {
        registro.Nome = nome;
        GuardaVersaoDoUsuario();
        RelePosMudanca();
        throw;
    } catch (...) {
        registro.Nome = nome; // the file still holds it, so the table does too
        Lista();
        throw;
    }
    Carrega(entrada);
    RecarregaCatalogo(nomeDic);
    return {};
}

std::optional<std::string> SessaoDic::NomeParaNovo(const std::string& digitado, Criacao& criacao)
{
    const auto recusa = [&](const char* texto) {
        const std::string margem(11, ' ');
        criacao.Resultado = {Aviso{Aviso::Tipo::Simples, margem + texto + margem}, Campo::Nome};
        return std::nullopt;
    };
    const std::string aparado = Apara(digitado);
    criacao.NomeNoEditor = aparado;
    if (aparado.empty())
        return recusa("Campo nome vazio.");
    const std::string nome = TiraChrEspecial(TiraChrEspecial(aparado));
    criacao.NomeNoEditor = nome;
    // A name the rule empties would make a file called only ".TXT".
    if (nome.empty())
        return recusa("Campo nome vazio.");
    if (LocalizarNoBufferDic(armazem_, nome) < NaoEncontrado || ExisteArqDicionario(armazem_.Pasta, nome))
        return recusa("Dicionário já cadastrado.");
    if (SemLugarParaNovo(armazem_.Pasta))
        return recusa("Já existem 31 dicionários cadastrados.");
    return nome;
}

Criacao SessaoDic::CriaDicionario(const std::string& digitado)
{
    const Notifica notifica(*this);
    Criacao criacao;
    GarantePasta(armazem_.Pasta);
    const std::optional<std::string> novo = NomeParaNovo(digitado, criacao);
    if (!novo)
        return criacao;
    const std::string& nome = *novo;

    CriaArqDicionario(armazem_.Pasta, nome);
    // The file exists now: the dialog closes even when the refresh fails (that error is still reported).
    criacao.Criado = true;
    criacao.Resultado.Foco = Campo::Nome;
    LimpaEditor();
    MostraCriado(nome, criacao.Resultado);
    return criacao;
}

void SessaoDic::MostraCriado(const std::string& nome, Desfecho& resultado)
{
    try {
        RecarregaCatalogo(std::nullopt);
        const int entrada = EntradaDoNome(nome);
        if (entrada >= 0 && armazem_.BufferDic[entrada].Nome == nome)
            Carrega(entrada);
    } catch (const ErroStore& erro) {
        resultado.Recusa = Aviso{Aviso::Tipo::Erro, TextoDoErro(erro)};
    }
}

PedidoDicionario SessaoDic::PedeExclusaoDicionario()
{
    GarantePasta(armazem_.Pasta);
    return {Pergunta{"Confirmação", "O Dicionário será excluído, deseja continuar?"}, AlvoDicionario{nomeCarregado_}};
}

std::optional<PedidoDicionario> SessaoDic::ExcluiDicionario(const AlvoDicionario& alvo)
{
    const Notifica notifica(*this);
    // The question's event loop may have let a download change the selection: the answer deletes the
    // dictionary asked about. If that one is gone meanwhile, the question is asked again about the one
    // shown now (when one is).
    std::error_code ec;
    if (alvo.Nome && !std::filesystem::is_regular_file(CaminhoArqDicionario(armazem_.Pasta, *alvo.Nome), ec)) {
        RecarregaCatalogo(nomeCarregado_);
        if (entradaCarregada_ >= 0)
            return PedeExclusaoDicionario();
    } else if (alvo.Nome) {
        // Its file goes into the folder of copies, not away for good.
        try {
            kvr::ExcluiDicionario(armazem_.Pasta, *alvo.Nome, kvr::Agora());
        } catch (const ErroES& erro) {
            // A dictionary that stays is reported, and the window keeps showing it.
            throw ErroES(Utf8ParaCp1252("O dicionário " + Cp1252ParaUtf8(*alvo.Nome)
                                        + " não foi excluído: " + Cp1252ParaUtf8(erro.what())),
                         erro.codigo());
        }
    }
    RecarregaCatalogo(std::nullopt);
    return std::nullopt;
}

// ---------------------------------------------------------------- the handheld

PedidoEnvio SessaoDic::PedeEnvio() const
{
    PedidoEnvio pedido;
    pedido.Recusa = ExigeDicionario();
    if (pedido.Recusa.Recusa)
        return pedido;
    pedido.Questao = Pergunta{"Confirmação", "Atenção,\r\nos dados existentes no Palm deste dicionário serão "
                                             "substituídos,\r\ndeseja continuar?"};
    pedido.Alvo = AlvoDicionario{nomeCarregado_};
    return pedido;
}

std::variant<Desfecho, std::string> SessaoDic::ConfirmaEnvio(const AlvoDicionario& alvo)
{
    const Notifica notifica(*this);
    if (!alvo.Nome)
        return ExigeDicionario();
    // The question's event loop may have let a download or another program change the folder: the Yes
    // sends the dictionary asked about, or nothing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(CaminhoArqDicionario(armazem_.Pasta, *alvo.Nome), ec)) {
        RecarregaCatalogo(nomeCarregado_);
        return Desfecho{Aviso{Aviso::Tipo::Informacao, "O dicionário " + Cp1252ParaUtf8(*alvo.Nome)
                                                           + " não foi enviado ao Palm: enquanto a pergunta "
                                                             "estava aberta, ele deixou de existir."},
                        Campo::Nenhum};
    }
    return *alvo.Nome;
}

namespace {
std::string TextoMotivo(MotivoCopia motivo)
{
    switch (motivo) {
    case MotivoCopia::Palm: return "substituído pelo Palm";
    case MotivoCopia::Excluido: return "excluído";
    case MotivoCopia::Restauracao: return "substituído ao restaurar outra cópia";
    case MotivoCopia::OutroPrograma: return "alterado por outro programa";
    case MotivoCopia::Recusado: return "recusado: chegou do Palm danificado";
    case MotivoCopia::Desconhecido: break;
    }
    return "motivo não registrado";
}

std::string QuantasFeicoes(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " feição" : " feições");
}

// A feature's type and time, as a list row shows them: "pm 00:01:30", "lc".
std::string TipoETempo(const RegistroFei& feicao)
{
    std::string texto = PrefixoTipo(feicao.Tipo);
    if (feicao.Tempo != 0)
        texto += SegundosParaHora(feicao.Tempo);
    while (!texto.empty() && texto.back() == ' ')
        texto.pop_back();
    return Cp1252ParaUtf8(texto);
}

std::string Linha(const RegistroFei& feicao)
{
    std::string texto = Cp1252ParaUtf8(TextoLinhaFeicao(feicao));
    while (!texto.empty() && texto.back() == ' ')
        texto.pop_back();
    return texto;
}
} // namespace

Copias SessaoDic::CopiasGuardadas() const
{
    Copias copias;
    std::vector<NomeComCopias> nomes = NomesComCopias(armazem_.Pasta);
    if (nomeCarregado_ && std::none_of(nomes.begin(), nomes.end(), [&](const NomeComCopias& n) {
            return n.Nome == *nomeCarregado_;
        })) {
        nomes.push_back({*nomeCarregado_, -1});
        std::sort(nomes.begin(), nomes.end(), [](const NomeComCopias& a, const NomeComCopias& b) { return a.Nome < b.Nome; });
    }
    if (nomes.empty()) {
        copias.Recusa = Informa("Não há cópias guardadas de nenhum dicionário. Uma cópia é guardada sempre que o Palm "
                                "substitui um dicionário ou ele é excluído.");
        return copias;
    }
    std::int64_t ultima = -1;
    for (const NomeComCopias& nome : nomes) {
        DicionarioComCopias dicionario;
        dicionario.Nome = nome.Nome;
        dicionario.Excluido = !LocalizaArqDicionarioSemCaixa(armazem_.Pasta, nome.Nome);
        for (const CopiaGuardada& guardada : kvr::CopiasGuardadas(armazem_.Pasta, nome.Nome)) {
            CopiaMostrada copia;
            copia.Caminho = guardada.Caminho;
            copia.Data = guardada.Data;
            copia.Hora = guardada.Hora;
            copia.Motivo = TextoMotivo(guardada.Motivo);
            copia.Recusada = guardada.Recusada;
            LeituraAvulsa leitura = LeArquivoAvulso(guardada.Caminho);
            for (const RegistroFei& feicao : leitura.Feicoes)
                copia.Linhas.push_back(TextoLinhaFeicao(feicao));
            copia.Feicoes = std::move(leitura.Feicoes);
            copia.Problema = Cp1252ParaUtf8(leitura.Problema);
            copia.Leitura = copia.Data + " " + copia.Hora + ", " + QuantasFeicoes(copia.Feicoes.size())
                            + (copia.Problema.empty() ? "" : " (incompleta)") + ", " + copia.Motivo;
            dicionario.Lista.push_back(std::move(copia));
        }
        // First the dictionary shown; else the one whose copy was kept last (after Excluir, the one just
        // deleted), a deleted one before another among copies from before the order was kept.
        const std::int64_t peso = nomeCarregado_ && nome.Nome == *nomeCarregado_
                                      ? std::numeric_limits<std::int64_t>::max()
                                      : nome.UltimaOrdem * 2 + (dicionario.Excluido ? 1 : 0);
        if (peso > ultima) {
            ultima = peso;
            copias.Escolhido = static_cast<int>(copias.Dicionarios.size());
        }
        copias.Dicionarios.push_back(std::move(dicionario));
    }
    return copias;
}

Comparacao SessaoDic::ComparaCopia(const std::string& dicionario, const CopiaMostrada& copia) const
{
    Comparacao comparacao;
    const std::optional<ArquivoExistente> atual = LocalizaArqDicionarioSemCaixa(armazem_.Pasta, dicionario);
    if (!atual) {
        comparacao.Resumo = "O dicionário " + Cp1252ParaUtf8(dicionario) + " foi excluído; restaurar esta cópia o traz "
                            "de volta com " + QuantasFeicoes(copia.Feicoes.size()) + ".";
        return comparacao;
    }
    const LeituraAvulsa leitura = LeArquivoAvulso(atual->Caminho);
    int incluidas = 0, excluidas = 0, alteradas = 0, movidas = 0;
    using Tipo = DiferencaFeicao::Tipo;
    for (const DiferencaFeicao& d : ComparaFeicoes(copia.Feicoes, leitura.Feicoes)) {
        switch (d.Qual) {
        case Tipo::Incluida:
            ++incluidas;
            comparacao.Linhas.push_back("Incluída depois: " + Linha(d.NoAtual));
            break;
        case Tipo::Excluida:
            ++excluidas;
            comparacao.Linhas.push_back("Excluída depois: " + Linha(d.NaCopia));
            break;
        case Tipo::Alterada:
            ++alteradas;
            comparacao.Linhas.push_back("Alterada: " + Cp1252ParaUtf8(d.NoAtual.Nome) + ", na cópia "
                                        + TipoETempo(d.NaCopia) + ", agora " + TipoETempo(d.NoAtual));
            break;
        case Tipo::Movida:
            ++movidas;
            comparacao.Linhas.push_back("Mudou de lugar: " + Cp1252ParaUtf8(d.NoAtual.Nome) + ", "
                                        + std::to_string(d.PosicaoCopia + 1) + "ª na cópia, agora "
                                        + std::to_string(d.PosicaoAtual + 1) + "ª");
            break;
        }
    }
    std::vector<std::string> partes;
    const auto conta = [&](int n, const char* um, const char* varios) {
        if (n > 0)
            partes.push_back(std::to_string(n) + " " + (n == 1 ? um : varios));
    };
    conta(incluidas, "incluída", "incluídas");
    conta(excluidas, "excluída", "excluídas");
    conta(alteradas, "alterada", "alteradas");
    conta(movidas, "mudou de lugar", "mudaram de lugar");
    if (partes.empty()) {
        comparacao.Resumo = "O dicionário atual tem as mesmas feições desta cópia, na mesma ordem.";
    } else {
        comparacao.Resumo = "Do que esta cópia tem ao dicionário atual:";
        for (std::size_t i = 0; i < partes.size(); ++i)
            comparacao.Resumo += (i == 0 ? " " : i + 1 == partes.size() ? " e " : ", ") + partes[i];
        comparacao.Resumo += ".";
    }
    if (!leitura.Problema.empty())
        comparacao.Resumo += " (O dicionário atual não foi lido por inteiro: " + Cp1252ParaUtf8(leitura.Problema) + ".)";
    return comparacao;
}

Desfecho SessaoDic::RestauraCopia(const std::string& dicionario, const CopiaMostrada& copia)
{
    const Notifica notifica(*this);
    // A deleted dictionary comes back as a new one: Novo's limit and the catalogue's name width.
    if (!LocalizaArqDicionarioSemCaixa(armazem_.Pasta, dicionario)) {
        if (dicionario.size() > LarguraNomeDic)
            return Informa("Este nome tem mais de 16 caracteres; um dicionário com ele não poderia ser aberto.");
        if (SemLugarParaNovo(armazem_.Pasta))
            return Informa("Já existem 31 dicionários cadastrados.");
    }
    const auto agora = kvr::Agora();
    try {
        kvr::RestauraCopia(armazem_.Pasta, dicionario, copia.Caminho, agora);
    } catch (const ErroDestino& erro) {
        if (erro.Qual() != ErroDestino::Limite)
            throw;
        return Informa("Já existem 31 dicionários cadastrados.");
    }
    // The restored dictionary is the one shown, read from its file as it is now.
    RecarregaCatalogo(nomeCarregado_);
    const int entrada = EntradaDoNome(dicionario);
    if (entrada >= 0)
        Carrega(entrada);
    // Told where a transfer's outcome is told, with the time it happened.
    situacao_ = ComHora("Dicionário " + Cp1252ParaUtf8(dicionario) + " restaurado da cópia de " + copia.Data + " "
                            + copia.Hora,
                        agora);
    mudou_ = true;
    return {};
}

void SessaoDic::GuardaVersaoDoUsuario()
{
    if (!nomeCarregado_ || !armazem_.TabelaFeiCompleta)
        return;
    try {
        if (const std::optional<std::filesystem::path> copia = GuardaConteudoAnterior(
                armazem_.Pasta, *nomeCarregado_, ConteudoArqDicionario(armazem_), MotivoCopia::OutroPrograma, kvr::Agora()))
            PodaAnteriores(armazem_.Pasta, *nomeCarregado_, *copia);
    } catch (const ErroStore&) {
        // The change is refused all the same, and said so; this copy was a kindness on top.
    }
}

void SessaoDic::MostraDesfecho(const link::Desfecho& desfecho)
{
    const Notifica notifica(*this);
    situacao_ = ComHora(SituacaoDoDesfecho(desfecho), std::chrono::system_clock::now());
    mudou_ = true;
}

std::variant<std::string, link::Recusa> SessaoDic::AbreRecepcao(const std::string& nome)
{
    return recepcao_.Abre(nome);
}

void SessaoDic::GravaRecepcao(std::string_view bytes)
{
    recepcao_.Grava(bytes);
}

std::variant<std::string, link::Recusa> SessaoDic::ConcluiRecepcao()
{
    return recepcao_.Conclui();
}

void SessaoDic::DescartaRecepcao()
{
    recepcao_.Descarta();
}

link::ConteudoEnvio SessaoDic::ConteudoParaEnvio(const std::string& nome)
{
    return sessao::ConteudoParaEnvio(armazem_.Pasta, nome);
}

void SessaoDic::EnvioEmCurso(bool emCurso)
{
    const Notifica notifica(*this);
    envioEmCurso_ = emCurso;
    mudou_ = true;
}

void SessaoDic::ArquivoRecebido(const std::string& nome)
{
    const Notifica notifica(*this);
    // A download may have replaced the very file whose table is loaded: that table no longer stands for
    // the file, so it is read again (and a new dictionary is listed at once).
    if (nomeCarregado_ && IguaisSemCaixa(*nomeCarregado_, nome)) {
        historico_.Encerra(); // what it held before is among the kept copies now
        RelePosMudanca();
    } else {
        RecarregaCatalogo(nomeCarregado_);
    }
}

void SessaoDic::AtualizaAposRecepcao(const std::string& nome)
{
    const Notifica notifica(*this);
    // An end of exchange that stored no dictionary changed none: the user's choice stays.
    if (nome.empty()) {
        RecarregaCatalogo(nomeCarregado_);
        return;
    }
    RecarregaCatalogo(std::nullopt);
    // The received dictionary is shown only where an item of the drop-down stands for its file.
    const int entrada = EntradaDoNome(nome);
    if (entrada >= 0 && armazem_.BufferDic[entrada].Legivel())
        Carrega(entrada);
}

} // namespace kvr::sessao
