#pragma once
// One row of the link's fault matrix: the real window on a pty, a fault made by the handheld's side
// (or by the user), and the same closing checks for every row: no communication left open, no
// dictionary lost or changed but the ones the handheld completed, the window still edits, and, while
// the line is up, clean transfers in both directions still go through.
#include <QComboBox>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/JanelaComPty.h"

namespace kvr::teste {

class MatrizLink;

struct LinhaMatriz {
    const char* Nome; // the gtest name of the row
    // The fault, with what is particular to it; it ends with no communication open.
    std::function<void(MatrizLink&)> Falha;
    // Dictionaries the handheld completed with its code 6: name -> the file's bytes afterwards.
    std::map<std::string, std::string> Alterados;
    // The texts of every box the fault may and must show (questions aside); a text ending in '*'
    // stands for any text that begins with what comes before it.
    std::vector<std::string> Caixas;
    bool LinhaContinua = true; // false: the handheld hung up, the port is gone
    // The upload's pauses take their real time. Elsewhere they take none: over a pty they prove
    // nothing, and the row's closing upload would wait them out.
    bool PausasReais = false;
};

inline void PrintTo(const LinhaMatriz& linha, std::ostream* saida)
{
    *saida << linha.Nome;
}

// The dictionaries in the folder when every row starts (Windows-1252 bytes).
inline const std::map<std::string, std::string>& DicionariosIniciais()
{
    static const std::map<std::string, std::string> dicionarios = {
        {"AGUA", "PM,POSTE,90,\r\nLC,CERCA,0,\r\n"},
        {"CONTROLE", "PM,A\x05" "B,0,\r\nLC,C,0,\r\n\x1APM,D,0,\r\n"}, // a byte 5 in a name, a byte 26 ending the file
        {"ESTRADAS_RURAIS1", "LC,ESTRADA,0,\r\nPM,PORTEIRA,30,\r\n"},
        {"RIOS", "LC,RIO,0,\r\nAC,LAGOA,0,\r\n"},
        {"RUAS", "LC,RUA_1,0,\r\nAC,PRACA,0,\r\n"},
    };
    return dicionarios;
}

// Texts of the boxes a row may show (UTF-8).
namespace caixa {
inline const std::string TempoEsgotado =
    "Tempo de comunicação excedido!\r\nVerifique a conexão com o Palm e se o KVR-3 está ativo.";
inline const std::string PortaPerdida =
    "Conexão com a porta serial perdida !\r\nVerifique o cabo ou o adaptador e escolha a porta de novo na barra de "
    "status.";
} // namespace caixa

// Bytes as text for failure messages: control and non-ASCII bytes as <hh>.
inline std::string Visivel(const std::string& bytes)
{
    std::string texto;
    for (unsigned char c : bytes) {
        if (c < 32 || c >= 127) {
            static const char hex[] = "0123456789ABCDEF";
            texto += '<';
            texto += hex[c >> 4];
            texto += hex[c & 15];
            texto += '>';
        } else {
            texto += static_cast<char>(c);
        }
    }
    return texto;
}

// A PalmSimulado of the test's own, shared between the handheld's thread (which feeds it) and the
// test (which looks at it).
class PalmProprio {
public:
    PalmProprio(const fs::path& pasta, sim::PalmSimulado::Saida saida) : palm_(pasta, std::move(saida)) {}
    template <class F>
    auto Com(F acao)
    {
        const std::lock_guard<std::mutex> trava(mutex_);
        return acao(palm_);
    }

private:
    std::mutex mutex_;
    sim::PalmSimulado palm_;
};

// Calls LadoPalm::Desliga from a thread of its own: the handheld's thread, where a peer decides to
// hang up, cannot join itself.
class Desligador {
public:
    explicit Desligador(LadoPalm& lado) : lado_(lado) {}
    ~Desligador() { Espera(); }
    void Pede() // once, from the handheld's thread
    {
        if (!pedido_.exchange(true))
            fio_ = std::thread([this] {
                lado_.Desliga();
                feito_ = true;
            });
    }
    bool Feito() const { return feito_; }
    void Espera()
    {
        if (fio_.joinable())
            fio_.join();
    }

private:
    LadoPalm& lado_;
    std::atomic<bool> pedido_{false};
    std::atomic<bool> feito_{false};
    std::thread fio_;
};

// Reads the desktop's frames as the handheld does: four 0xFF and a code; the rest is data.
class LeitorQuadros {
public:
    // Calls `quadro(code)` for each frame and `dado(byte)` for each byte outside a frame.
    template <class Quadro, class Dado>
    void Le(std::string_view bytes, Quadro quadro, Dado dado)
    {
        for (char c : bytes) {
            const auto b = static_cast<std::uint8_t>(c);
            if (prefixo_ == 4) {
                prefixo_ = 0;
                quadro(b);
            } else if (b == 0xFF) {
                ++prefixo_;
            } else {
                prefixo_ = 0;
                dado(b);
            }
        }
    }

private:
    int prefixo_ = 0;
};

class MatrizLink : public JanelaComPty, public ::testing::WithParamInterface<LinhaMatriz> {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Runs the row's fault, then the closing checks.
    void RodaLinha(const LinhaMatriz& linha);

    // --- the Dic folder ---
    using FotoDic = std::map<std::string, std::string>; // file name -> bytes, temporary files aside
    FotoDic Fotografa() const;

    // --- what the user does ---
    void Seleciona(const QString& nome); // picks a dictionary in ComboBox2 with the keyboard
    void SalvaNoPalm(const QString& nome); // selects it, "Salvar no Palm", Yes
    void Cancela();                        // Cancelar on the progress dialog

    // --- waiting ---
    bool EsperaFimDaComunicacao(std::chrono::milliseconds prazo = 10s);
    bool EsperaCaixa(const std::string& inicio, std::chrono::milliseconds prazo = 10s);
    // Waits until what the handheld wrote has most likely been read and handled by the window; where
    // a row depends on it, it waits on a visible effect as well.
    bool EsperaTratado();
    bool EsperaDesktopEscrever(const std::string& bytes, std::chrono::milliseconds prazo = 5s);
    // A download offered by a PalmSimulado, up to the window showing the received dictionary.
    bool RecebeDoSimulado(const std::string& nome, const std::string& conteudo);
    std::string ConteudoOuNada(const std::string& nome) const;

    // The label of the progress dialog when each box opened (empty when none was showing).
    std::vector<QString> rotulosNasCaixas;

private:
    void ConfereCaixas(const LinhaMatriz& linha);
    void ConferePasta(const FotoDic& antes, const LinhaMatriz& linha);
    void ConfereJanelaEdita();
    void ConfereLinhaTransfere();
};

} // namespace kvr::teste
