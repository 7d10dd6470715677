#include "platform/DeviceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

class DeviceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = qgetenv("XDG_RUNTIME_DIR");
        savedState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        a = QDir(libs.path()).filePath(QStringLiteral("SAT_x64.DLL"));
        b = QDir(libs.path()).filePath(QStringLiteral("SAT.DLL"));
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", saved);
        qputenv("XDG_STATE_HOME", savedState);
    }

    // Where the lock lies when no runtime folder of the user is named: the system's runtime
    // folder of the user where there is one, else the user's state folder.
    QString withoutRuntimeFolder() const
    {
        const QString system = QStringLiteral("/run/user/%1").arg(::geteuid());
        return QFileInfo(system).isDir() ? system + QStringLiteral("/brevant")
                                         : QDir(state.path()).filePath(QStringLiteral("brevant"));
    }

    QByteArray saved;
    QByteArray savedState;
    QTemporaryDir runtime;
    QTemporaryDir state;
    QTemporaryDir libs;
    QString a;
    QString b;
};

TEST_F(DeviceLockTest, OneHolderPerLibraryPathWhateverNameReachesIt)
{
    QFile(a).open(QIODevice::WriteOnly);
    const QString link = QDir(libs.path()).filePath(QStringLiteral("link.so"));
    ASSERT_TRUE(QFile::link(a, link));

    DeviceLock first(a);
    ASSERT_EQ(first.take(milliseconds(0)), DeviceLock::Result::Taken);
    EXPECT_EQ(DeviceLock(a).take(milliseconds(0)), DeviceLock::Result::Busy);
    EXPECT_EQ(DeviceLock(link).take(milliseconds(0)), DeviceLock::Result::Busy);
    EXPECT_EQ(DeviceLock(QDir(libs.path()).filePath(QStringLiteral("./SAT_x64.DLL"))).take(milliseconds(0)),
              DeviceLock::Result::Busy);
    // Another device's library is another lock.
    EXPECT_EQ(DeviceLock(b).take(milliseconds(0)), DeviceLock::Result::Taken);

    first.release();
    EXPECT_EQ(DeviceLock(a).take(milliseconds(0)), DeviceLock::Result::Taken);
}

TEST_F(DeviceLockTest, BusyOnlyAfterTheWait)
{
    DeviceLock first(a);
    ASSERT_EQ(first.take(milliseconds(0)), DeviceLock::Result::Taken);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DeviceLock(a).take(milliseconds(250)), DeviceLock::Result::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(250));
}

