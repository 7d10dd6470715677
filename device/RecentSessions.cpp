#include "device/RecentSessions.h"

#include "platform/UserFolders.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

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
    // The program's own file: a link, a FIFO or another user's file is not read (nor waited on).
    const int fd = file_.isEmpty() ? -1 : userfolders::openOwnFile(QFile::encodeName(file_).toStdString(), O_RDONLY);
    if (fd >= 0) {
        QFile f;
        if (f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            // A few hundred bytes; anything else in the file is not ours and is dropped.
            for (const QByteArray& line : f.read(64 * 1024).split('\n')) {
                const QString number = QString::fromLatin1(line.trimmed());
                if (isSessionNumber(number))
                    recent << number;
            }
        } else {
            ::close(fd);
        }
    }
    QString number;
    do
        number = QStringLiteral("%1").arg(random_(), 6, 10, QLatin1Char('0'));
    while (recent.contains(number));
    recent << number;
    while (recent.size() > kKept)
        recent.removeFirst();
    if (file_.isEmpty())
        return number;
    const QString folder = QFileInfo(file_).absolutePath();
    if (userfolders::makePrivateFolder(QFile::encodeName(folder).toStdString()))
        // Not waited for on the disk: its two syncs cost each command over a millisecond here,
        // and a power cut that keeps the older list costs at most one chance in ten thousand,
        // per call soon after, of repeating one of the last hundred numbers.
        writeWholeFile(file_, (recent.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1(), nullptr,
                       WhenNoNewFile::Fail, WholeFileLinks::Refuse, WholeFileSync::Unsynced);
    return number;
}

QString RecentSessions::defaultFile()
{
    const std::string state = userfolders::folder(userfolders::Kind::State);
    if (state.empty())
        return {};
    return QFile::decodeName(state.c_str()) + QStringLiteral("/sessoes-recentes");
}
