#pragma once
// The help of the command-line programs, always in Portuguese: Qt's own help text follows Qt's
// translations and would come out in English on an English desktop. Qt Core only, so the simulator
// can use it too.
#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace kvr::ui {

// --help and --version, alike in every program.
inline QCommandLineOption OpcaoAjuda()
{
    return QCommandLineOption(QStringList{"h", "help", "ajuda"}, QStringLiteral("mostra esta ajuda e termina"));
}
inline QCommandLineOption OpcaoVersao()
{
    return QCommandLineOption(QStringList{"v", "version", "versao"}, QStringLiteral("mostra a versão e termina"));
}

inline QString TextoAjuda(const QString& uso, const QString& descricao, const QList<QCommandLineOption>& opcoes)
{
    QStringList nomes;
    for (const QCommandLineOption& opcao : opcoes) {
        QStringList formas;
        for (const QString& nome : opcao.names())
            formas << (nome.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + nome;
        QString coluna = formas.join(QStringLiteral(", "));
        if (!opcao.valueName().isEmpty())
            coluna += QLatin1Char(' ') + opcao.valueName();
        nomes << coluna;
    }
    qsizetype largura = 0;
    for (const QString& coluna : nomes)
        largura = std::max(largura, coluna.size());

    QString texto = QStringLiteral("Uso: ") + uso + QStringLiteral("\n\n") + descricao + QStringLiteral("\n\nOpções:\n");
    for (qsizetype i = 0; i < opcoes.size(); ++i)
        texto += QStringLiteral("  ") + nomes[i].leftJustified(largura + 2) + opcoes[i].description()
                 + QLatin1Char('\n');
    return texto;
}

// UTF-8, as Qt 6 on Linux writes its own messages.
inline void EscreveNoTerminal(const QString& texto, std::FILE* saida = stdout)
{
    std::fputs(texto.toUtf8().constData(), saida);
    std::fflush(saida);
}

} // namespace kvr::ui