TEST_F(DeviceLockTest, TheLockFilesLieInAFolderOfTheUserAlone)
{
    DeviceLock lock(a);
    ASSERT_EQ(lock.take(milliseconds(0)), DeviceLock::Result::Taken);
    const QString folder = QDir(runtime.path()).filePath(QStringLiteral("brevant"));
    EXPECT_EQ(QFileInfo(lock.filePath()).absolutePath(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(lock.filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The file name tells nothing of the library's path.
    EXPECT_FALSE(lock.filePath().contains(QStringLiteral("SAT_x64")));
}

TEST_F(DeviceLockTest, AFolderOthersCanWriteIsNotUsed)
{
    const QString folder = QDir(runtime.path()).filePath(QStringLiteral("brevant"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    QString error;
    EXPECT_EQ(DeviceLock(a).take(milliseconds(0), &error), DeviceLock::Result::Failed);
    EXPECT_TRUE(error.contains(folder)) << error.toStdString();
}

// A runtime folder that is not the user's (after su or sudo -E), or none: the next place of the
// user's own, the same for every process of the user; never a folder others may take first.
TEST_F(DeviceLockTest, WithoutARuntimeFolderOfTheUserTheNextPlaceOfTheUserServes)
{
    const QString others = ::geteuid() == 0 ? runtime.path() : QStringLiteral("/");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    }
    struct Row {
        const char* name;
        std::optional<QString> value;
    };
    const Row rows[] = {
        {"another_users_folder", others},
        {"unset", std::nullopt},
        {"relative", QStringLiteral("run/user")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.value)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(*row.value));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        QString error;
        EXPECT_EQ(DeviceLock::folder(&error), withoutRuntimeFolder()) << error.toStdString();
        DeviceLock lock(a);
        EXPECT_EQ(lock.take(milliseconds(0), &error), DeviceLock::Result::Taken) << error.toStdString();
        EXPECT_EQ(QFileInfo(lock.filePath()).absolutePath(), withoutRuntimeFolder());
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(withoutRuntimeFolder()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

// Another user made /tmp/brevant-UID before this user's first call: that changes nothing.
// Run in a child with a /tmp of its own, so no other test on the machine meets that folder.
TEST_F(DeviceLockTest, AFolderAnotherUserMadeInTmpDoesNotStopTheUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user takes the super-user";
    qunsetenv("XDG_RUNTIME_DIR");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
            ::_exit(77);
        const QByteArray taken = QStringLiteral("/tmp/brevant-%1").arg(::geteuid()).toLocal8Bit();
        if (::mkdir(taken.constData(), 0700) != 0 || ::chown(taken.constData(), 65534, 65534) != 0)
            ::_exit(78);
        DeviceLock lock(a);
        ::_exit(lock.take(milliseconds(0)) == DeviceLock::Result::Taken ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The device is the library file: a hard link to it is the same device; a copy is another.
TEST_F(DeviceLockTest, AHardLinkIsTheSameDeviceACopyIsAnother)
{
    ASSERT_TRUE(QFile(a).open(QIODevice::WriteOnly));
    const QString hard = QDir(libs.path()).filePath(QStringLiteral("outro-nome.so"));
    const QString copy = QDir(libs.path()).filePath(QStringLiteral("copia.so"));
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(hard).constData()), 0);
    ASSERT_TRUE(QFile::copy(a, copy));

    DeviceLock first(a);
    ASSERT_EQ(first.take(milliseconds(0)), DeviceLock::Result::Taken);
    EXPECT_EQ(DeviceLock(hard).take(milliseconds(0)), DeviceLock::Result::Busy);
    EXPECT_EQ(DeviceLock(copy).take(milliseconds(0)), DeviceLock::Result::Taken);
}

// Holders in one process exclude each other, and one that lets go leaves another's lock whole
// (a record lock would fall with any descriptor of its file closed in the process).
TEST_F(DeviceLockTest, HoldersInOneProcessExcludeEachOther)
{
    DeviceLock first(a);
    ASSERT_EQ(first.take(milliseconds(0)), DeviceLock::Result::Taken);
    DeviceLock::Result fromThread = DeviceLock::Result::Failed;
    std::thread([&] { fromThread = DeviceLock(a).take(milliseconds(100)); }).join();
    EXPECT_EQ(fromThread, DeviceLock::Result::Busy);
    // Another process still finds it held after those attempts.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(DeviceLock(a).take(milliseconds(0)) == DeviceLock::Result::Busy ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process took the lock";
}

} // namespace

namespace {

// The lock an earlier version took: flock() on a file named by the digest of the library's
// canonical path, in the same folder.
QString legacyLockFile(const QString& library)
{
    const QByteArray digest =
        QCryptographicHash::hash(QFileInfo(library).canonicalFilePath().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(DeviceLock::folder()).filePath(QStringLiteral("sat-%1.lock").arg(QString::fromLatin1(digest.left(32))));
}

int flockNow(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// During an upgrade a window of the earlier version and a command of this one exclude each other.
TEST_F(DeviceLockTest, AnEarlierVersionsHolderAndThisVersionExcludeEachOther)
{
    QFile(a).open(QIODevice::WriteOnly);
    const QString legacy = legacyLockFile(a);
    const int old = flockNow(legacy);
    ASSERT_GE(old, 0);
    EXPECT_EQ(DeviceLock(a).take(milliseconds(100)), DeviceLock::Result::Busy) << "the old version holds it";
    ::close(old);
    {
        DeviceLock lock(a);
        ASSERT_EQ(lock.take(milliseconds(0)), DeviceLock::Result::Taken);
        EXPECT_EQ(flockNow(legacy), -1) << "the old version finds the device busy";
    }
    const int again = flockNow(legacy);
    EXPECT_GE(again, 0) << "let go with the lock";
    ::close(again);
}

// A process killed in a call leaves its old-style lock with a child the library forked: the
// process that took it is gone, so the device is free.
TEST_F(DeviceLockTest, AnOldStyleLockKeptOnlyByAnOrphanedChildDoesNotHoldTheDevice)
{
    QFile(a).open(QIODevice::WriteOnly);
    const QString legacy = legacyLockFile(a);
    const QByteArray path = QFile::encodeName(legacy);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t taker = ::fork();
    ASSERT_GE(taker, 0);
    if (taker == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            ::_exit(1);
        const pid_t keeper = ::fork();
        if (keeper == 0) {
            ::close(pipeFds[0]);
            const pid_t self = ::getpid();
            (void)!::write(pipeFds[1], &self, sizeof self);
            ::sleep(30);
            ::_exit(0);
        }
        ::_exit(keeper > 0 ? 0 : 1);
    }
    ::close(pipeFds[1]);
    pid_t keeper = 0;
    ASSERT_EQ(::read(pipeFds[0], &keeper, sizeof keeper), ssize_t(sizeof keeper));
    ::close(pipeFds[0]);
    struct Reap {
        pid_t pid;
        ~Reap() { ::kill(pid, SIGKILL); }
    } reap{keeper};
    int status = 0;
    ASSERT_EQ(::waitpid(taker, &status, 0), taker);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(flockNow(legacy), -1) << "the child still holds the old-style lock";
    EXPECT_EQ(DeviceLock(a).take(milliseconds(0)), DeviceLock::Result::Taken);
}

} // namespace
