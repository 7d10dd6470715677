#include "pages/activation/ActivationPage.h"
#include "pages/maintenance/BlockPage.h"
#include "pages/endtoend/TestsPage.h"
#include "app/HomePage.h"
#include "tests/harness/TestProgram.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

QString libraryName()
{
    return BuildFlavor::current().libraryFiles.first();
}

const QString kNoEntry = QStringLiteral("Função \"ConsultarSAT\" não encontrada na DLL do SAT.");

// A library whose every function answers a null pointer: each answer reads as the empty text,
// nothing is shown but the empty status line, and the program goes on.
TEST(FaultyLibrary, NullAnswersAreEmptyAnswers)
{
    TestProgram program;
    program.addFile(libraryName(), bytesOf(FAULTY_SAT_NULL));
    MainWindow& w = program.start();
    EXPECT_TRUE(w.sat.loaded());

    w.homeButton->click();
    EXPECT_EQ(w.homePage->deviceStateLabel->text(), QStringLiteral("SAT inoperante"));
    EXPECT_EQ(w.statusLineLabel->text(), QString());
    EXPECT_TRUE(w.lastCall.answer.isEmpty());

    w.blockPageButton->click();
    w.blockPage->activationCodeEdit->setText(kActivationCode);
    w.blockPage->blockButton->click();
    EXPECT_TRUE(program.ui.shown.isEmpty());
    EXPECT_EQ(w.testsPage->sessionNumberEdit->text(), w.lastCall.sessionNumber);
}

// A shared object without any of the device's names loads; every operation says which function
// is missing and calls nothing.
TEST(FaultyLibrary, LibraryWithoutTheDeviceFunctions)
{
    TestProgram program;
    program.addFile(libraryName(), bytesOf(FAULTY_SAT_NONE));
    MainWindow& w = program.start();
    EXPECT_TRUE(w.sat.loaded());
    EXPECT_EQ(w.sat.ConsultarSAT, nullptr);
    EXPECT_EQ(w.sat.AtivarSAT, nullptr);

    program.ui.expectMessage(kNoEntry);
    w.homeButton->click();
    program.ui.expectMessage(QStringLiteral("Função \"BloquearSAT\" não encontrada na DLL do SAT."));
    w.blockPageButton->click();
    w.blockPage->activationCodeEdit->setText(kActivationCode);
    w.blockPage->blockButton->click();
    EXPECT_TRUE(w.lastCall.sessionNumber.isEmpty());
}

// A library built for the other word size (and a file that is no shared object at all) does not
// load: the load error, and no operation calls into it.
TEST(FaultyLibrary, LibraryThatDoesNotLoad)
{
    for (const QByteArray& bytes : {bytesOf(OTHER_BITS_SAT), QByteArray("\x7f" "ELF but nothing more"), QByteArray()}) {
        TestProgram program;
        program.addFile(libraryName(), bytes);
        program.ui.expectMessage(QStringLiteral("Erro ao carregar a DLL: ") + program.path(libraryName()));
        MainWindow& w = program.start();
        EXPECT_FALSE(w.sat.loaded());
        EXPECT_FALSE(w.terminateRequested());
        program.ui.expectMessage(kNoEntry);
        w.homeButton->click();
        EXPECT_EQ(program.ui.messages().size(), 2);
    }
}

// A library that crashes inside a call: the program says so instead of vanishing, keeps what the
// user had set (the activation's CNPJ and UF are written at once), and never calls the library
// again.
TEST(FaultyLibrary, CrashInsideACallIsReportedAndLosesNothing)
{
    TestProgram program;
    program.addFile(libraryName(), bytesOf(FAULTY_SAT_CRASH));
    MainWindow& w = program.start();
    w.show();
    const QByteArray before = program.fileBytes(QStringLiteral("Parametros.xml"));
    ASSERT_FALSE(before.contains("11222333000181"));

    w.activationPageButton->click();
    w.activationPage->activationCodeEdit->setText(kActivationCode);
    w.activationPage->activationCodeConfirmEdit->setText(kActivationCode);
    w.activationPage->taxpayerCnpjEdit->setValue(kTaxpayerCnpj);
    w.activationPage->ufList->setCurrentIndex(w.activationPage->ufList->findText(QStringLiteral("SP")));
    program.ui.answerConfirm(true);
    const QString crashed = QStringLiteral("A DLL do SAT falhou durante \"AtivarSAT\" (sinal 11). Nenhuma resposta foi "
                                           "recebida; feche o programa e abra-o novamente.");
    program.ui.expectMessage(crashed);
    w.activationPage->activateButton->click();

    EXPECT_EQ(program.ui.messages(), QStringList{crashed});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const QByteArray after = program.fileBytes(QStringLiteral("Parametros.xml"));
    EXPECT_TRUE(after.contains("CNPJContribuinte=\"11222333000181\"")) << after.constData();

    const QString refused = QStringLiteral(
        "A DLL do SAT falhou numa chamada anterior e não será mais chamada. Feche o programa e abra-o novamente.");
    program.ui.expectMessage(refused);
    w.homeButton->click();
    EXPECT_EQ(program.ui.messages(), (QStringList{crashed, refused}));
    EXPECT_TRUE(w.isVisible());
}

} // namespace
