#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Modal boxes, dialogs and file choosers go through the modal interaction only, so tests can
// script every one of them.
TEST(SourceRules, OnlyThePlatformLayerOpensModalWindows)
{
    const QDir root(QStringLiteral(BREVANT_SOURCE_DIR));
    const QRegularExpression forbidden(QStringLiteral(R"(QMessageBox|QFileDialog|\.exec\(\)|->exec\(\))"));
    QStringList offenders;
    int scanned = 0;
    for (const QString& folder : {QStringLiteral("app"), QStringLiteral("cli"), QStringLiteral("pages"),
                                  QStringLiteral("store"), QStringLiteral("support"), QStringLiteral("satlib"),
                                  QStringLiteral("platform")}) {
        if (!root.exists(folder))
            continue;
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("platform/ModalInteraction.cpp")))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++scanned;
            if (forbidden.match(QString::fromUtf8(file.readAll())).hasMatch())
                offenders << root.relativeFilePath(path);
        }
    }
    EXPECT_GT(scanned, 20);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral(", ")).toStdString();
}

// Each top-level folder is one floor and includes only headers of the floors below it, so the
// folders read as the targets link: app on top; cli and pages (never each other); store;
// support; satlib; platform.
TEST(SourceRules, FoldersIncludeOnlyFloorsBelowThem)
{
    const QDir root(QStringLiteral(BREVANT_SOURCE_DIR));
    const QList<QPair<QString, int>> floors = {
        {QStringLiteral("app"), 6},     {QStringLiteral("cli"), 5},    {QStringLiteral("pages"), 5},
        {QStringLiteral("store"), 4},   {QStringLiteral("support"), 3}, {QStringLiteral("satlib"), 2},
        {QStringLiteral("platform"), 1},
    };
    // Which folder owns each header, by its file name (headers are included by name alone).
    QHash<QString, QString> owner;
    QHash<QString, int> floorOf;
    QHash<QString, QStringList> sources;
    for (const auto& [folder, floor] : floors) {
        floorOf.insert(folder, floor);
        if (!root.exists(folder))
            continue;
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            sources[folder] << path;
            if (path.endsWith(QLatin1String(".h"))) {
                const QString name = QFileInfo(path).fileName();
                ASSERT_FALSE(owner.contains(name)) << name.toStdString() << " exists in two folders";
                owner.insert(name, folder);
            }
        }
    }
    ASSERT_EQ(owner.value(QStringLiteral("ParameterStore.h")), QStringLiteral("store"));
    const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"),
                                     QRegularExpression::MultilineOption);
    QStringList offenders;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        for (const QString& path : it.value()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            auto matches = include.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                const QString header = QFileInfo(matches.next().captured(1)).fileName();
                const QString target = owner.value(header);
                if (target.isEmpty() || target == it.key())
                    continue;
                if (floorOf.value(target) >= floorOf.value(it.key()))
                    offenders << root.relativeFilePath(path) + QStringLiteral(" -> ") + target + QLatin1Char('/') +
                                     header;
            }
        }
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

} // namespace
