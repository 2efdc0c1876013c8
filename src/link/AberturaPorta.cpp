#include "link/AberturaPorta.h"

#include <QApplication>
#include <QSettings>
#include <exception>

#include "link/ConfiguracaoSerial.h"
#include "link/PortaSerial.h"
#include "link/RegistroLink.h"
#include "ui/Mensagens.h"

namespace kvr::link {

AberturaPorta::AberturaPorta(PortaSerial& porta, QWidget* janela, FontePortas* portas, QObject* pai)
    : QObject(pai), porta_(porta), janela_(janela), portas_(portas)
{
    connect(&porta_, &PortaSerial::PortaPerdida, this, &AberturaPorta::AoPerder);
}

bool AberturaPorta::Abre(QSettings& settings)
{
    const ConfiguracaoSerial config = LeConfiguracaoSerial(settings);
    if (porta_.Aberta())
        return true;
    situacao_ = SituacaoPorta{};
    situacao_.Dispositivo = config.Dispositivo;
    try {
        porta_.Abre(config.Dispositivo);
    } catch (const ErroAbertura& erro) {
        situacao_.Falha = erro.Falha();
    } catch (const std::exception& erro) {
        situacao_.Falha = FalhaAbertura{MotivoFalha::Outro, config.Dispositivo, QString::fromUtf8(erro.what()), {}};
    }
    if (situacao_.Falha) {
        qCDebug(registroLink).noquote() << "falha ao abrir" << config.Dispositivo << "-" << TextoFalha(*situacao_.Falha)
                                        << "(" << situacao_.Falha->TextoSistema << ")";
        emit SituacaoMudou();
        QApplication::beep();
        ui::Mensagens::Tipada(janela_, QMessageBox::Critical,
                              QString::fromUtf8("Erro abrindo porta serial !\r\nVerifique as configurações ou se "
                                                "existe outro aplicatico usando a porta.\r\n\r\n")
                                  + TextoFalha(*situacao_.Falha));
        return false;
    }
    situacao_.Aberta = true;
    if (portas_)
        situacao_.Detalhes = portas_->Descreve(config.Dispositivo);
    qCDebug(registroLink).noquote() << "porta aberta:" << config.Dispositivo << situacao_.Detalhes.Descricao;
    emit SituacaoMudou();
    return true;
}

bool AberturaPorta::Troca(const QString& dispositivo, QSettings& settings)
{
    qCDebug(registroLink).noquote() << "porta escolhida:" << dispositivo;
    if (!GravaDispositivoSerial(settings, dispositivo))
        ui::Mensagens::Informacao(janela_, QString::fromUtf8("Não foi possível gravar a escolha em %1; a porta "
                                                             "escolhida vale até o programa ser fechado.")
                                               .arg(settings.fileName()));
    if (porta_.Aberta() && porta_.Dispositivo() == dispositivo)
        return true;
    Fecha();
    return Abre(settings);
}

void AberturaPorta::Fecha()
{
    if (!porta_.Aberta())
        return;
    porta_.Fecha();
    qCDebug(registroLink).noquote() << "porta fechada:" << situacao_.Dispositivo;
    situacao_.Aberta = false;
    situacao_.Detalhes = PortaListada{};
    emit SituacaoMudou();
}

void AberturaPorta::AoPerder(const QString& motivo)
{
    qCDebug(registroLink).noquote() << "porta perdida:" << porta_.Dispositivo() << "-" << motivo;
    situacao_.Aberta = false;
    situacao_.Detalhes = PortaListada{};
    situacao_.Falha = FalhaAbertura{MotivoFalha::Perdida, porta_.Dispositivo(), motivo, {}};
    emit SituacaoMudou();
    ui::Mensagens::Tipada(janela_, QMessageBox::Critical,
                          QString::fromUtf8("Conexão com a porta serial perdida !\r\nVerifique o cabo ou o "
                                            "adaptador e escolha a porta de novo na barra de status."));
}

} // namespace kvr::link
