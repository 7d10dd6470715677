#include <QDir>
#include <QDirIterator>
#include <QFile>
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
    for (const QString& folder : {QStringLiteral("app"), QStringLiteral("pages"), QStringLiteral("support"),
                                  QStringLiteral("satlib"), QStringLiteral("platform")}) {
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

} // namespace
