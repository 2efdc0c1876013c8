#pragma once
// A main window on a temporary Dic folder, driven as a user drives it, with the message boxes scripted.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

#include "app/LembrancaJanela.h"
#include "app/uCadDicPalm.h"
#include "serial/ConfiguracaoSerial.h"
#include "support/Arquivos.h"
#include "support/Espera.h"
#include "support/Pty.h"
#include "ui/Mensagens.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

namespace kvr::teste {

class JanelaTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string& semPty = PortaDeTesteDoProcesso(); // before the first window reads the settings
        ASSERT_EQ(semPty, "") << "the window's serial port needs a pseudo-terminal; without one it would open the "
                                 "port the user configured";
        ASSERT_TRUE(temporaria_.isValid());
        EsqueceJanela(*serial::SettingsDoUsuario()); // no size, place or dictionary of an earlier test
        pasta_ = fs::u8path(temporaria_.path().toStdString()) / "Dic";
        ui::Mensagens::ModoRoteiro(true);
        ui::Mensagens::LimpaRoteiro();
    }

    void TearDown() override
    {
        janela_.reset();
        ui::Mensagens::LimpaRoteiro();
        ui::Mensagens::ModoRoteiro(false);
    }

public:
    // --- the Dic folder ---
    const fs::path& Pasta() const { return pasta_; }
    fs::path Arquivo(const std::string& nome) const { return pasta_ / (nome + ".TXT"); }
    void Dicionario(const std::string& nome, const std::string& conteudo = {})
    {
        fs::create_directories(pasta_);
        EscreveArquivo(Arquivo(nome), conteudo);
    }
    std::string Conteudo(const std::string& nome) const { return LeArquivo(Arquivo(nome)); }

    // --- the window ---
    TfCadDicPalm& Abre(DependenciasJanela dependencias = {})
    {
        janela_ = std::make_unique<TfCadDicPalm>(pasta_, dependencias);
        janela_->show();
        janela_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(janela_.get()));
        return *janela_;
    }
    TfCadDicPalm& Janela() { return *janela_; }
    void Fecha() { janela_.reset(); }

    template <class T>
    T* Controle(const char* nome)
    {
        T* controle = janela_->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(controle, nullptr) << nome;
        return controle;
    }
    QListWidget* Lista() { return Controle<QListWidget>("ListBox1"); }
    QComboBox* Combo() { return Controle<QComboBox>("ComboBox2"); }
    QLineEdit* Nome() { return Controle<QLineEdit>("Edit1"); }
    QLineEdit* Hor() { return Controle<QLineEdit>("MskHor"); }
    QLineEdit* Min() { return Controle<QLineEdit>("MskMin"); }
    QLineEdit* Seg() { return Controle<QLineEdit>("MskSeg"); }
    QString Total() { return Controle<QLabel>("Label2")->text(); }
    QString Foco() { return janela_->focusWidget() ? janela_->focusWidget()->objectName() : QString(); }

    QStringList Linhas()
    {
        QStringList linhas;
        for (int i = 0; i < Lista()->count(); ++i)
            linhas << Lista()->item(i)->text();
        return linhas;
    }
    QStringList Itens()
    {
        QStringList itens;
        for (int i = 0; i < Combo()->count(); ++i)
            itens << Combo()->itemText(i);
        return itens;
    }
    int LinhaSelecionada()
    {
        const QListWidgetItem* item = Lista()->currentItem();
        return item && item->isSelected() ? Lista()->row(item) : -1;
    }

    // --- what a user does ---
    void Clica(QWidget* controle) { QTest::mouseClick(controle, Qt::LeftButton); }
    void ClicaBotao(const char* nome) { Clica(Controle<QPushButton>(nome)); }
    void ClicaLinha(int linha)
    {
        QListWidget* lista = Lista();
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(linha)).center());
    }
    void EscolheTipo(int item)
    {
        auto* grupo = Controle<QWidget>("RadioGroup1");
        Clica(grupo->findChildren<QRadioButton*>().at(item));
    }
    // Clicks into the editor, wipes it and types.
    void Digita(QLineEdit* editor, const QString& texto)
    {
        QTest::mouseClick(editor, Qt::LeftButton);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Home);
        for (const QChar letra : texto) {
            if (letra.unicode() < 128)
                QTest::keyClick(editor, letra.toLatin1());
            else // an accented key: the character arrives as the key's text
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(letra), Qt::NoModifier);
        }
    }
    void Tempo(const QString& hor, const QString& min, const QString& seg)
    {
        Digita(Hor(), hor);
        Digita(Min(), min);
        Digita(Seg(), seg);
    }
    void Inclui(const QString& nome)
    {
        Digita(Nome(), nome);
        ClicaBotao("Button1");
    }
    // Runs `acao` once the modal dialog that `abre` opens is on screen.
    void ComDialogo(const std::function<void()>& abre, const std::function<void(QWidget*)>& acao)
    {
        bool executou = false;
        QTimer::singleShot(0, janela_.get(), [&] {
            QWidget* dialogo = QApplication::activeModalWidget();
            EXPECT_NE(dialogo, nullptr);
            if (dialogo) {
                acao(dialogo);
                if (dialogo->isVisible())
                    dialogo->close();
            }
            executou = true;
        });
        abre();
        EXPECT_TRUE(executou);
        // A window manager gives the main window back its activation; offscreen, the test does.
        QApplication::setActiveWindow(janela_.get());
        EXPECT_EQ(QApplication::activeWindow(), janela_.get());
    }

    // --- what the user was told ---
    const std::vector<ui::CaixaMostrada>& Caixas() { return ui::Mensagens::Mostradas(); }
    QStringList Textos()
    {
        QStringList textos;
        for (const ui::CaixaMostrada& caixa : Caixas())
            textos << caixa.Texto;
        return textos;
    }
    void EsqueceCaixas()
    {
        ui::Mensagens::LimpaRoteiro();
    }

private:
    QTemporaryDir temporaria_;
    fs::path pasta_;
    std::unique_ptr<TfCadDicPalm> janela_;
};

} // namespace kvr::teste
