#include "pages/maintenance/BlockPage.h"
#include "app/HomePage.h"
#include "tests/harness/TestProgram.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Counts the paint events a widget and its children receive.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The home query on a device that takes four seconds: while it works the window paints, shows
// the wait, and every click, key and close is refused; one call only, and the answer arrives as
// after a quick call.
TEST(WindowAlive, PaintsAndRefusesInputDuringALongCall)
{
    TestProgram program;
    program.addEmulator();
    program.addFile(BuildFlavor::current().libraryFiles.first() + QStringLiteral(".estado"), "atrasoDemaisMs=4000\n");
    MainWindow& w = program.start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EmulatorControl& device = program.device();

    PaintCounter counter;
    for (QWidget* widget : w.findChildren<QWidget*>())
        widget->installEventFilter(&counter);

    bool returned = false;
    struct Seen {
        bool fired = false;
        bool duringCall = false;
        int calls = -1;
        QString status;
        bool waitCursor = false;
        int paints = 0;
        bool closed = true;
        QWidget* page = nullptr;
    } first, second;

    QTimer::singleShot(400, &w, [&] {
        first.fired = true;
        first.duringCall = !returned;
        first.calls = device.callCount("ConsultarSAT");
        first.status = w.statusLineLabel->text();
        first.waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // The user drags the window larger: it must be painted again at once.
        counter.paints = 0;
        w.resize(w.width() + 40, w.height() + 30);
        // A click on another page's button, a second click on the running query, keys, the close box.
        QTest::mouseClick(w.blockPageButton, Qt::LeftButton);
        QTest::mouseClick(w.homeButton, Qt::LeftButton);
        w.blockPageButton->setFocus();
        QTest::keyClick(w.blockPageButton, Qt::Key_Space);
        QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
        first.closed = w.close();
    });
    QTimer::singleShot(1500, &w, [&] {
        second.fired = true;
        second.duringCall = !returned;
        second.paints = counter.paints;
        second.calls = device.callCount("ConsultarSAT");
        second.page = w.pageStack->currentWidget();
        // Even a handler reached without input (a queued event) starts no second call.
        w.homeButton->click();
        second.closed = !w.isVisible();
    });

    QElapsedTimer clock;
    clock.start();
    w.homeButton->click();
    returned = true;
    const qint64 elapsed = clock.elapsed();

    EXPECT_GE(elapsed, 3900);
    ASSERT_TRUE(first.fired);
    ASSERT_TRUE(second.fired);
    EXPECT_TRUE(first.duringCall);
    EXPECT_TRUE(second.duringCall);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.status, QStringLiteral("Aguardando retorno do SAT ..."));
    EXPECT_TRUE(first.waitCursor);
    EXPECT_FALSE(first.closed);
    EXPECT_GT(second.paints, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.page, w.homePage);
    EXPECT_FALSE(second.closed);

    // After the call: one call made, the answer shown, the home page still there, nothing else
    // acted on the refused input.
    EXPECT_EQ(device.callCount("ConsultarSAT"), 1);
    EXPECT_EQ(w.statusLineLabel->text(), QString::fromUtf8(program.window().lastCall.answer));
    EXPECT_TRUE(program.window().lastCall.answer.contains("|08000|"));
    EXPECT_EQ(w.homePage->deviceStateLabel->text(), QStringLiteral("SAT em operação"));
    EXPECT_EQ(w.pageStack->currentWidget(), w.homePage);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w.isVisible());
    // Refused input is dropped, not held back for later.
    QApplication::processEvents();
    EXPECT_EQ(w.pageStack->currentWidget(), w.homePage);
    EXPECT_EQ(device.callCount("ConsultarSAT"), 1);
}

} // namespace
