// The main window's side of the serial link with the handheld.
#include <QComboBox>
#include <QSettings>

#include "app/uCadDicPalm.h"
#include "link/AberturaPorta.h"
#include "link/ConfiguracaoSerial.h"
#include "store/Catalogo.h"
#include "store/ArquivoDic.h"
#include "ui/RelatorioErro.h"
#include "ui/Texto.h"

namespace kvr {

void TfCadDicPalm::AbrePortaSerial()
{
    connect(&VaComm1, &link::PortaSerial::BytesRecebidos, &ligacao_, &link::LigacaoPalm::AoReceberBytes,
            Qt::UniqueConnection);
    aberturaPorta_->Abre(*link::SettingsDoUsuario());
}

void TfCadDicPalm::FechaPortaSerial()
{
    aberturaPorta_->Fecha();
}

void TfCadDicPalm::Alterar1Click()
{
    ligacao_.SalvarNoPalm();
}

std::optional<std::string> TfCadDicPalm::NomeSelecionado()
{
    const int entrada = DicionarioSelecionado();
    if (entrada < 0 || entrada >= MaxDic || !armazem_.BufferDic[entrada].EmUso())
        return std::nullopt;
    return armazem_.BufferDic[entrada].Nome;
}

void TfCadDicPalm::AtualizaAposRecepcao(const std::string& nome)
{
    // An end of exchange that named no dictionary changed none: the user's choice stays.
    if (nome.empty()) {
        RecarregaCatalogo(nomeCarregado_);
        return;
    }
    RecarregaCatalogo(std::nullopt);
    // The received dictionary is shown only where an item of the drop-down stands for its file.
    const int entrada = EntradaDoNome(nome);
    if (entrada >= 0 && armazem_.BufferDic[entrada].Legivel())
        CarregaDicionario(entrada);
}

void TfCadDicPalm::ArquivoRecebido(const std::string& nome)
{
    // A download may have replaced the very file whose table is loaded: that table no longer stands
    // for the file, so it is read again (and a new dictionary is listed at once).
    if (nomeCarregado_ && IguaisSemCaixa(*nomeCarregado_, nome))
        RecarregaAposMudancaExterna();
    else
        RecarregaCatalogo(nomeCarregado_);
}

} // namespace kvr
