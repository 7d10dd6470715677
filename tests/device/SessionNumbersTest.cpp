#include "RecentSessions.h"
#include "SessionNumbers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>
#include <set>

namespace {

// Answers the given times in order, then keeps answering the last one plus one millisecond
// per reading.
class ScriptClock final : public Clock {
public:
    explicit ScriptClock(std::deque<QTime> times) : times_(std::move(times)) {}
    QTime timeOfDay() override
    {
        ++reads;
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
        EXPECT_EQ(numbers.geranumsessao(), QString::fromLatin1(c.number));
        EXPECT_EQ(numbers.ultimasSessoes()[0], QString::fromLatin1(c.number));
        EXPECT_EQ(numbers.posUltimaSessao(), 1);
    }
}

TEST(SessionNumbers, EveryNumberHasSixDigits)
{
    for (int ms = 0; ms < 1000; ms += 7) {
        const QString n = SessionNumbers::candidateAt(QTime(23, 59, 59, ms));
        ASSERT_EQ(n.size(), 6);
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
    const QString first = numbers.geranumsessao();
    const QString second = numbers.geranumsessao();
    EXPECT_EQ(first, QStringLiteral("681972"));
    EXPECT_NE(second, first);
    EXPECT_EQ(second, SessionNumbers::candidateAt(tick.addMSecs(1)));
    EXPECT_EQ(clock.reads, 4);
}

TEST(SessionNumbers, RingOfOneHundredWrapsToSlotZero)
{
    ScriptClock clock({QTime(8, 0, 0, 0)});
    SessionNumbers numbers(clock);
    std::set<QString> seen;
    QString firstNumber;
    for (int i = 0; i < 100; ++i) {
        const QString n = numbers.geranumsessao();
        if (i == 0)
            firstNumber = n;
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(numbers.posUltimaSessao(), 0);
    const QString next = numbers.geranumsessao();
    EXPECT_EQ(numbers.ultimasSessoes()[0], next);
    EXPECT_EQ(numbers.posUltimaSessao(), 1);
    // The oldest number has left the ring; the others stay.
    EXPECT_NE(next, firstNumber);
    EXPECT_TRUE(std::none_of(numbers.ultimasSessoes().begin(), numbers.ultimasSessoes().end(),
                             [&](const QString& s) { return s == firstNumber; }));
    EXPECT_EQ(std::count_if(numbers.ultimasSessoes().begin(), numbers.ultimasSessoes().end(),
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
    QByteArray text = "lixo\n12345\n";
    for (int i = 1; i <= 100; ++i)
        text += QByteArray::number(100000 + i) + '\n';
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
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
    EXPECT_EQ(lines.first(), "100002");
    EXPECT_EQ(lines.at(99), "000042");
}
