#pragma once
// Fakes for the port's open and for the list of ports: an open that fails for a chosen reason, and a
// made-up list of ports, so no test ever asks the machine which ports it has.
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "link/FalhaAbertura.h"
#include "link/ListaPortas.h"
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
            link::FalhaAbertura f = soEsse != falhaPorDispositivo.end() ? soEsse->second : *falha;
            f.Dispositivo = nome;
            throw link::ErroAbertura(f);
        }
        PortaFalsa::Abre(nome);
    }
    std::optional<link::FalhaAbertura> falha; // the next opens fail so
    std::map<QString, link::FalhaAbertura> falhaPorDispositivo; // the next opens of that device fail so
    int aberturas = 0;
};

class FontePortasFalsa : public link::FontePortas {
public:
    std::vector<link::PortaListada> Portas() override
    {
        ++listagens;
        return portas;
    }
    link::PortaListada Descreve(const QString& dispositivo) override
    {
        for (const link::PortaListada& p : portas)
            if (p.Dispositivo == dispositivo || p.NomePorId == dispositivo)
                return p;
        link::PortaListada nada;
        nada.Dispositivo = dispositivo;
        return nada;
    }
    std::vector<link::PortaListada> AdaptadoresUsb() override
    {
        ++consultasUsb;
        std::vector<link::PortaListada> usb;
        for (const link::PortaListada& p : portas)
            if (p.Usb)
                usb.push_back(p);
        return usb;
    }

    std::vector<link::PortaListada> portas;
    int listagens = 0;
    int consultasUsb = 0;
};

// Three adapters as a typical machine shows them.
inline std::vector<link::PortaListada> PortasTipicas()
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
