#include "link/AberturaPorta.h"

#include <QApplication>
#include <QSettings>
#include <exception>

#include "link/ConfiguracaoSerial.h"
#include "link/PortaSerial.h"
#include "ui/Mensagens.h"

namespace kvr::link {

bool AbrePortaSerial(PortaSerial& porta, QWidget* pai)
{
    const std::unique_ptr<QSettings> settings = SettingsDoUsuario();
    return AbrePortaSerial(porta, pai, *settings);
}

bool AbrePortaSerial(PortaSerial& porta, QWidget* pai, QSettings& settings)
{
    const ConfiguracaoSerial config = LeConfiguracaoSerial(settings);
    if (porta.Aberta())
        return true;
    try {
        porta.Abre(config.Dispositivo);
    } catch (const std::exception&) {
        QApplication::beep();
        ui::Mensagens::Tipada(pai, QMessageBox::Critical,
                              QString::fromUtf8("Erro abrindo porta serial !\r\nVerifique as configurações ou se "
                                                "existe outro aplicatico usando a porta."));
        return false;
    }
    QObject::connect(&porta, &PortaSerial::PortaPerdida, pai ? static_cast<QObject*>(pai) : &porta, [pai] {
        ui::Mensagens::Tipada(pai, QMessageBox::Critical,
                              QString::fromUtf8("Conexão com a porta serial perdida !\r\nVerifique o cabo ou o "
                                                "adaptador e reinicie o programa."));
    });
    return true;
}

void FechaPortaSerial(PortaSerial& porta)
{
    if (porta.Aberta())
        porta.Fecha();
}

} // namespace kvr::link
