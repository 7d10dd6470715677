// The pictures the window paints are their PNG sources decoded, and a malformed pixel block is
// no picture.
#include "app/Artwork.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Compared pixel by pixel. When a PNG changes, the test writes the .pixels file its picture now
// makes into the working folder, to be copied over the one in resources/.
TEST(Artwork, EachPictureIsItsPngDecoded)
{
    for (const char* picture : {"icon", "logo", "sat"}) {
        const QString name = QString::fromLatin1(picture);
        SCOPED_TRACE(name.toStdString());
        const QImage source(QStringLiteral(BREVANT_SOURCE_DIR "/resources/") + name + QStringLiteral(".png"));
        // No PNG, nothing to compare; the other pictures still run.
        EXPECT_FALSE(source.isNull());
        if (source.isNull())
            continue;
        const QImage shown = artworkImage(name);
        const QImage expected = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        if (shown != expected) {
            const QString written = QDir::current().absoluteFilePath(name + QStringLiteral(".pixels"));
            QFile file(written);
            if (file.open(QIODevice::WriteOnly))
                file.write(pixelsFromImage(source));
            ADD_FAILURE() << "resources/" << name.toStdString() << ".pixels is not resources/"
                          << name.toStdString() << ".png decoded; the decoded pixels are in "
                          << written.toStdString();
        }
        EXPECT_FALSE(artworkPixmap(name).isNull());
    }
    EXPECT_TRUE(artworkImage(QStringLiteral("absent")).isNull());
    EXPECT_TRUE(artworkIcon(QStringLiteral("icon")).availableSizes().contains(QSize(64, 64)));
}

TEST(Artwork, PixelBlocksRoundTripAndMalformedOnesAreNoPicture)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 128));
    image.setPixelColor(2, 1, QColor(255, 0, 0, 255));
    const QByteArray bytes = pixelsFromImage(image);
    ASSERT_EQ(bytes.size(), 4 + 3 * 2 * 4);
    EXPECT_EQ(bytes.left(4), QByteArray("\x03\x00\x02\x00", 4));
    EXPECT_EQ(imageFromPixels(bytes), image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));

    // Width 256 and height 1: the size's second byte counts.
    QImage wide(256, 1, QImage::Format_RGBA8888_Premultiplied);
    wide.fill(Qt::blue);
    EXPECT_EQ(imageFromPixels(pixelsFromImage(wide)).size(), QSize(256, 1));

    struct Row {
        const char* what;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"empty", QByteArray()},
        {"header cut short", bytes.left(3)},
        {"one byte missing", bytes.chopped(1)},
        {"one byte too many", bytes + 'x'},
        {"zero width", QByteArray("\x00\x00\x02\x00", 4)},
        {"zero height", QByteArray("\x03\x00\x00\x00", 4)},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(imageFromPixels(row.bytes).isNull()) << row.what;
}

} // namespace
