#pragma once
// Whether the program can show its window. Qt needs a platform plugin that starts: on Linux the X11 one
// (xcb), which needs an X server answering at $DISPLAY, or the Wayland one, which needs Qt's Wayland
// plugin installed and a compositor at $WAYLAND_DISPLAY. When none starts, Qt ends the program with a
// fatal message and an abort ("Reinstalling the application may fix this problem"); the program says
// plainly what is missing instead, and ends as it does when no display is set at all.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace kvr {

constexpr int CodigoSemTela = 1;

// False when no display is named at all (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM on Linux).
bool TemTela();
// Prints why the program cannot start and ends it with CodigoSemTela.
[[noreturn]] void TerminaSemTela();

// Lives around the construction of the QApplication: a fatal message meanwhile (Qt's, when no platform
// plugin could start) ends the program through TerminaSemTela. Qt's other messages meanwhile are held
// and passed on when it goes, so a start that works prints what it always printed.
class PartidaDaTela {
public:
    PartidaDaTela();
    ~PartidaDaTela();
    PartidaDaTela(const PartidaDaTela&) = delete;
    PartidaDaTela& operator=(const PartidaDaTela&) = delete;

private:
    static void Recebe(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto);

    struct Mensagem {
        QtMsgType Tipo;
        QByteArray Arquivo, Funcao, Categoria;
        int Linha;
        QString Texto;
    };
    static std::vector<Mensagem> retidas_;
    QtMessageHandler anterior_;
};

} // namespace kvr
