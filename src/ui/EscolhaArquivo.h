#pragma once
// The file choosers of "Importar…" and "Exportar…": Qt's file dialogs, opened in the folder last used
// (the user's documents at first). Tests switch to scripted mode: no dialog shows, each asks for the
// next scripted answer, and none left is a cancel.
#include <QString>
#include <QStringList>

class QWidget;

namespace kvr::ui {

class EscolhaArquivo {
public:
    // A file to read; empty when the user cancelled.
    static QString ParaAbrir(QWidget* pai, const QString& titulo, const QString& filtros);
    // A file to write and the filter it was chosen under; empty when cancelled. Replacing a file is
    // asked about by the dialog.
    static QString ParaSalvar(QWidget* pai, const QString& titulo, const QString& sugerido, const QString& filtros,
                              QString* filtroEscolhido);

    // --- scripted mode, for tests ---
    static void ModoRoteiro(bool ligado);
    // Queued: the file and the filter the next dialog answers with (an empty file: cancelled).
    static void ProximoArquivo(const QString& caminho, const QString& filtro = {});
    static const QStringList& Titulos(); // the dialogs asked for, by title
    static void LimpaRoteiro();
};

} // namespace kvr::ui
