#include "PalmSimulado.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "store/Cp1252.h"

namespace kvr::sim {

namespace {
constexpr std::uint8_t FF = 0xFF;

const char* SignificadoDoPC(std::uint8_t codigo)
{
    switch (codigo) {
    case 0: return "abre a comunicação";
    case 1: return "pede para enviar um dicionário";
    case 2: return "aceita o dicionário do Palm";
    case 3: return "nome a seguir";
    case 4: return "fim do nome";
    case 5: return "linhas a seguir";
    case 6: return "fim das linhas";
    case 255: return "fim da troca";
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
    return std::string(4, static_cast<char>(FF)) + static_cast<char>(codigo);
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
        if (prefixo_ == 4) {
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
    if (comando_ == 3 && codigo != 3 && !nomeAnunciado_) {
        Anota("  nome: " + Visivel(nome_));
        nomeAnunciado_ = true;
    }
    comando_ = codigo;
    Anota("PC -> Palm  quadro " + std::to_string(codigo) + " (" + SignificadoDoPC(codigo) + ")");
    switch (codigo) {
    case 0:
        EnviaQuadro(0, "resposta");
        break;
    case 1:
        EnviaQuadro(2, "aceita o dicionário");
        break;
    case 2:
        if (!downloadPendente_)
            break;
        downloadPendente_ = false;
        EnviaQuadro(3, "nome a seguir");
        Envia(nomeDownload_);
        Anota("  nome: " + Visivel(nomeDownload_));
        EnviaQuadro(4, "fim do nome");
        EnviaQuadro(5, "conteúdo a seguir");
        Envia(conteudoDownload_);
        Anota("  conteúdo: " + std::to_string(conteudoDownload_.size()) + " bytes");
        EnviaQuadro(6, "fim do conteúdo");
        EnviaQuadro(255, "fim da troca");
        ++downloadsEnviados_;
        break;
    case 3:
        nome_.clear();
        nomeAnunciado_ = false;
        break;
    case 5:
        conteudo_.clear();
        break;
    case 6:
        GuardaRecebido();
        break;
    case 255:
        ++finsRecebidos_;
        break;
    default:
        break;
    }
}

void PalmSimulado::TrataDado(std::uint8_t byte)
{
    if (comando_ == 3)
        nome_ += static_cast<char>(byte);
    else if (comando_ == 5)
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
    EnviaQuadro(1, "oferece um dicionário");
}

void PalmSimulado::RepeteOferta()
{
    if (downloadPendente_)
        EnviaQuadro(1, "oferece um dicionário, de novo");
}

} // namespace kvr::sim
