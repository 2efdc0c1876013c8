// The receive side: the receive event and the dispatcher of the handheld's codes, with the download.
#include <QScopedValueRollback>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "link/ErroLink.h"
#include "link/LigacaoPalm.h"
#include "link/Quadros.h"
#include "link/uMSGProgress.h"
#include "link/RegistroLink.h"
#include "store/ArquivoDic.h"
#include "store/Cp1252.h"
#include "ui/Texto.h"

namespace kvr::link {

namespace {
// A received name must not lead out of the dictionary folder.
bool CaracterDeCaminho(std::uint8_t byte)
{
    return byte == '\\' || byte == '/' || byte == ':';
}
} // namespace

void LigacaoPalm::VaComm1RxChar()
{
    if (recebendo_)
        return;
    const QScopedValueRollback<bool> reentrada(recebendo_, true);
    // A waiting timer tick, Cancelar or menu command runs before these bytes are handled.
    if (processaMensagens_)
        processaMensagens_();
    // Drain until nothing waits: the port does not announce bytes that arrived while a nested event
    // loop ran inside this handler.
    for (int esperando = porta_.BytesEsperando(); esperando > 0; esperando = porta_.BytesEsperando()) {
        const int lidos = porta_.Le(estado_.BufferRx.data(), std::min(esperando, TamanhoBufferRx));
        if (lidos <= 0)
            break;
        bytesTratados_ += lidos;
        EsvaziaBuf(lidos);
    }
}

void LigacaoPalm::EsvaziaBuf(int count)
{
    if (count < 1 || count > TamanhoBufferRx)
        return;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t b = estado_.BufferRx[i];
        estado_.BufferRx[i] = 0;
        estado_.TicksOcioso = 0;
        const std::uint16_t r = TrataByteRx(estado_, b);
        switch (r) {
        case 0: // an answer
            if (estado_.ProgressoAtivo)
                estado_.PalmRespondeu = true;
            break;
        case 1: // the handheld opens an exchange and waits for our code 2
            AbreProgressoSeFechado();
            if (progresso_) {
                progresso_->LbMSG->setText(QString::fromUtf8("Aguarde, a transferência de dados para o Palm"));
                progresso_->ProgressBar1->hide();
            }
            relogio_.Pausa(20);
            EnviaComando(2);
            break;
        case 2: { // the handheld accepts an upload
            // Outside a communication there is nothing to accept; a stray code 2 (say, an acceptance
            // repeated during the upload) would leave the next communication believing it accepted,
            // so it would never ask the handheld and would time out.
            if (!estado_.ProgressoAtivo)
                break;
            estado_.ContagemParada = true;
            // Only the dictionary selected now, and only for an upload the user asked for and confirmed.
            const std::optional<std::string> nome = anfitriao_.NomeSelecionado();
            if (nome && !estado_.Enviando && estado_.ProgressoAtivo && estado_.EnvioSolicitado)
                EnviaPCtoPalm(nome->substr(0, std::min(nome->find('\0'), std::size_t{16})));
            break;
        }
        case 3: // the name
            RecebeNome(b);
            break;
        case 4: // the name is complete: the content follows
            AbreProgressoSeFechado();
            if (progresso_) {
                progresso_->LbMSG->setText(QStringLiteral("Recebendo ") + ui::DeCp1252(estado_.NomeRecebidoTexto()));
                progresso_->ProgressBar1->hide();
            }
            IniciaArquivoRecebido();
            break;
        case 5: // the content; the code byte itself (and a content byte 5) is not written
            if (b != 5) {
                const char byte = static_cast<char>(b);
                try {
                    estado_.ArqDicionario.Grava(std::string_view(&byte, 1)); // "I/O error 105" when none is open
                } catch (...) {
                    // A byte that did not reach the file leaves a hole in it: the download is dropped, so
                    // its code 6 stores nothing rather than a dictionary with a byte missing.
                    estado_.ArqDicionario.Descarta();
                    throw;
                }
            }
            break;
        case 6: // the content is complete: it now replaces the dictionary's file
            estado_.ArqDicionario.Conclui(); // "I/O error 103" when none is open
            anfitriao_.ArquivoRecebido(estado_.NomeRecebidoTexto());
            break;
        case 255: // end of the exchange
            if (estado_.ProgressoAtivo && progresso_)
                progresso_->close();
            anfitriao_.AtualizaAposRecepcao(estado_.NomeRecebidoTexto());
            anfitriao_.MostraSituacao(SituacaoComHora("Dicionário " + Cp1252ParaUtf8(estado_.NomeRecebidoTexto())
                                                      + " recebido do Palm"));
            break;
        default: // unknown codes, their data, and the inner bytes of a prefix
            break;
        }
    }
}

void LigacaoPalm::RecebeNome(std::uint8_t byte)
{
    if (byte == 3) {
        estado_.NomeRecebido.fill(0);
        return;
    }
    if (CaracterDeCaminho(byte))
        return;
    const auto livre = std::find(estado_.NomeRecebido.begin(), estado_.NomeRecebido.end(), 0);
    if (livre != estado_.NomeRecebido.end())
        *livre = static_cast<char>(byte);
}

void LigacaoPalm::IniciaArquivoRecebido()
{
    // A download that never reached its code 6 is dropped; the stored dictionary stays as it was.
    estado_.ArqDicionario.Descarta();
    const std::string nome = estado_.NomeRecebidoTexto();
    if (nome.empty()) // it would make the file ".TXT", a dictionary without a name
        throw ErroLink("O Palm enviou um dicionário sem nome; ele não será gravado");
    const std::filesystem::path pasta = anfitriao_.PastaDic();
    GarantePasta(pasta);
    estado_.ArqDicionario = GravacaoAtomica(CaminhoArqDicionario(pasta, nome));
}

} // namespace kvr::link
