/*
 * Checks the thumbnail cache that tiles ask for photos and first video frames: the crop, the
 * sharing of decodes, and when a remembered failure is tried again. A request is answered through
 * a callback, so the tests wait in the event loop for it and read pendingCount() to see whether
 * work was set off. The failure tests ask repeatedly through one cache, because what it remembers
 * from the earlier answer is the point. Video tests are skipped where no clip can be made or
 * decoded.
 */
#include "ui/media/media_thumbnail_cache.h"

#include "media_test_files.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using Kind = MediaThumbnailCache::Kind;

// An ASSERT in a helper returns from the helper alone, so the calling test goes on after a failed
// open and fails there as well.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void replaceWith(const QString& path, const QString& source) {
    // QFile::copy() does not overwrite, so the old file has to go first. When there is none,
    // remove() merely returns false and the copy still works.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(source, path));
}

// One request and its answer; `started` tells whether it set off a decode
// rather than being answered from memory.
struct Answer {
    MediaThumbnail thumbnail;
    bool started = false;
};

// Sends one request at edge 64 and waits for its answer; std::nullopt means that none came within
// 20 seconds. The cache must have nothing else pending, or started would be true for a request
// answered from memory.
std::optional<Answer> ask(MediaThumbnailCache& cache, Kind kind, const QString& path,
                          QObject* context) {
    // Shared with the callback, so an answer that arrives after the wait has given up still writes
    // to living memory.
    auto result = std::make_shared<std::optional<MediaThumbnail>>();
    cache.request(kind, path, 64, context, [result](const MediaThumbnail& t) { *result = t; });
    // Has to be read before the wait, since the count drops back once the answer is delivered.
    const bool started = cache.pendingCount() > 0;
    if (!test::waitUntil([&] { return result->has_value(); }, 20000)) return std::nullopt;
    return Answer{**result, started};
}

