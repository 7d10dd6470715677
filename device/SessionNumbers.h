#pragma once

#include <QString>
#include <QTime>

#include <array>
#include <cstdint>

// The time of day the session numbers are drawn from; tests give their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QTime timeOfDay() = 0;
};

class SystemClock final : public Clock {
public:
    QTime timeOfDay() override { return QTime::currentTime(); }
};

// Session numbers: six digits drawn from a generator reseeded from the time of day before every
// draw, never equal to one of the last 100 handed out in this run.
class SessionNumbers {
public:
    explicit SessionNumbers(Clock& clock) : clock_(clock) {}

    // The next number; enters it in the ring and advances the ring's cursor.
    QString draw();

    // The candidate the generator gives at this time of day (pure).
    static QString candidateAt(const QTime& time);
    static std::uint32_t seedAt(const QTime& time);

    const std::array<QString, 100>& recentNumbers() const { return recentNumbers_; }
    int ringPosition() const { return ringPosition_; }

private:
    bool used(const QString& candidate) const;

    Clock& clock_;
    std::array<QString, 100> recentNumbers_{};
    int ringPosition_ = 0;
};
