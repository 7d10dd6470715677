/*
 * Tests two sources of six-digit session numbers. SessionNumbers derives each number from the time
 * of day and remembers the last 100 in a ring; ScriptClock feeds it chosen times, so draws and
 * repeats can be foretold. RecentSessions takes numbers from a function and keeps the last 100 in
 * a file, so its tests work in a temporary folder and check the file's lines, its rights, and what
 * happens when a link or a FIFO stands in its place. That last check runs the draw in a child
 * process, so that a hang ends as a failure.
 */
#include "device/RecentSessions.h"
#include "device/SessionNumbers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Answers the given times in order, then keeps answering the last one plus one millisecond
// per reading.
class ScriptClock final : public Clock {
public:
    // Needs at least one time, because timeOfDay reads the front of the queue without looking
    // whether it is empty.
    explicit ScriptClock(std::deque<QTime> times) : times_(std::move(times)) {}
    QTime timeOfDay() override
    {
        ++reads;
        // Times are used up until one is left. That one is answered as it stands first and only
        // then moved on: a script of 08:00:00.000 alone answers .000, .001, .002 and so on, so a
        // draw that waits for the clock to change always ends.
        if (times_.size() > 1) {
            last_ = times_.front();
            times_.pop_front();
            return last_;
        }
        last_ = times_.front();
        times_.front() = last_.addMSecs(1);
        return last_;
    }
    int reads = 0;

private:
    std::deque<QTime> times_;
    QTime last_;
};

struct DrawCase {
    QTime time;
    std::uint32_t seed;
    const char* number;
};

TEST(SessionNumbers, TimeOfDayGivesItsNumber)
{
    const DrawCase cases[] = {
        {QTime(10, 20, 30, 400), 36032, "681972"},
        {QTime(0, 0, 0, 0), 0, "000001"},
    };
    for (const DrawCase& c : cases) {
        EXPECT_EQ(SessionNumbers::seedAt(c.time), c.seed) << c.time.toString().toStdString();
        ScriptClock clock({c.time});
        SessionNumbers numbers(clock);
        // The script's first answer is the case's time itself, so a draw that succeeds at the
        // first reading must give that time's number. It lands in slot 0, and the position moves
        // on to 1, the next slot to fill.
        EXPECT_EQ(numbers.draw(), QString::fromLatin1(c.number));
        EXPECT_EQ(numbers.recentNumbers()[0], QString::fromLatin1(c.number));
        EXPECT_EQ(numbers.ringPosition(), 1);
    }
}

TEST(SessionNumbers, EveryNumberHasSixDigits)
{
    for (int ms = 0; ms < 1000; ms += 7) {
        SCOPED_TRACE(::testing::Message() << "at 23:59:59." << ms);
        const QString n = SessionNumbers::candidateAt(QTime(23, 59, 59, ms));
        EXPECT_EQ(n.size(), 6);
        // Text that is not a number converts to 0, so the lower bound also catches stray
        // characters; the size check is what demands the leading zeros, as in "000001".
        const int value = n.toInt();
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 999998);
    }
}

TEST(SessionNumbers, TwoCallsInOneTickGiveTwoNumbersTheSecondAfterTheClockMoves)
{
    const QTime tick(10, 20, 30, 400);
    // Both calls see the same tick at first; the second repeats its draw until the clock moves.
    ScriptClock clock({tick, tick, tick, tick.addMSecs(1)});
    SessionNumbers numbers(clock);
    const QString first = numbers.draw();
    const QString second = numbers.draw();
    EXPECT_EQ(first, QStringLiteral("681972"));
    EXPECT_NE(second, first);
    EXPECT_EQ(second, SessionNumbers::candidateAt(tick.addMSecs(1)));
    // One reading for the first draw and three for the second: two that still give the old tick
    // and the one that moves. A higher count would mean readings beyond one for each attempt.
    EXPECT_EQ(clock.reads, 4);
}

TEST(SessionNumbers, RingOfOneHundredWrapsToSlotZero)
{
    // With a single time in the script, each reading is a millisecond after the last, so the draws
    // see ever new times.
    ScriptClock clock({QTime(8, 0, 0, 0)});
    SessionNumbers numbers(clock);
    std::set<QString> seen;
    QString firstNumber;
    for (int i = 0; i < 100; ++i) {
        const QString n = numbers.draw();
        if (i == 0)
            firstNumber = n;
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 100u);
    // After 100 draws the position is back at slot 0, which holds the oldest number; the next draw
    // overwrites exactly that one.
    EXPECT_EQ(numbers.ringPosition(), 0);
    const QString next = numbers.draw();
    EXPECT_EQ(numbers.recentNumbers()[0], next);
    EXPECT_EQ(numbers.ringPosition(), 1);
    // The oldest number has left the ring; the others stay.
    EXPECT_NE(next, firstNumber);
    EXPECT_TRUE(std::none_of(numbers.recentNumbers().begin(), numbers.recentNumbers().end(),
                             [&](const QString& s) { return s == firstNumber; }));
    // Unused slots are empty texts, so 100 that are not empty show the ring is full and stayed
    // full after wrapping.
    EXPECT_EQ(std::count_if(numbers.recentNumbers().begin(), numbers.recentNumbers().end(),
                            [](const QString& s) { return !s.isEmpty(); }),
              100);
}

} // namespace

