#include "RecentSessions.h"

#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr int kKept = 100;

bool isSessionNumber(const QString& s)
{
    if (s.size() != 6)
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

RecentSessions::RecentSessions(QString file, std::function<std::uint32_t()> random)
    : file_(std::move(file)), random_(std::move(random))
{
    if (!random_)
        random_ = [] { return QRandomGenerator::system()->bounded(1u, 1000000u); };
}

QString RecentSessions::draw()
{
    QStringList recent;
    QFile f(file_);
    if (f.open(QIODevice::ReadOnly)) {
        // A few hundred bytes; anything else in the file is not ours and is dropped.
        for (const QByteArray& line : f.read(64 * 1024).split('\n')) {
            const QString number = QString::fromLatin1(line.trimmed());
            if (isSessionNumber(number))
                recent << number;
        }
    }
    QString number;
    do
        number = QStringLiteral("%1").arg(random_(), 6, 10, QLatin1Char('0'));
    while (recent.contains(number));
    recent << number;
    while (recent.size() > kKept)
        recent.removeFirst();
    const QString folder = QFileInfo(file_).absolutePath();
    if (QDir().mkpath(folder)) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeWholeFile(file_, (recent.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
    }
    return number;
}

QString RecentSessions::defaultFile()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/brevant/sessoes-recentes");
}
