#include "app/TelaGrafica.h"

#include <cstdio>
#include <cstdlib>

namespace kvr {

std::vector<PartidaDaTela::Mensagem> PartidaDaTela::retidas_;

bool TemTela()
{
#if defined(Q_OS_LINUX)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

void TerminaSemTela()
{
    std::fputs("KVR Desktop: nenhuma tela gráfica encontrada (DISPLAY não definido ou sem resposta). "
               "Inicie o programa numa sessão gráfica.\n",
               stderr);
    std::fflush(stderr);
    // Called from inside Qt's fatal message too, with the application half built: nothing to clean up,
    // nothing of the user's opened yet.
    std::_Exit(CodigoSemTela);
}

PartidaDaTela::PartidaDaTela() : anterior_(qInstallMessageHandler(&PartidaDaTela::Recebe)) {}

PartidaDaTela::~PartidaDaTela()
{
    qInstallMessageHandler(anterior_);
    for (const Mensagem& m : retidas_) {
        const QMessageLogContext contexto(m.Arquivo.isEmpty() ? nullptr : m.Arquivo.constData(), m.Linha,
                                          m.Funcao.isEmpty() ? nullptr : m.Funcao.constData(),
                                          m.Categoria.isEmpty() ? nullptr : m.Categoria.constData());
        if (anterior_)
            anterior_(m.Tipo, contexto, m.Texto);
        else
            qt_message_output(m.Tipo, contexto, m.Texto);
    }
    retidas_.clear();
}

void PartidaDaTela::Recebe(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
    if (tipo == QtFatalMsg)
        TerminaSemTela();
    retidas_.push_back({tipo, QByteArray(contexto.file), QByteArray(contexto.function), QByteArray(contexto.category),
                        contexto.line, texto});
}

} // namespace kvr
