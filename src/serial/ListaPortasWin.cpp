// The machine's serial ports on Windows: the names from the registry's list of serial ports, the
// friendly names and the rest from the device manager (SetupAPI), where a driver gave them.
#include "serial/ListaPortas.h"

#include <QRegularExpression>
#include <algorithm>
#include <string>

#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>

namespace kvr::serial {

namespace {

QString TextoDoRegistro(HKEY chave, const wchar_t* nome)
{
    DWORD tipo = 0, tamanho = 0;
    if (::RegQueryValueExW(chave, nome, nullptr, &tipo, nullptr, &tamanho) != ERROR_SUCCESS
        || (tipo != REG_SZ && tipo != REG_EXPAND_SZ))
        return {};
    std::wstring texto(tamanho / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(chave, nome, nullptr, nullptr, reinterpret_cast<BYTE*>(texto.data()), &tamanho)
        != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(texto.c_str()); // up to the first NUL, however the value ended
}

// "COM3" and friends: every value of HARDWARE\DEVICEMAP\SERIALCOMM names a present port.
std::vector<PortaListada> PortasDoRegistro()
{
    std::vector<PortaListada> portas;
    HKEY chave = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &chave) != ERROR_SUCCESS)
        return portas;
    for (DWORD i = 0;; ++i) {
        wchar_t nome[256];
        DWORD tamanhoNome = 256;
        wchar_t dado[256] = {};
        DWORD tamanhoDado = sizeof dado - sizeof(wchar_t);
        DWORD tipo = 0;
        const LONG r = ::RegEnumValueW(chave, i, nome, &tamanhoNome, nullptr, &tipo, reinterpret_cast<BYTE*>(dado),
                                       &tamanhoDado);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS || tipo != REG_SZ)
            continue;
        PortaListada porta;
        porta.Dispositivo = QString::fromWCharArray(dado).trimmed();
        if (!porta.Dispositivo.isEmpty())
            portas.push_back(porta);
    }
    ::RegCloseKey(chave);
    return portas;
}

QString Propriedade(HDEVINFO dispositivos, SP_DEVINFO_DATA& dados, DWORD propriedade)
{
    wchar_t texto[512] = {};
    DWORD tipo = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(dispositivos, &dados, propriedade, &tipo, reinterpret_cast<BYTE*>(texto),
                                             sizeof texto - sizeof(wchar_t), nullptr)
        || tipo != REG_SZ)
        return {};
    return QString::fromWCharArray(texto).trimmed();
}

QString IdDaInstancia(HDEVINFO dispositivos, SP_DEVINFO_DATA& dados)
{
    wchar_t id[512] = {};
    if (!::SetupDiGetDeviceInstanceIdW(dispositivos, &dados, id, 511, nullptr))
        return {};
    return QString::fromWCharArray(id);
}

// The devices of one set that are serial ports (their device key names a port), as the device
// manager shows them.
void JuntaDispositivos(HDEVINFO dispositivos, std::vector<DispositivoDoGerenciador>& achados)
{
    if (dispositivos == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA dados{};
    dados.cbSize = sizeof dados;
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(dispositivos, i, &dados); ++i) {
        HKEY chave = ::SetupDiOpenDevRegKey(dispositivos, &dados, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (chave == INVALID_HANDLE_VALUE)
            continue;
        DispositivoDoGerenciador d;
        d.NomePorta = TextoDoRegistro(chave, L"PortName");
        ::RegCloseKey(chave);
        if (d.NomePorta.isEmpty())
            continue;
        d.NomeAmigavel = Propriedade(dispositivos, dados, SPDRP_FRIENDLYNAME);
        d.Descricao = Propriedade(dispositivos, dados, SPDRP_DEVICEDESC);
        d.Fabricante = Propriedade(dispositivos, dados, SPDRP_MFG);
        d.Instancia = IdDaInstancia(dispositivos, dados);
        achados.push_back(d);
    }
    ::SetupDiDestroyDeviceInfoList(dispositivos);
}

// The ports' class ("Portas (COM e LPT)"), then every device that offers a COM port (a USB modem such
// as a handheld's cradle, a Bluetooth port), which the device manager lists in other classes.
void PreencheDescricoes(std::vector<PortaListada>& portas)
{
    // GUID_DEVINTERFACE_COMPORT, from ntddser.h.
    static const GUID InterfaceCom = {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};
    std::vector<DispositivoDoGerenciador> dispositivos;
    JuntaDispositivos(::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT), dispositivos);
    JuntaDispositivos(::SetupDiGetClassDevsW(&InterfaceCom, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE),
                      dispositivos);
    DescrevePeloGerenciador(portas, dispositivos);
}

// COM2 before COM10.
bool AntesNaLista(const PortaListada& a, const PortaListada& b)
{
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch ma = com.match(a.Dispositivo), mb = com.match(b.Dispositivo);
    if (ma.hasMatch() && mb.hasMatch())
        return ma.captured(1).toInt() < mb.captured(1).toInt();
    if (ma.hasMatch() != mb.hasMatch())
        return ma.hasMatch();
    return a.Dispositivo < b.Dispositivo;
}

} // namespace

std::vector<PortaListada> PortasDoSistema::Portas()
{
    std::vector<PortaListada> portas = PortasDoRegistro();
    PreencheDescricoes(portas);
    std::sort(portas.begin(), portas.end(), AntesNaLista);
    return portas;
}

PortaListada PortasDoSistema::Descreve(const QString& dispositivo)
{
    std::vector<PortaListada> porta(1);
    porta[0].Dispositivo = dispositivo;
    PreencheDescricoes(porta);
    return porta[0];
}

} // namespace kvr::serial
