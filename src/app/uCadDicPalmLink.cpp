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

void TfCadDicPalm::VaComm1RxChar()
{
    ligacao_.AoReceberBytes(); // reports its own errors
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
    PreparaBufferFei(armazem_);
    PreencheRegistroDic(armazem_);
    MostraDicionarios();
    {
        const QSignalBlocker semEventos(ComboBox2);
        const QString procurado = ui::DeCp1252(nome);
        for (int i = 0; i < ComboBox2->count(); ++i)
            if (ComboBox2->itemText(i) == procurado)
                ComboBox2->setCurrentIndex(i);
    }
    try {
        LerRegistroLinha(armazem_, nome);
    } catch (...) {
        MostraFeicoes(); // what was read is listed; the table refuses edits until a full read
        throw;
    }
    MostraFeicoes();
}

} // namespace kvr
