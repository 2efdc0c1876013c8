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
        if (falha) {
            link::FalhaAbertura f = *falha;
            f.Dispositivo = nome;
            throw link::ErroAbertura(f);
        }
        PortaFalsa::Abre(nome);
    }
    std::optional<link::FalhaAbertura> falha; // the next opens fail so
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

    std::vector<link::PortaListada> portas;
    int listagens = 0;
};

// Three adapters as a typical machine shows them.
inline std::vector<link::PortaListada> PortasTipicas()
{
    return {
        {QStringLiteral("/dev/ttyACM0"), QStringLiteral("Palm Handheld"), QStringLiteral("Palm, Inc."),
         QStringLiteral("PL0001"), QStringLiteral("/dev/serial/by-id/usb-Palm__Inc._Palm_Handheld_PL0001-if00")},
        {QStringLiteral("/dev/ttyS0"), QString(), QString(), QString(), QString()},
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
         QStringLiteral("A50285BI"), QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")},
    };
}

} // namespace kvr::teste
