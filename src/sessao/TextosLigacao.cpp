#include "sessao/TextosLigacao.h"

#include <ctime>

#include "store/Cp1252.h"
#include "store/HoraLocal.h"

namespace kvr::sessao {

namespace {

using link::MotivoEnvio;
using link::MotivoRecusa;

// A store text (Windows-1252) for the user.
std::string U(const std::string& cp1252)
{
    return Cp1252ParaUtf8(cp1252);
}

// An error's text as the general error report shows it: a full stop unless it ends in one or in a
// lower character.
std::string ComPonto(std::string texto)
{
    if (!texto.empty() && static_cast<unsigned char>(texto.back()) > '.')
        texto += '.';
    return texto;
}

const char* const PortaNaoAceitou = "a porta não aceitou os dados em 1 s; verifique o cabo e se o Palm está esperando";

// The reason an upload stopped, for both the box and the status line; empty when it was refused before
// any frame (its box says so whole).
std::string PorQueNaoEnviou(const link::Desfecho& d)
{
    switch (d.Envio) {
    case MotivoEnvio::EscritaEsgotada: return PortaNaoAceitou;
    case MotivoEnvio::ErroEscrita: return d.Texto;
    default: return {};
    }
}

// An upload refused before any frame: a byte the handheld cannot receive.
std::string RecusaDeEnvio(const link::Desfecho& d)
{
    const std::string inicio = "O dicionário " + U(d.Nome) + " não pode ser enviado ao Palm: ";
    const std::string fim = " contém o caractere ÿ (código 255), que o Palm não recebe. Nada foi enviado";
    return d.Envio == MotivoEnvio::ByteFFNome ? inicio + "seu nome" + fim
                                              : inicio + "a linha " + std::to_string(d.Linha) + " do arquivo" + fim;
}

std::string TextoDaRecusa(const link::Desfecho& d)
{
    const std::string nome = U(d.Nome);
    const link::Recusa& r = d.Motivos;
    switch (r.Motivo) {
    case MotivoRecusa::SemNome: return "O Palm enviou um dicionário sem nome; ele não será gravado.";
    case MotivoRecusa::NomeInvalido:
        return "O Palm enviou um dicionário de nome \"" + nome + "\", que não pode ser usado; ele não será gravado.";
    case MotivoRecusa::Limite: return "Já existem 31 dicionários cadastrados.";
    case MotivoRecusa::NaoDicionario:
        return "O Palm enviou o dicionário " + nome + ", mas na pasta Dic " + U(r.Detalhe)
               + ", não um dicionário; nada foi gravado.";
    case MotivoRecusa::Tamanho:
        return "O dicionário " + nome + " enviado pelo Palm passou de 1 MiB, tamanho que nenhum dicionário atinge; a "
               "transferência foi interrompida e nada foi gravado.";
    case MotivoRecusa::Ilegivel:
    case MotivoRecusa::ForaDaForma:
        return "O dicionário " + nome + " chegou do Palm danificado"
               + (r.Motivo == MotivoRecusa::Ilegivel ? " e não pode ser lido por inteiro (" : " (") + U(r.Detalhe) + ")"
               + (r.Substituiria ? "; o dicionário guardado não foi substituído." : "; ele não foi gravado.")
               + " O que chegou foi guardado em " + r.Guardado + ".";
    }
    return {};
}

std::string SituacaoDaRecusa(const link::Desfecho& d)
{
    const std::string nome = U(d.Nome);
    const link::Recusa& r = d.Motivos;
    switch (r.Motivo) {
    case MotivoRecusa::SemNome: return "Dicionário sem nome enviado pelo Palm recusado";
    case MotivoRecusa::NomeInvalido: return "Dicionário \"" + nome + "\" enviado pelo Palm recusado: nome inválido";
    case MotivoRecusa::Limite: return "Dicionário " + nome + " enviado pelo Palm recusado: já existem 31 dicionários";
    case MotivoRecusa::NaoDicionario: return "Dicionário " + nome + " enviado pelo Palm recusado: " + U(r.Detalhe);
    case MotivoRecusa::Tamanho: return "Dicionário " + nome + " enviado pelo Palm recusado: passou de 1 MiB";
    case MotivoRecusa::Ilegivel:
    case MotivoRecusa::ForaDaForma: return "Dicionário " + nome + " do Palm danificado; guardado em " + r.Guardado;
    }
    return {};
}

// "Um dicionário" / "O dicionário X" ... "enviado pelo Palm chegou ...".
std::string TextoForaDeOrdem(const link::Desfecho& d)
{
    const std::string qual = d.Nome.empty() ? "Um dicionário" : "O dicionário " + U(d.Nome);
    const std::string porque = d.Qual == link::Desfecho::Tipo::Incompleto
                                   ? "chegou incompleto (o Palm encerrou a transferência antes do fim do conteúdo)"
                                   : "chegou danificado (o código " + std::to_string(d.Codigo)
                                         + " veio fora de ordem; verifique o cabo)";
    return qual + " enviado pelo Palm " + porque + "; nada foi gravado.";
}

std::string NaoGravado(const link::Desfecho& d)
{
    return d.Nome.empty() ? std::string() : "; o dicionário " + U(d.Nome) + " não foi gravado";
}
} // namespace

std::optional<Aviso> AvisoDoDesfecho(const link::Desfecho& d)
{
    switch (d.Qual) {
    case link::Desfecho::Tipo::Recusado: return Aviso{Aviso::Tipo::Informacao, TextoDaRecusa(d)};
    case link::Desfecho::Tipo::ForaDeOrdem:
    case link::Desfecho::Tipo::Incompleto: return Aviso{Aviso::Tipo::Informacao, TextoForaDeOrdem(d)};
    case link::Desfecho::Tipo::Erro: return Aviso{Aviso::Tipo::Erro, ComPonto(d.Texto)};
    case link::Desfecho::Tipo::NaoEnviado: {
        const std::string porque = PorQueNaoEnviou(d);
        if (porque.empty())
            return Aviso{Aviso::Tipo::Erro, ComPonto(RecusaDeEnvio(d))};
        return Aviso{Aviso::Tipo::Erro, ComPonto("O dicionário " + U(d.Nome) + " não foi enviado ao Palm: " + porque)};
    }
    default: return std::nullopt;
    }
}

std::string SituacaoDoDesfecho(const link::Desfecho& d)
{
    const std::string nome = U(d.Nome);
    switch (d.Qual) {
    case link::Desfecho::Tipo::Recebido: return "Dicionário " + nome + " recebido do Palm";
    case link::Desfecho::Tipo::RecebidoSemFim: return "Dicionário " + nome + " recebido do Palm; o Palm não encerrou a comunicação";
    case link::Desfecho::Tipo::NadaRecebido: return "Comunicação com o Palm encerrada; nenhum dicionário recebido";
    case link::Desfecho::Tipo::Recusado: return SituacaoDaRecusa(d);
    case link::Desfecho::Tipo::ForaDeOrdem:
    case link::Desfecho::Tipo::Incompleto:
        return (d.Nome.empty() ? std::string("Dicionário") : "Dicionário " + nome) + " do Palm "
               + (d.Qual == link::Desfecho::Tipo::Incompleto ? "incompleto" : "danificado") + "; nada foi gravado";
    case link::Desfecho::Tipo::Cancelada:
        return d.Nome.empty() ? std::string("Comunicação com o Palm cancelada")
                              : "Recepção do dicionário " + nome + " cancelada; nada foi gravado";
    case link::Desfecho::Tipo::TempoEsgotado: return "Comunicação com o Palm encerrada: tempo excedido" + NaoGravado(d);
    case link::Desfecho::Tipo::ConexaoPerdida: return "Comunicação com o Palm encerrada: conexão perdida" + NaoGravado(d);
    case link::Desfecho::Tipo::Encerrada: return "Comunicação com o Palm encerrada";
    case link::Desfecho::Tipo::Enviado: return "Dicionário " + nome + " enviado ao Palm";
    case link::Desfecho::Tipo::NaoEnviado: {
        const std::string porque = PorQueNaoEnviou(d);
        if (porque.empty())
            return "Erro na comunicação com o Palm: " + ComPonto(RecusaDeEnvio(d));
        return "Dicionário " + nome + " não enviado ao Palm: " + porque;
    }
    case link::Desfecho::Tipo::Erro: return "Erro na comunicação com o Palm: " + ComPonto(d.Texto);
    }
    return {};
}

std::string ComHora(const std::string& texto, std::chrono::system_clock::time_point quando)
{
    const std::tm tm = HoraLocal(std::chrono::system_clock::to_time_t(quando));
    char hora[16];
    std::strftime(hora, sizeof hora, "%H:%M:%S", &tm);
    return texto + " (" + hora + ")";
}

} // namespace kvr::sessao
