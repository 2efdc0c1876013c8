#include "PalmSimulado.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "link/Protocolo.h"
#include "store/Cp1252.h"

namespace kvr::sim {

namespace {
using namespace protocolo;
constexpr std::uint8_t FF = BytePrefixo;

const char* SignificadoDoPC(std::uint8_t codigo)
{
    switch (codigo) {
    case Abre: return "abre a comunicação";
    case Oferece: return "pede para enviar um dicionário";
    case Aceita: return "aceita o dicionário do Palm";
    case Nome: return "nome a seguir";
    case FimNome: return "fim do nome";
    case Conteudo: return "linhas a seguir";
    case FimConteudo: return "fim das linhas";
    case FimTroca: return "fim da troca";
    default: return "código desconhecido";
    }
}

std::string Visivel(const std::string& cp1252)
{
    std::string texto;
    for (unsigned char c : Cp1252ParaUtf8(cp1252)) {
        if (c < 32) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            texto += hex;
        } else {
            texto += static_cast<char>(c);
        }
    }
    return texto;
}

// The file name for a received dictionary: never a path out of the folder.
std::string NomeDeArquivo(const std::string& nome)
{
    std::string limpo;
    for (char c : nome)
        if (c != '/' && c != '\\' && c != ':' && c != 0)
            limpo += c;
    if (limpo.empty() || limpo == "." || limpo == "..")
        limpo = "SEM_NOME";
    return Cp1252ParaUtf8(limpo) + ".TXT";
}
} // namespace

PalmSimulado::PalmSimulado(std::filesystem::path pastaRecebidos, Saida saida, Registro registro)
    : pasta_(std::move(pastaRecebidos)), saida_(std::move(saida)), registro_(std::move(registro))
{
}

std::string PalmSimulado::Quadro(std::uint8_t codigo)
{
    return protocolo::Quadro(codigo);
}

void PalmSimulado::Anota(const std::string& texto)
{
    if (registro_)
        registro_(texto);
}

void PalmSimulado::Envia(std::string_view bytes)
{
    if (saida_)
        saida_(bytes);
}

void PalmSimulado::EnviaQuadro(std::uint8_t codigo, const char* significado)
{
    Anota("Palm -> PC  quadro " + std::to_string(codigo) + " (" + significado + ")");
    Envia(Quadro(codigo));
}

void PalmSimulado::Recebe(std::string_view bytes)
{
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (prefixo_ == TamanhoPrefixo) {
            prefixo_ = 0;
            TrataComando(b);
        } else if (b == FF) {
            ++prefixo_;
        } else if (prefixo_ > 0) {
            Anota("PC -> Palm  prefixo quebrado (" + std::to_string(prefixo_) + " x FF) antes do byte "
                  + std::to_string(b));
            prefixo_ = 0;
        } else {
            TrataDado(b);
        }
    }
}

void PalmSimulado::TrataComando(std::uint8_t codigo)
{
    if (comando_ == Nome && codigo != Nome && !nomeAnunciado_) {
        Anota("  nome: " + Visivel(nome_));
        nomeAnunciado_ = true;
    }
    comando_ = codigo;
    Anota("PC -> Palm  quadro " + std::to_string(codigo) + " (" + SignificadoDoPC(codigo) + ")");
    switch (codigo) {
    case Abre:
        EnviaQuadro(Abre, "resposta");
        break;
    case Oferece:
        EnviaQuadro(Aceita, "aceita o dicionário");
        break;
    case Aceita:
        if (!downloadPendente_)
            break;
        downloadPendente_ = false;
        EnviaQuadro(Nome, "nome a seguir");
        Envia(nomeDownload_);
        Anota("  nome: " + Visivel(nomeDownload_));
        EnviaQuadro(FimNome, "fim do nome");
        EnviaQuadro(Conteudo, "conteúdo a seguir");
        Envia(conteudoDownload_);
        Anota("  conteúdo: " + std::to_string(conteudoDownload_.size()) + " bytes");
        EnviaQuadro(FimConteudo, "fim do conteúdo");
        EnviaQuadro(FimTroca, "fim da troca");
        ++downloadsEnviados_;
        break;
    case Nome:
        nome_.clear();
        nomeAnunciado_ = false;
        break;
    case Conteudo:
        conteudo_.clear();
        break;
    case FimConteudo:
        GuardaRecebido();
        break;
    case FimTroca:
        ++finsRecebidos_;
        break;
    default:
        break;
    }
}

void PalmSimulado::TrataDado(std::uint8_t byte)
{
    if (comando_ == Nome)
        nome_ += static_cast<char>(byte);
    else if (comando_ == Conteudo)
        conteudo_ += static_cast<char>(byte);
    else
        Anota("PC -> Palm  byte " + std::to_string(byte) + " fora de quadro");
}

void PalmSimulado::GuardaRecebido()
{
    Dicionario recebido{nome_, conteudo_, pasta_ / NomeDeArquivo(nome_)};
    int linhas = 0;
    for (std::size_t inicio = 0; inicio < conteudo_.size();) {
        std::size_t fim = conteudo_.find("\r\n", inicio);
        const bool completa = fim != std::string::npos;
        if (!completa)
            fim = conteudo_.size();
        Anota("  linha " + std::to_string(++linhas) + ": " + Visivel(conteudo_.substr(inicio, fim - inicio))
              + (completa ? "" : "  (sem CR LF)"));
        inicio = completa ? fim + 2 : fim;
    }
    std::error_code ec;
    std::filesystem::create_directories(pasta_, ec);
    std::ofstream arquivo(recebido.Arquivo, std::ios::binary | std::ios::trunc);
    arquivo.write(conteudo_.data(), static_cast<std::streamsize>(conteudo_.size()));
    arquivo.close();
    Anota("  dicionário " + Visivel(nome_) + " recebido: " + std::to_string(linhas) + " linhas, "
          + std::to_string(conteudo_.size()) + " bytes"
          + (arquivo ? ", gravado em " + recebido.Arquivo.u8string() : ", ERRO ao gravar " + recebido.Arquivo.u8string()));
    recebidos_.push_back(std::move(recebido));
}

void PalmSimulado::IniciaDownload(std::string nome, std::string conteudo)
{
    if (nome.find('\xFF') != std::string::npos || conteudo.find('\xFF') != std::string::npos)
        throw std::invalid_argument("o nome ou o arquivo contém o byte 255 (FF), que o protocolo não transporta");
    if (nome.size() > 16)
        Anota("aviso: o PC guarda só os 16 primeiros caracteres do nome");
    if (conteudo.find('\x05') != std::string::npos)
        Anota("aviso: o PC descarta os bytes 5 do conteúdo");
    nomeDownload_ = std::move(nome);
    conteudoDownload_ = std::move(conteudo);
    downloadPendente_ = true;
    EnviaQuadro(Oferece, "oferece um dicionário");
}

void PalmSimulado::RepeteOferta()
{
    if (downloadPendente_)
        EnviaQuadro(Oferece, "oferece um dicionário, de novo");
}

} // namespace kvr::sim
