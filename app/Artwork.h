#pragma once

// The program's pictures, stored in the executable as the pixels the window paints rather than
// as PNG: decoding the three PNGs, and finding Qt's image readers to do it, took a tenth of the
// start-up's instructions. Each resource ":/brevant/NAME.pixels" is the picture at the size shown:
// width and height (2 bytes each, least significant first), then premultiplied RGBA, one byte a
// channel, row after row. The PNGs in resources/ stay the pictures' sources; a test checks that
// each .pixels file is its PNG decoded.

#include <QByteArrayView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// The picture these bytes hold, sharing them (no copy); a null image when they are not a
// picture of that form.
QImage imageFromPixels(QByteArrayView bytes);
// The bytes of that form for an image (converted to premultiplied RGBA first).
QByteArray pixelsFromImage(const QImage& image);

// The picture named ("icon", "logo", "sat"); null when the executable does not hold it.
QImage artworkImage(const QString& name);
QPixmap artworkPixmap(const QString& name);
QIcon artworkIcon(const QString& name);
