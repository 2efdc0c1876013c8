#include "store/LeitorTexto.h"

#include <cerrno>
#include <system_error>

#include "store/AcessoArquivo.h"
#include "store/Erros.h"

namespace kvr {

namespace {
constexpr int CR = 13;
constexpr int LF = 10;
} // namespace

LeitorTexto::LeitorTexto(const std::filesystem::path& caminho) : caminho_(caminho)
{
    arquivo_ = AbreParaLer(caminho);
}

LeitorTexto::~LeitorTexto()
{
    if (arquivo_)
        std::fclose(arquivo_);
}

int LeitorTexto::Espia()
{
    if (posicao_ == tamanho_) {
        tamanho_ = LeBloco(arquivo_, bloco_.data(), bloco_.size(), caminho_);
        posicao_ = 0;
        lidos_ += tamanho_;
        resumo_ = AcumulaResumo(resumo_, std::string_view(bloco_.data(), tamanho_));
        if (tamanho_ == 0)
            return FimDeArquivo;
    }
    return static_cast<unsigned char>(bloco_[posicao_]);
}

void LeitorTexto::Avanca()
{
    if (posicao_ < tamanho_)
        ++posicao_;
}

bool LeitorTexto::FimDeLinha(int c)
{
    if (c == LF) {
        ++linha_;
        return true;
    }
    if (c != CR)
        return false;
    if (Espia() == LF)
        Avanca();
    ++linha_;
    return true;
}

bool LeitorTexto::Fim()
{
    const int c = Espia();
    return c == FimDeArquivo || c == ByteFimDeTexto;
}

bool LeitorTexto::HaBytesAposFim()
{
    if (Espia() != ByteFimDeTexto)
        return false;
    Avanca();
    return Espia() != FimDeArquivo;
}

void LeitorTexto::PulaBrancos()
{
    for (int c = Espia(); c != FimDeArquivo && c != ByteFimDeTexto && c <= 32; c = Espia()) {
        Avanca();
        FimDeLinha(c);
    }
}

std::string LeitorTexto::LeLinha()
{
    return LeLinha(std::string::npos, nullptr);
}

std::string LeitorTexto::LeLinha(std::size_t maximo, bool* cortada)
{
    std::string linha;
    bool cortou = false;
    PercorreLinha([&](char c) {
        if (linha.size() < maximo)
            linha += c;
        else
            cortou = true;
    });
    if (cortada)
        *cortada = cortou;
    return linha;
}

void LeitorTexto::LeAteOFim()
{
    while (Espia() != FimDeArquivo)
        posicao_ = tamanho_;
}

std::uintmax_t LeitorTexto::TamanhoTotal()
{
    LeAteOFim();
    return lidos_;
}

std::uint64_t LeitorTexto::ResumoTotal()
{
    LeAteOFim();
    return resumo_;
}

} // namespace kvr