TEST(MediaThumbnailCacheTest, DecodesASquareCentreCropAtTheAskedSize) {
    QTemporaryDir dir;
    const QString path = test::writeTestImage(dir.filePath("wide.png"), {800, 400}, Qt::red, QColor(Qt::blue));
    QString error;
    const QImage image = MediaThumbnailCache::decodePhoto(path, 128, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(128, 128));
    // The centre square (half the height) fills the middle half of the crop.
    EXPECT_EQ(QColor(image.pixel(64, 64)), QColor(Qt::blue));
    // The crop is the middle 400 x 400 of the picture. Its blue square covers 200 of those 400,
    // which is pixels 32 to 96 of 128, so (64, 64) is blue and (2, 2) lies in the red around it.
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::red));

    EXPECT_TRUE(MediaThumbnailCache::decodePhoto(dir.filePath("missing.png"), 64, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST(MediaThumbnailCacheTest, SharesOneDecodePerPathAndBucket) {
    QTemporaryDir dir;
    const QString path = test::writeTestImage(dir.filePath("p.png"), {300, 300}, Qt::green);
    MediaThumbnailCache cache;
    // Edges are rounded up to a bucket and a bucket's own size stays as it is. The requests for
    // 100 and 120 below therefore both fall into 128 and can share one decode.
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
    // Two requests are open but one decode is pending; both callbacks still have to be called.
    EXPECT_EQ(cache.pendingCount(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return answers == 2; }));
    EXPECT_EQ(size, QSize(128, 128));
    EXPECT_EQ(cache.pendingCount(), 0);
    auto hit = cache.find(MediaThumbnailCache::Kind::photo, path, 128);
    ASSERT_TRUE(hit.has_value());
    EXPECT_TRUE(hit->isValid());
    // An edge of 200 belongs to a larger bucket, and the 128 picture is not handed out in its
    // place.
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
    // Compression and colour conversion shift the values a little, so the centre only has to be
    // clearly red.
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_LT(centre.blue(), 60);

    std::optional<MediaThumbnail> missing;
    // A missing video must be answered too, with an error, so that whoever asked is not left
    // waiting.
    cache.request(MediaThumbnailCache::Kind::videoFrame, dir.filePath("none.mp4"), 64, &context,
                  [&](const MediaThumbnail& t) { missing = t; });
    ASSERT_TRUE(test::waitUntil([&] { return missing.has_value(); }));
    EXPECT_FALSE(missing->isValid());
    EXPECT_FALSE(missing->error.isEmpty());
}

// A photo that could not be decoded is tried again once the file is there or
// has been replaced, instead of staying broken for the whole session.
TEST(MediaThumbnailCacheTest, FailedPhotoIsDecodedAgainWhenTheFileChanges) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> makeBad;
    };
    const std::vector<Case> cases{
        {"missing", [](const QString&) {}},
        {"garbage", [](const QString& path) { writeBytes(path, "this is not a picture"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.png");
        // The file is made bad before the first request, so the failure is what the cache has to
        // get over.
        c.makeBad(path);
        MediaThumbnailCache cache;
        QObject context;
        const auto bad = ask(cache, Kind::photo, path, &context);
        ASSERT_TRUE(bad.has_value());
        EXPECT_FALSE(bad->thumbnail.isValid());

        replaceWith(path, test::writeTestImage(dir.filePath("good.png"), {100, 100}, Qt::green));
        const auto good = ask(cache, Kind::photo, path, &context);
        ASSERT_TRUE(good.has_value());
        // The failed answer must not be served again: the changed file has to set off a new
        // decode.
        EXPECT_TRUE(good->started);
        ASSERT_TRUE(good->thumbnail.isValid()) << good->thumbnail.error.toStdString();
        EXPECT_EQ(good->thumbnail.picture.toImage().pixelColor(32, 32), QColor(Qt::green));
        // The good picture has also taken the place of the failure in memory, where find() would
        // otherwise still meet it.
        auto hit = cache.find(Kind::photo, path, 64);
        ASSERT_TRUE(hit.has_value());
        EXPECT_TRUE(hit->isValid());
    }
}

// A failed first-frame grab is answered from memory for a while (a list that
// repaints does not open a player each time), then tried again; a file that is
// replaced is tried at once.
TEST(MediaThumbnailCacheTest, FailedVideoFrameIsGrabbedAgainAfterTheRetryDelay) {
    QTemporaryDir dir;
    const auto clip = test::makeTestVideo(dir.filePath("red.mp4"), QStringLiteral("red"));
    if (!clip) GTEST_SKIP() << "gst-launch-1.0 cannot make an H.264 clip here";
    const QString path = dir.filePath("clip.mp4");
    // Filler bytes that are no video, so the file exists but its first frame cannot be had.
    writeBytes(path, QByteArray(4096, 'x'));
    MediaThumbnailCache cache;
    // An hour cannot run out during the test, so the second request has to be answered from
    // memory.
    cache.setRetryDelay(Kind::videoFrame, std::chrono::hours(1));
    QObject context;

    const auto first = ask(cache, Kind::videoFrame, path, &context);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->started);
    EXPECT_FALSE(first->thumbnail.isValid());

    const auto remembered = ask(cache, Kind::videoFrame, path, &context);
    ASSERT_TRUE(remembered.has_value());
    EXPECT_FALSE(remembered->started);
    EXPECT_FALSE(remembered->thumbnail.isValid());
    // The remembered answer carries the error of the first attempt, not a new one.
    EXPECT_EQ(remembered->thumbnail.error, first->thumbnail.error);

    // The delay has passed: the same unchanged file is grabbed again.
    cache.setRetryDelay(Kind::videoFrame, std::chrono::milliseconds(0));
    const auto retried = ask(cache, Kind::videoFrame, path, &context);
    ASSERT_TRUE(retried.has_value());
    EXPECT_TRUE(retried->started);
    EXPECT_FALSE(retried->thumbnail.isValid());

    // With the long delay back, the passing of time cannot explain the next grab; the replaced
    // file alone must cause it.
    cache.setRetryDelay(Kind::videoFrame, std::chrono::hours(1));
    replaceWith(path, *clip);
    const auto good = ask(cache, Kind::videoFrame, path, &context);
    ASSERT_TRUE(good.has_value());
    EXPECT_TRUE(good->started);
    if (!good->thumbnail.isValid())
        GTEST_SKIP() << "GStreamer cannot decode here: " << good->thumbnail.error.toStdString();
    EXPECT_GT(good->thumbnail.picture.toImage().pixelColor(32, 32).red(), 200);
}

}  // namespace
}  // namespace velmora
