#include "ui/media/media_thumbnail_cache.h"

#include "media_test_files.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(MediaThumbnailCacheTest, DecodesASquareCentreCropAtTheAskedSize) {
    QTemporaryDir dir;
    const QString path = test::writeTestImage(dir.filePath("wide.png"), {800, 400}, Qt::red, QColor(Qt::blue));
    QString error;
    const QImage image = MediaThumbnailCache::decodePhoto(path, 128, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(128, 128));
    // The centre square (half the height) fills the middle half of the crop.
    EXPECT_EQ(QColor(image.pixel(64, 64)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::red));

    EXPECT_TRUE(MediaThumbnailCache::decodePhoto(dir.filePath("missing.png"), 64, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST(MediaThumbnailCacheTest, SharesOneDecodePerPathAndBucket) {
    QTemporaryDir dir;
    const QString path = test::writeTestImage(dir.filePath("p.png"), {300, 300}, Qt::green);
    MediaThumbnailCache cache;
    EXPECT_EQ(MediaThumbnailCache::bucketEdge(100), 128);
    EXPECT_EQ(MediaThumbnailCache::bucketEdge(128), 128);
    QObject first, second;
    int answers = 0;
    QSize size;
    cache.request(MediaThumbnailCache::Kind::photo, path, 100, &first, [&](const MediaThumbnail& t) {
        ++answers;
        size = t.picture.size();
    });
    cache.request(MediaThumbnailCache::Kind::photo, path, 120, &second, [&](const MediaThumbnail&) { ++answers; });
    EXPECT_EQ(cache.pendingCount(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return answers == 2; }));
    EXPECT_EQ(size, QSize(128, 128));
    EXPECT_EQ(cache.pendingCount(), 0);
    auto hit = cache.find(MediaThumbnailCache::Kind::photo, path, 128);
    ASSERT_TRUE(hit.has_value());
    EXPECT_TRUE(hit->isValid());
    EXPECT_FALSE(cache.find(MediaThumbnailCache::Kind::photo, path, 200).has_value());
}

TEST(MediaThumbnailCacheTest, VideoGivesItsFirstFrameThroughTheVideoSink) {
    QTemporaryDir dir;
    const auto clip = test::makeTestVideo(dir.filePath("red.mp4"), QStringLiteral("red"));
    if (!clip) GTEST_SKIP() << "gst-launch-1.0 cannot make an H.264 clip here";
    MediaThumbnailCache cache;
    QObject context;
    std::optional<MediaThumbnail> result;
    cache.request(MediaThumbnailCache::Kind::videoFrame, *clip, 64, &context,
                  [&](const MediaThumbnail& t) { result = t; });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 20000));
    if (!result->isValid()) GTEST_SKIP() << "GStreamer cannot decode here: " << result->error.toStdString();
    const QImage frame = result->picture.toImage();
    EXPECT_EQ(frame.size(), QSize(64, 64));
    const QColor centre = frame.pixelColor(32, 32);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_LT(centre.blue(), 60);

    std::optional<MediaThumbnail> missing;
    cache.request(MediaThumbnailCache::Kind::videoFrame, dir.filePath("none.mp4"), 64, &context,
                  [&](const MediaThumbnail& t) { missing = t; });
    ASSERT_TRUE(test::waitUntil([&] { return missing.has_value(); }));
    EXPECT_FALSE(missing->isValid());
    EXPECT_FALSE(missing->error.isEmpty());
}

}  // namespace
}  // namespace velmora
