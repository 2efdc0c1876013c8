#pragma once
// A dictionary file (.TXT) or a spreadsheet (.CSV) dropped anywhere on the window is imported: the drop
// is taken from the window and from its line editors, which would otherwise paste the file's address.
// Anything else dropped (several files, another kind of file, text) is refused as before.
#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

namespace kvr {

class SoltaArquivo : public QObject {
    Q_OBJECT
public:
    explicit SoltaArquivo(QWidget* janela);
    void Vigia(QWidget* controle); // a control that takes drops of its own
    // The one .TXT or .CSV file `dados` holds, or empty.
    static QString ArquivoDe(const QMimeData* dados);

signals:
    void Solto(const QString& arquivo);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};

} // namespace kvr
