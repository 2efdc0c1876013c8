// Any bytes as a dictionary file: reading and counting never crash, the table never overflows, and a
// table read whole writes back to a file that reads as the same features.
#include <vector>

#include "ApoioFuzz.h"
#include "store/ArquivoDic.h"
#include "store/Catalogo.h"
#include "store/Erros.h"

namespace {

using namespace kvr;

bool Usado(const RegistroFei& r) { return r.Tipo != TipoNenhum; }

std::vector<RegistroFei> Visiveis(const ArmazemDic& armazem)
{
    std::vector<RegistroFei> visiveis;
    for (const RegistroFei& r : armazem.BufferFei) {
        if (!Usado(r))
            break;
        if (!r.Oculto())
            visiveis.push_back(r);
    }
    return visiveis;
}

bool Iguais(const std::vector<RegistroFei>& a, const std::vector<RegistroFei>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].Tipo != b[i].Tipo || a[i].Nome != b[i].Nome || a[i].Tempo != b[i].Tempo)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    namespace fs = std::filesystem;
    static const fs::path pasta = kvr::fuzz::PastaDoProcesso() / "Dic";
    kvr::fuzz::EsvaziaPasta(pasta);
    const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);
    kvr::fuzz::EscreveArquivo(pasta / "FUZZ.TXT", bytes);

    ArmazemDic armazem(pasta);
    PreparaBufferFei(armazem);
    bool conversaoFalhou = false;
    try {
        LerRegistroLinha(armazem, "FUZZ");
    } catch (const ErroConversao&) {
        conversaoFalhou = true; // a bad time field; any other error is a finding
    }
    KVR_EXIGE(!(conversaoFalhou && armazem.TabelaFeiCompleta));

    // The records in use come first, each of a known type and a name within its width; the rest keep
    // their reset values.
    int usados = 0, contaveis = 0;
    bool fim = false;
    for (const RegistroFei& r : armazem.BufferFei) {
        if (!Usado(r))
            fim = true;
        if (fim) {
            KVR_EXIGE(r.Tipo == TipoNenhum && r.Nome == "*" && r.Tempo == 0);
            continue;
        }
        ++usados;
        KVR_EXIGE(TextoTipo(r.Tipo) != nullptr);
        KVR_EXIGE(r.Nome.size() <= LarguraNomeFei);
        if (r.Tipo != TipoMA)
            ++contaveis;
    }

    // Every record of type PM, LC or AC came from its own line, and each such line holds its type's
    // two letters, so the counter sees at least as many.
    const std::int32_t contagem = NumFeicoesArq(pasta / "FUZZ.TXT");
    KVR_EXIGE(contagem >= contaveis);
    KVR_EXIGE(static_cast<std::size_t>(contagem) <= tamanho);

    if (armazem.TabelaFeiCompleta) {
        armazem.OrigemFei.reset(); // written to another file, as a table built by hand
        GravaArqDicionario(armazem, "COPIA");
        const std::string escrito = kvr::fuzz::LeArquivo(pasta / "COPIA.TXT");
        ArmazemDic copia(pasta);
        PreparaBufferFei(copia);
        LerRegistroLinha(copia, "COPIA");
        KVR_EXIGE(copia.TabelaFeiCompleta);
        KVR_EXIGE(Iguais(Visiveis(armazem), Visiveis(copia)));
        // What the program writes, it writes again byte for byte.
        GravaArqDicionario(copia, "COPIA");
        KVR_EXIGE(kvr::fuzz::LeArquivo(pasta / "COPIA.TXT") == escrito);
    } else {
        // A table that does not hold the whole file is never written over it.
        const std::string antes = kvr::fuzz::LeArquivo(pasta / "FUZZ.TXT");
        bool recusou = false;
        try {
            GravaArqDicionario(armazem, "FUZZ");
        } catch (const ErroTabelaIncompleta&) {
            recusou = true;
        }
        KVR_EXIGE(recusou);
        KVR_EXIGE(kvr::fuzz::LeArquivo(pasta / "FUZZ.TXT") == antes);
    }

    // Nothing but dictionary files is left in the folder.
    for (const fs::directory_entry& e : fs::directory_iterator(pasta)) {
        const std::string nome = e.path().filename().string();
        KVR_EXIGE(nome == "FUZZ.TXT" || nome == "COPIA.TXT");
    }
    return 0;
}
