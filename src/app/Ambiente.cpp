#include "app/Ambiente.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>

// Resources live in a static library: their registration must be pulled in by name, once.
static void RegistraRecursos()
{
    static const bool registrados = [] {
        Q_INIT_RESOURCE(kvr_desktop);
        return true;
    }();
    (void)registrados;
}

namespace kvr {

bool InstalaTraducoesQt(QCoreApplication& aplicacao, const QLocale& local)
{
    auto* traducao = new QTranslator(&aplicacao);
    if (!traducao->load(local, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return false;
    }
    return QCoreApplication::installTranslator(traducao);
}

QIcon IconePrograma()
{
    RegistraRecursos();
    return QIcon(QStringLiteral(":/kvr-desktop.svg"));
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
