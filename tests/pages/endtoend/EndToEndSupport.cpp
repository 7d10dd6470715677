#include "EndToEndSupport.h"

#include "TestsPage.h"
#include "EndToEndDataDialog.h"
#include "CodePromptDialog.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

QByteArray fixtureBytes(const char* name)
{
    QFile file(QStringLiteral(BREVANT_E2E_FIXTURES "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no fixture " << name;
    return file.readAll();
}

QByteArray recordedBytes(const char* name)
{
    QFile file(QStringLiteral(BREVANT_REAL_ANSWERS_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no recorded answers " << name;
    return file.readAll();
}

const DadosVendaTeste kProducao{
    .cnpjContribuinte = QStringLiteral("11222333000181"),
    .ie = QStringLiteral("149626224113"),
    .cnpjSoftwareHouse = QStringLiteral("16716114000172"),
    .assinatura = QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT ").repeated(8).left(344),
};

MainWindow& startWithDevice(TestProgram& program)
{
    program.addEmulator();
    const QString library = BuildFlavor::current().libraryFiles.first();
    program.addFile(library + QStringLiteral(".estado"),
                    "atrasoAtivacaoMs=0\natrasoAtualizacaoMs=0\natrasoDemaisMs=0\n");
    return program.start();
}

void activateDevice(TestProgram& program)
{
    MainWindow& w = program.window();
    QByteArray code = kCodigo;
    QByteArray cnpj = kCnpjAtivado.toLatin1();
    const QByteArray answer = w.sat.AtivarSAT(1, 1, code.data(), cnpj.data(), 35);
    ASSERT_TRUE(answer.startsWith("000001|04000|")) << answer.toStdString();
}

void answerCode(TestProgram& program, const QString& code)
{
    program.ui.answerDialog(QStringLiteral("TFValida"), [code](QDialog& d) {
        auto& v = static_cast<CodePromptDialog&>(d);
        v.EdtCodigo->setText(code);
        v.BtnTrocarCod->click();
    });
}

void answerTestData(TestProgram& program, std::function<void(EndToEndDataDialog&)> fill, bool ok)
{
    program.ui.answerDialog(QStringLiteral("TFFimAFim"), [fill, ok](QDialog& d) {
        auto& f = static_cast<EndToEndDataDialog&>(d);
        if (fill)
            fill(f);
        if (ok)
            f.BtnOk->click();
        else
            f.close();
    });
}

QStringList memoLines(const MainWindow& w)
{
    const QString text = w.tabTeste->MemoCFe->toPlainText();
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}
