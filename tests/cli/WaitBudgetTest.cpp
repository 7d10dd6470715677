#include "cli/Device.h"
#include "platform/DeviceLock.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// --espera is the whole command's wait for other processes: a command of two calls (verificar)
// waits that long in all, so a monitoring system's timeout set above it is never cut into.
TEST(WaitBudget, IsSpentOverAllTheCallsOfACommand)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", runtime.filePath(QStringLiteral("estado")).toLocal8Bit());
    const QString library = QStringLiteral(BREVANT_EMULATOR_PATH);
    // Another caller keeps the device for the whole test.
    DeviceLock other(library);
    QString error;
    ASSERT_EQ(other.take(std::chrono::milliseconds(0), &error), DeviceLock::Result::Taken) << error.toStdString();

    Device device(std::chrono::milliseconds(400));
    QString reason;
    ASSERT_TRUE(device.loadLibrary(library, &reason)) << reason.toStdString();
    QElapsedTimer timer;
    timer.start();
    const Answer first = device.invoke<SatFunction::ConsultarSAT>([](auto fn, int s) { return fn(s); });
    const qint64 afterFirst = timer.elapsed();
    const Answer second = device.invoke<SatFunction::ConsultarSAT>([](auto fn, int s) { return fn(s); });
    const qint64 afterSecond = timer.elapsed();
    // Known busy by the call's status, the message as the user reads it.
    EXPECT_TRUE(first.busy());
    EXPECT_TRUE(second.busy());
    EXPECT_EQ(first.reason, kDeviceBusyMessage);
    EXPECT_EQ(second.reason, kDeviceBusyMessage);
    EXPECT_GE(afterFirst, 350);
    // The second call finds the budget spent: it does not wait another 400 ms.
    EXPECT_LT(afterSecond - afterFirst, 200) << afterFirst << " ms, then " << afterSecond << " ms";
}

} // namespace
