/*
 * Checks that preferBuiltInPngReader chooses by content: PNG bytes pin the format to "png" and
 * turn detection off, and anything else leaves detection on. One picture is saved under matching
 * and misleading names, then in memory, and read back for comparison.
 */
#include "core/pictures/built_in_png_reader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The factors keep the channels within a byte: x * 10 reaches 230 and y * 15 reaches 225. An alpha
// of 200 shows whether transparency survives the round trip.
QImage sample() {
    QImage image(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 10, y * 15, 90, 200));
    return image;
}

}  // namespace

// A PNG, whatever its name says, is read by Qt's PNG reader alone, and reads
// as it did; any other picture is left to the reader to recognise.
TEST(BuiltInPngReader, APngIsToldByItsBytesAndReadsAsBefore) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = sample();
    const QString png = dir.filePath("picture.png");
    const QString pngNamedJpeg = dir.filePath("picture.jpg");
    const QString jpegNamedPng = dir.filePath("photo.png");
    ASSERT_TRUE(picture.save(png, "PNG"));
    ASSERT_TRUE(picture.save(pngNamedJpeg, "PNG"));
    ASSERT_TRUE(picture.save(jpegNamedPng, "JPEG"));

    for (const QString& path : {png, pngNamedJpeg}) {
        QImageReader reader(path);
        preferBuiltInPngReader(reader);
        EXPECT_EQ(reader.format(), "png") << path.toStdString();
        EXPECT_FALSE(reader.autoDetectImageFormat());
        // QImage's == also compares the pixel format, so the picture read is first brought to that
        // of the sample.
        EXPECT_EQ(reader.read().convertToFormat(QImage::Format_ARGB32), picture);
    }

    QImageReader jpeg(jpegNamedPng);
    preferBuiltInPngReader(jpeg);
    EXPECT_TRUE(jpeg.autoDetectImageFormat());
    const QImage photo = jpeg.read();
    // JPEG is lossy and has no alpha, so only the size can be expected to match.
    EXPECT_EQ(photo.size(), picture.size());

    // Bytes in memory, and a file that is not there.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    // Handed over closed, the buffer has to be opened again for reading on the way to the image.
    buffer.close();
    QImageReader fromBytes(&buffer);
    preferBuiltInPngReader(fromBytes);
    EXPECT_EQ(fromBytes.format(), "png");
    EXPECT_EQ(fromBytes.read().convertToFormat(QImage::Format_ARGB32), picture);

    QImageReader missing(dir.filePath("gone.png"));
    preferBuiltInPngReader(missing);
    EXPECT_TRUE(missing.autoDetectImageFormat());
    EXPECT_TRUE(missing.read().isNull());
}
