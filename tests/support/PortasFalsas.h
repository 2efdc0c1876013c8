#pragma once
// Fakes for the port's open and for the list of ports: an open that fails for a chosen reason, and a
// made-up list of ports, so no test ever asks the machine which ports it has.
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "serial/FalhaAbertura.h"
#include "serial/ListaPortas.h"
#include "support/Falsos.h"

namespace kvr::teste {

class PortaFalsaComMotivo : public PortaFalsa {
public:
    using PortaFalsa::PortaFalsa;
    void Abre(const QString& nome) override
    {
        ++aberturas;
        dispositivo = nome; // as the real port, which keeps the name it was last asked to open
        const auto soEsse = falhaPorDispositivo.find(nome);
        if (falha || soEsse != falhaPorDispositivo.end()) {
            aberta = false;
            serial::FalhaAbertura f = soEsse != falhaPorDispositivo.end() ? soEsse->second : *falha;
            f.Dispositivo = nome;
            throw serial::ErroAbertura(f);
        }
        PortaFalsa::Abre(nome);
    }
    std::optional<serial::FalhaAbertura> falha; // the next opens fail so
    std::map<QString, serial::FalhaAbertura> falhaPorDispositivo; // the next opens of that device fail so
    int aberturas = 0;
};

class FontePortasFalsa : public serial::FontePortas {
public:
    bool TemNomesEstaveis() const override { return nomesEstaveis; }
    std::vector<serial::PortaListada> Portas() override
    {
        ++listagens;
        return portas;
    }
    serial::PortaListada Descreve(const QString& dispositivo) override
    {
        for (const serial::PortaListada& p : portas)
            if (p.Dispositivo == dispositivo || p.NomePorId == dispositivo)
                return p;
        serial::PortaListada nada;
        nada.Dispositivo = dispositivo;
        return nada;
    }
    std::vector<serial::PortaListada> AdaptadoresUsb() override
    {
        ++consultasUsb;
        std::vector<serial::PortaListada> usb;
        for (const serial::PortaListada& p : portas)
            if (p.Usb)
                usb.push_back(p);
        return usb;
    }

    std::vector<serial::PortaListada> portas;
    bool nomesEstaveis = true; // false: as Windows lists its ports
    int listagens = 0;
    int consultasUsb = 0;
};

// Three adapters as a typical machine shows them.
inline std::vector<serial::PortaListada> PortasTipicas()
{
    return {
        {QStringLiteral("/dev/ttyACM0"), QStringLiteral("Palm Handheld"), QStringLiteral("Palm, Inc."),
         QStringLiteral("PL0001"), QStringLiteral("/dev/serial/by-id/usb-Palm__Inc._Palm_Handheld_PL0001-if00"), true},
        {QStringLiteral("/dev/ttyS0"), QString(), QString(), QString(), QString()},
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
         QStringLiteral("A50285BI"), QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
         true},
    };
}

} // namespace kvr::teste