// The command line's numbers: a draw that meets one of the kept numbers is drawn again, and the
// file keeps the last 100; lines that are no session number are dropped.
TEST(RecentSessions, DrawsAgainOnAKeptNumberAndKeepsTheLast100)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("brevant/sessoes-recentes"));
    QDir().mkpath(dir.filePath(QStringLiteral("brevant")));
    // Two lines that must be dropped come first, a word and a number of five digits; then 100001
    // to 100100 fill the list to its limit.
    QByteArray text = "lixo\n12345\n";
    for (int i = 1; i <= 100; ++i)
        text += QByteArray::number(100000 + i) + '\n';
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    // The first two draws meet a number in the middle of the list and the newest one, so both must
    // be drawn again; 42 is free and gets its leading zeros. The queue holds no fourth number, so
    // one draw too many would read an empty queue.
    std::deque<std::uint32_t> draws{100050, 100100, 42};
    RecentSessions recent(file, [&] {
        const std::uint32_t n = draws.front();
        draws.pop_front();
        return n;
    });
    EXPECT_EQ(recent.draw(), QStringLiteral("000042"));
    EXPECT_TRUE(draws.empty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 101); // 100 lines and the end
    // Adding a number to a full list pushes out the oldest, 100001, so the file now begins with
    // 100002 and ends with the new one.
    EXPECT_EQ(lines.first(), "100002");
    EXPECT_EQ(lines.at(99), "000042");
}

namespace {

// A file that cannot be opened and an empty one both give empty bytes, so compare with text that
// is not empty to prove the file is there.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What lies at the file's name or its folder's: the program's own file is never read or written
// through a link, never waited on, and its folder is the user's alone.
struct OwnFileCase {
    // Each case sets just one flag. With linkOnFolder the file's name already leads to the victim,
    // so making a link or a FIFO there as well would fail.
    const char* name;
    bool linkOnFile;
    bool linkOnFolder;
    bool fifo;
};

void PrintTo(const OwnFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecentSessionsFile : public ::testing::TestWithParam<OwnFileCase> {};

TEST_P(RecentSessionsFile, LinksAndFifosAreNeitherFollowedNorWaitedOn)
{
    const OwnFileCase& c = GetParam();
    QTemporaryDir dir;
    const QString victimFolder = dir.filePath(QStringLiteral("alheia"));
    const QString victim = victimFolder + QStringLiteral("/sessoes-recentes");
    ASSERT_TRUE(QDir().mkpath(victimFolder));
    // Set outright, since the rights mkpath gives depend on the umask; the check for 0755 further
    // down needs a known start.
    ASSERT_EQ(::chmod(QFile::encodeName(victimFolder).constData(), 0755), 0);
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de outro\n");
    }
    const QString folder = dir.filePath(QStringLiteral("brevant"));
    const QString file = folder + QStringLiteral("/sessoes-recentes");
    if (c.linkOnFolder) {
        ASSERT_TRUE(QFile::link(victimFolder, folder));
    } else {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    if (c.linkOnFile) {
        ASSERT_TRUE(QFile::link(victim, file));
    }
    if (c.fifo) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    }

    // In a child with an alarm: a FIFO opened for reading would wait for a writer forever.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);
        // The draw must still give its number when the file cannot be used. The child leaves by
        // _exit, which runs no destructors: a normal exit from here could remove the temporary
        // folder that the parent has yet to inspect.
        RecentSessions recent(file, [] { return 4242u; });
        ::_exit(recent.draw() == QStringLiteral("004242") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A draw that hangs is killed by the alarm's signal after ten seconds, so the child has not
    // exited normally and the test stops here.
    ASSERT_TRUE(WIFEXITED(status)) << "the draw hung or crashed (status " << status << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(contents(victim), QByteArray("de outro\n")) << "nothing written through a link";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(victimFolder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "the folder a link named keeps its rights";
    // lstat does not follow a link in the last part of a path, but does follow one on the way.
    // With the folder linked, this therefore finds the victim's file, and the folder's own link is
    // looked at separately below.
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0);
    if (c.linkOnFile) {
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is left as it is";
    }
    if (c.fifo) {
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it is";
    }
    if (c.linkOnFolder) {
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the folder's link is left as it is";
    }
}

INSTANTIATE_TEST_SUITE_P(RecentSessions, RecentSessionsFile,
                         ::testing::Values(OwnFileCase{"LinkOnTheFile", true, false, false},
                                           OwnFileCase{"LinkOnTheFolder", false, true, false},
                                           OwnFileCase{"FifoAsTheFile", false, false, true}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A new file and a new folder are the user's alone; an old folder open to others is closed.
TEST(RecentSessions, TheFolderIs0700AndTheFile0600)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("estado/brevant"));
    const QString file = folder + QStringLiteral("/sessoes-recentes");
    // With the umask at zero nothing is masked out, so the rights found below are the ones the
    // code asked for. Both the constructor and the first draw run under it, and it is put back
    // before the first ASSERT, which could leave the test early.
    const ::mode_t old = ::umask(0);
    std::uint32_t next = 7;
    RecentSessions recent(file, [&next] { return next++; });
    EXPECT_EQ(recent.draw(), QStringLiteral("000007"));
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("estado"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a parent made on the way too";
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(contents(file), QByteArray("000007\n"));

    // Both are opened up to others, then the same object draws again: the rights must be tightened
    // by a draw, not only when the object or the files are made.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    EXPECT_EQ(recent.draw(), QStringLiteral("000008"));
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "an old folder is tightened";
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
