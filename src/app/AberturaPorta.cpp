#include "app/AberturaPorta.h"

#include <QApplication>
#include <QSettings>
#include <exception>

#include "serial/ConfiguracaoSerial.h"
#include "link/PortaSerial.h"
#include "link/RegistroLink.h"
#include "ui/Mensagens.h"

namespace kvr {

AberturaPorta::AberturaPorta(link::PortaSerial& porta, QWidget* janela, serial::FontePortas* portas, QObject* pai)
    : QObject(pai), porta_(porta), janela_(janela), portas_(portas)
{
    connect(&porta_, &link::PortaSerial::PortaPerdida, this, &AberturaPorta::AoPerder);
}

std::optional<serial::FalhaAbertura> AberturaPorta::TentaAbrir(const QString& dispositivo)
{
    try {
        porta_.Abre(dispositivo);
    } catch (const serial::ErroAbertura& erro) {
        return erro.Falha();
    } catch (const std::exception& erro) {
        return serial::FalhaAbertura{serial::MotivoFalha::Outro, dispositivo, QString::fromUtf8(erro.what()), {}};
    }
    return std::nullopt;
}

bool AberturaPorta::Abre(QSettings& settings)
{
    const serial::ConfiguracaoSerial config = serial::LeConfiguracaoSerial(settings);
    if (porta_.Aberta())
        return true;
    situacao_ = SituacaoPorta{};
    situacao_.Dispositivo = config.Dispositivo;
    // The default port is missing from most PCs today; a lone USB adapter is what the cable is on.
    if (!config.Definida && portas_) {
        const std::vector<serial::PortaListada> adaptadores = portas_->AdaptadoresUsb();
        if (adaptadores.size() == 1) {
            situacao_.Dispositivo = adaptadores.front().Escolha();
            situacao_.Automatica = true;
        }
    }
    situacao_.Falha = TentaAbrir(situacao_.Dispositivo);
    if (situacao_.Falha) {
        qCDebug(link::registroLink).noquote() << "falha ao abrir" << situacao_.Dispositivo << "-"
                                        << serial::TextoFalha(*situacao_.Falha) << "(" << situacao_.Falha->TextoSistema << ")";
        emit SituacaoMudou();
        QApplication::beep();
        ui::Mensagens::Tipada(janela_, QMessageBox::Critical,
                              QString::fromUtf8("Erro abrindo porta serial !\r\nVerifique as configurações ou se "
                                                "existe outro aplicatico usando a porta.\r\n\r\n")
                                  + serial::TextoFalha(*situacao_.Falha));
        return false;
    }
    situacao_.Aberta = true;
    if (portas_)
        situacao_.Detalhes = portas_->Descreve(situacao_.Dispositivo);
    if (situacao_.Automatica)
        qCDebug(link::registroLink).noquote() << "nenhuma porta configurada; único adaptador USB:" << situacao_.Dispositivo;
    qCDebug(link::registroLink).noquote() << "porta aberta:" << situacao_.Dispositivo << situacao_.Detalhes.Descricao;
    emit SituacaoMudou();
    return true;
}

std::optional<serial::FalhaAbertura> AberturaPorta::Troca(const QString& dispositivo, QSettings& settings)
{
    qCDebug(link::registroLink).noquote() << "porta escolhida:" << dispositivo;
    if (!porta_.Aberta() || porta_.Dispositivo() != dispositivo) {
        const bool estavaAberta = porta_.Aberta();
        const QString anterior = porta_.Dispositivo();
        porta_.Fecha();
        if (std::optional<serial::FalhaAbertura> falha = TentaAbrir(dispositivo)) {
            qCDebug(link::registroLink).noquote() << "falha ao abrir" << dispositivo << "-" << serial::TextoFalha(*falha) << "("
                                            << falha->TextoSistema << ")";
            if (estavaAberta) {
                if (std::optional<serial::FalhaAbertura> deNovo = TentaAbrir(anterior)) {
                    // Someone took it in the instant it was free: the bar says so.
                    situacao_.Aberta = false;
                    situacao_.Detalhes = serial::PortaListada{};
                    situacao_.Falha = deNovo;
                    emit SituacaoMudou();
                } else {
                    qCDebug(link::registroLink).noquote() << "porta aberta de novo:" << anterior;
                }
            }
            return falha;
        }
        situacao_ = SituacaoPorta{};
        situacao_.Dispositivo = dispositivo;
        situacao_.Aberta = true;
        if (portas_)
            situacao_.Detalhes = portas_->Descreve(dispositivo);
        qCDebug(link::registroLink).noquote() << "porta aberta:" << dispositivo << situacao_.Detalhes.Descricao;
    }
    situacao_.Automatica = false; // the user's choice now
    emit SituacaoMudou();
    if (!serial::GravaDispositivoSerial(settings, dispositivo))
        ui::Mensagens::Informacao(janela_, QString::fromUtf8("Não foi possível gravar a escolha em %1; a porta "
                                                             "escolhida vale até o programa ser fechado.")
                                               .arg(settings.fileName()));
    return std::nullopt;
}

void AberturaPorta::Fecha()
{
    if (!porta_.Aberta())
        return;
    porta_.Fecha();
    qCDebug(link::registroLink).noquote() << "porta fechada:" << situacao_.Dispositivo;
    situacao_.Aberta = false;
    situacao_.Detalhes = serial::PortaListada{};
    emit SituacaoMudou();
}

void AberturaPorta::AoPerder(const QString& motivo)
{
    qCDebug(link::registroLink).noquote() << "porta perdida:" << porta_.Dispositivo() << "-" << motivo;
    situacao_.Aberta = false;
    situacao_.Detalhes = serial::PortaListada{};
    situacao_.Falha = serial::FalhaAbertura{serial::MotivoFalha::Perdida, porta_.Dispositivo(), motivo, {}};
    emit SituacaoMudou();
    ui::Mensagens::Tipada(janela_, QMessageBox::Critical,
                          QString::fromUtf8("Conexão com a porta serial perdida !\r\nVerifique o cabo ou o "
                                            "adaptador e escolha a porta de novo na barra de status."));
}

} // namespace kvr
