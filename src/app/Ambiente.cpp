#include "app/Ambiente.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>

#ifndef Q_OS_WIN
// Resources live in a static library: their registration must be pulled in by name, once.
static void RegistraRecursos()
{
    static const bool registrados = [] {
        Q_INIT_RESOURCE(kvr_desktop);
        return true;
    }();
    (void)registrados;
}
#endif

namespace kvr {

bool InstalaTraducoesQt(QCoreApplication& aplicacao, const QLocale& local)
{
#ifdef Q_OS_WIN
    // Built into the program, which stands alone: Debian's translation of Qt's own texts.
    const QString pasta = QStringLiteral(":/traducoes");
#else
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
    auto* traducao = new QTranslator(&aplicacao);
    if (!traducao->load(local, QStringLiteral("qtbase"), QStringLiteral("_"), pasta)) {
        delete traducao;
        return false;
    }
    return QCoreApplication::installTranslator(traducao);
}

QIcon IconePrograma()
{
#ifdef Q_OS_WIN
    // Qt for Windows is built without its SVG module: the icon comes drawn at the usual sizes, the same
    // pictures as the .exe's own icon.
    QIcon icone;
    for (const int lado : {16, 24, 32, 48, 64, 128, 256})
        icone.addFile(QStringLiteral(":/icone/kvr-desktop-%1.png").arg(lado), QSize(lado, lado));
    return icone;
#else
    RegistraRecursos();
    return QIcon(QStringLiteral(":/kvr-desktop.svg"));
#endif
}

QPoint LugarNaTela(const QRect& desejado, const QRect& disponivel)
{
    auto dentro = [](int inicio, int tamanho, int primeiro, int espaco) {
        if (tamanho >= espaco)
            return primeiro;
        return std::clamp(inicio, primeiro, primeiro + espaco - tamanho);
    };
    return {dentro(desejado.x(), desejado.width(), disponivel.x(), disponivel.width()),
            dentro(desejado.y(), desejado.height(), disponivel.y(), disponivel.height())};
}

} // namespace kvr
