#include "device/SessionNumbers.h"

#include <algorithm>

std::uint32_t SessionNumbers::seedAt(const QTime& time)
{
    const std::int64_t sum = std::int64_t(time.hour()) * 999 + std::int64_t(time.minute()) * 9999
        + time.second() - std::int64_t(time.msec()) * 31073;
    // Only the low 16 bits of the sum count, negative sums included.
    return static_cast<std::uint32_t>(sum) & 0xFFFFu;
}

QString SessionNumbers::candidateAt(const QTime& time)
{
    std::uint32_t state = seedAt(time);
    state = state * 134775813u + 1u;
    const auto r = static_cast<std::uint32_t>((std::uint64_t(state) * 999998u) >> 32);
    return QStringLiteral("%1").arg(r + 1, 6, 10, QLatin1Char('0'));
}

bool SessionNumbers::used(const QString& candidate) const
{
    return std::any_of(recentNumbers_.begin(), recentNumbers_.end(),
                       [&](const QString& s) { return !s.isEmpty() && s == candidate; });
}

QString SessionNumbers::draw()
{
    QString candidate = candidateAt(clock_.timeOfDay());
    // Within one clock tick the draw repeats itself: wait for the clock to move on.
    while (used(candidate))
        candidate = candidateAt(clock_.timeOfDay());
    recentNumbers_[std::size_t(ringPosition_)] = candidate;
    ringPosition_ = (ringPosition_ + 1) % 100;
    return candidate;
}
