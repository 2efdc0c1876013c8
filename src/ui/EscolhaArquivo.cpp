#include "ui/EscolhaArquivo.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <deque>
#include <utility>

namespace kvr::ui {

namespace {
struct Roteiro {
    bool ligado = false;
    std::deque<std::pair<QString, QString>> respostas;
    QStringList titulos;
};
Roteiro& roteiro()
{
    static Roteiro r;
    return r;
}

QString& UltimaPasta()
{
    static QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return pasta;
}

// The scripted answer, when scripted.
bool Roteirizada(const QString& titulo, QString& arquivo, QString* filtro)
{
    Roteiro& r = roteiro();
    if (!r.ligado)
        return false;
    r.titulos << titulo;
    if (!r.respostas.empty()) {
        arquivo = r.respostas.front().first;
        if (filtro)
            *filtro = r.respostas.front().second;
        r.respostas.pop_front();
    }
    return true;
}

void Lembra(const QString& arquivo)
{
    if (!arquivo.isEmpty())
        UltimaPasta() = QFileInfo(arquivo).absolutePath();
}
} // namespace

QString EscolhaArquivo::ParaAbrir(QWidget* pai, const QString& titulo, const QString& filtros)
{
    QString arquivo;
    if (Roteirizada(titulo, arquivo, nullptr))
        return arquivo;
    arquivo = QFileDialog::getOpenFileName(pai, titulo, UltimaPasta(), filtros);
    Lembra(arquivo);
    return arquivo;
}

QString EscolhaArquivo::ParaSalvar(QWidget* pai, const QString& titulo, const QString& sugerido, const QString& filtros,
                                   QString* filtroEscolhido)
{
    QString arquivo;
    if (Roteirizada(titulo, arquivo, filtroEscolhido))
        return arquivo;
    arquivo = QFileDialog::getSaveFileName(pai, titulo, QDir(UltimaPasta()).filePath(sugerido), filtros, filtroEscolhido);
    Lembra(arquivo);
    return arquivo;
}

void EscolhaArquivo::ModoRoteiro(bool ligado)
{
    roteiro().ligado = ligado;
}

void EscolhaArquivo::ProximoArquivo(const QString& caminho, const QString& filtro)
{
    roteiro().respostas.emplace_back(caminho, filtro);
}

const QStringList& EscolhaArquivo::Titulos()
{
    return roteiro().titulos;
}

void EscolhaArquivo::LimpaRoteiro()
{
    roteiro().respostas.clear();
    roteiro().titulos.clear();
}

} // namespace kvr::ui
