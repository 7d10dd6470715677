/*
 * Converts between images and a raw pixel form, a 4-byte header followed by the rows.
 * artworkPixmap and artworkIcon both go through artworkImage, which finds the resource and hands
 * its bytes to imageFromPixels; a missing or malformed resource gives a null image instead of an
 * error.
 */
#include "app/Artwork.h"

#include <QResource>

namespace {

constexpr qsizetype kHeaderBytes = 4;

// Each byte goes through uchar first, since a plain char of 0x80 or more may be negative and would
// spoil the result: 0xAC, 0x02 gives 172 + 512 = 684.
int readSize(QByteArrayView bytes, qsizetype at)
{
    return static_cast<uchar>(bytes[at]) | static_cast<uchar>(bytes[at + 1]) << 8;
}

} // namespace

QImage imageFromPixels(QByteArrayView bytes)
{
    if (bytes.size() < kHeaderBytes)
        return {};
    const int width = readSize(bytes, 0);
    const int height = readSize(bytes, 2);
    if (width == 0 || height == 0 || bytes.size() != kHeaderBytes + qsizetype(width) * height * 4)
        return {};
    // The image only points into `bytes`, so they must outlive it.
    return QImage(reinterpret_cast<const uchar*>(bytes.data()) + kHeaderBytes, width, height,
                  width * 4, QImage::Format_RGBA8888_Premultiplied);
}

QByteArray pixelsFromImage(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QByteArray bytes;
    bytes.reserve(kHeaderBytes + qsizetype(rgba.width()) * rgba.height() * 4);
    for (const int size : {rgba.width(), rgba.height()}) {
        bytes.append(char(size & 0xff));
        bytes.append(char(size >> 8 & 0xff));
    }
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), qsizetype(rgba.width()) * 4);
    return bytes;
}

QImage artworkImage(const QString& name)
{
    const QResource resource(QStringLiteral(":/brevant/") + name + QStringLiteral(".pixels"));
    if (!resource.isValid())
        return {};
    // Stored uncompressed, so the image shares the executable's own bytes.
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return imageFromPixels(QByteArrayView(resource.data(), resource.size()));
    const QByteArray bytes = resource.uncompressedData();
    // `bytes` is local, so the image needs its own copy of the pixels before they go.
    return imageFromPixels(bytes).copy();
}

QPixmap artworkPixmap(const QString& name)
{
    return QPixmap::fromImage(artworkImage(name));
}

QIcon artworkIcon(const QString& name)
{
    return QIcon(artworkPixmap(name));
}
