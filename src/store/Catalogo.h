#pragma once
// The catalogue (BufferDic) and the feature table (BufferFei): resets, fill, lookups and the texts of
// the two views. Each shown row or item keeps the index of the record or entry it shows.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/Registros.h"

namespace kvr {

void PreparaBufferDic(ArmazemDic& armazem);
void PreparaBufferFei(ArmazemDic& armazem);

// Fills the catalogue from the folder's regular *.TXT files (any letter case), in name order,
// at most 31. A missing folder gives an empty catalogue.
void PreencheRegistroDic(ArmazemDic& armazem);
// How many dictionary files the folder holds, listed or not (past 31 they are not catalogued).
int ContaArqDicionarios(const std::filesystem::path& pasta);

// The entry or record of exactly this name, or NaoEncontrado (200).
std::uint8_t LocalizarNoBufferDic(const ArmazemDic& armazem, const std::string& nome);
std::uint8_t LocalizarNoBufferFei(const ArmazemDic& armazem, const std::string& nome);
// The first free record of the feature table (its first of type 0), or MaxFei when it is full.
int PrimeiroLivreFei(const ArmazemDic& armazem);

struct ItemVista {
    std::string Texto; // Windows-1252
    int Indice;        // the catalogue entry or feature record it shows
};

// The drop-down's items; sets QtdDic to their number.
std::vector<ItemVista> AtualizaListDic(ArmazemDic& armazem);

struct VistaFeicoes {
    std::vector<ItemVista> Linhas;
    std::string Total; // "Total de feições...: N" (Windows-1252)
};
// The list's rows and the total; sets QtdFei to the number of rows.
VistaFeicoes AtualizaList(ArmazemDic& armazem);

std::string TextoLinhaFeicao(const RegistroFei& registro);
std::string TextoTotal(std::int32_t quantidade);

} // namespace kvr
