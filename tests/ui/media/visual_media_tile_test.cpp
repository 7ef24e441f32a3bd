/*
 * Checks the media tile through its public calls: a hit test for the delete corner, real mouse
 * clicks, the text of the video stamp, and pictures that load in the background. Because loading
 * is asynchronous, the picture tests size the tile and then poll with waitUntil until hasPicture
 * or pictureError reports an outcome. Some tests bind the same tile again with setMedia, after
 * which nothing of the former item may remain.
 */
#include "ui/media/visual_media_tile.h"

#include "media_test_files.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Items built here share the id "m1", so a tile that is bound again has only the type, path or
// time to tell two of them apart.
DiaryMedia media(MediaType type, const QString& path) {
    DiaryMedia m;
    m.id = QStringLiteral("m1");
    m.type = type;
    m.path = path;
    return m;
}

TEST(VisualMediaTileTest, DeleteZoneIsTheTopRightCornerOnly) {
    struct Case {
        QPointF pos;
        QSizeF size;
        MediaTileDensity density;
        bool deletes;
    };
    // The compact rows put the left limit 44 pixels from the right edge: 128 - 84 = 44 deletes,
    // while 128 - 83 = 45 does not, even at a height of 10. Downwards 44 is still inside and 50 is
    // out. In the regular tile 190 - 138 = 52 and a height of 52 delete, and 53 does not.
    const Case cases[] = {
        {{88, 40}, {128, 128}, MediaTileDensity::compact, true},
        {{88, 50}, {128, 128}, MediaTileDensity::compact, false},
        {{84, 44}, {128, 128}, MediaTileDensity::compact, true},
        {{83, 10}, {128, 128}, MediaTileDensity::compact, false},
        {{138, 52}, {190, 190}, MediaTileDensity::regular, true},
        {{138, 53}, {190, 190}, MediaTileDensity::regular, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x() << "," << c.pos.y());
        EXPECT_EQ(VisualMediaTile::isDeleteTapZone(c.pos, c.size, c.density), c.deletes);
    }
}

TEST(VisualMediaTileTest, CompactTapNearTheCornerDeletesAndLowerDownOpens) {
    VisualMediaTile tile(media(MediaType::image, QStringLiteral("/nonexistent.png")), VideoTimestampStyle::dateTime,
                         MediaTileDensity::compact, false);
    int taps = 0, deletes = 0;
    tile.setTapAction([&] { ++taps; });
    tile.setDeleteAction([&] { ++deletes; });
    tile.resize(128, 128);
    tile.show();
    // Both clicks use x = 88, so the height alone decides. The other counter is checked too,
    // because a click that ran both actions would open an item while deleting it.
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(128 - 40, 40));
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(128 - 40, 50));
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(taps, 1);
}

TEST(VisualMediaTileTest, WithoutActionsTapsPassThroughAndNoPointingHand) {
    VisualMediaTile tile(media(MediaType::image, QStringLiteral("/x.png")), VideoTimestampStyle::day,
                         MediaTileDensity::compact, false);
    // With no action the tile lets the mouse through to whatever lies beneath. A delete action
    // alone ends that, but the hand cursor appears only once a tap action is set.
    EXPECT_TRUE(tile.testAttribute(Qt::WA_TransparentForMouseEvents));
    tile.setDeleteAction([] {});
    EXPECT_FALSE(tile.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_NE(tile.cursor().shape(), Qt::PointingHandCursor);
    tile.setTapAction([] {});
    EXPECT_EQ(tile.cursor().shape(), Qt::PointingHandCursor);
}

TEST(VisualMediaTileTest, VideoTimestampFollowsTheStyle) {
    // The default locale is shared by the whole process, so the test sets it instead of relying on
    // the machine's.
    QLocale::setDefault(QLocale(QLocale::English));
    DiaryMedia video = media(MediaType::video, QStringLiteral("/missing.mp4"));
    video.capturedAt = QDateTime(QDate(2026, 3, 5), QTime(14, 7));
    VisualMediaTile day(video, VideoTimestampStyle::day, MediaTileDensity::compact, false);
    VisualMediaTile dateTime(video, VideoTimestampStyle::dateTime, MediaTileDensity::regular, true);
    EXPECT_EQ(day.timestampText(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(dateTime.timestampText(), QStringLiteral("2026-03-05 14:07"));
    // An item without a time has an empty stamp; the date of the former binding must not linger.
    video.capturedAt.reset();
    day.setMedia(video);
    EXPECT_EQ(day.timestampText(), QString());
}

TEST(VisualMediaTileTest, PhotoShowsItsThumbnailAndABrokenFileItsPlaceholder) {
    QTemporaryDir dir;
    const QString photo = test::writeTestImage(dir.filePath("p.png"), {600, 300}, Qt::blue);
    VisualMediaTile tile(media(MediaType::image, photo), VideoTimestampStyle::dateTime, MediaTileDensity::compact,
                         false);
    tile.resize(128, 128);
    // Stops the test on failure, since the colours below mean nothing without a loaded picture.
    ASSERT_TRUE(test::waitUntil([&] { return tile.hasPicture(); }));
    const QImage shot = tile.grab().toImage();
    // The photo is one flat blue, so this pixel is blue however the picture is scaled or cropped
    // to fit the square tile.
    const QColor centre = shot.pixelColor(64, 64);
    EXPECT_GT(centre.blue(), 150);
    EXPECT_LT(centre.red(), 40);

    QFile broken(dir.filePath("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // The list recycles the tile for another item.
    tile.setMedia(media(MediaType::image, broken.fileName()));
    // Read straight after setMedia with no event loop turn in between, so the old photo has to go
    // at once and not when the new load ends.
    EXPECT_FALSE(tile.hasPicture());
    ASSERT_TRUE(test::waitUntil([&] { return !tile.pictureError().isEmpty(); }));
    EXPECT_FALSE(tile.hasPicture());
}

// A tile bound again to a photo it could not show asks once more, so a file
// that has since appeared is shown.
TEST(VisualMediaTileTest, BrokenPhotoBoundAgainShowsTheFileThatAppeared) {
    QTemporaryDir dir;
    const QString path = dir.filePath("later.png");
    VisualMediaTile tile(media(MediaType::image, path), VideoTimestampStyle::dateTime,
                         MediaTileDensity::compact, false);
    tile.resize(128, 128);
    ASSERT_TRUE(test::waitUntil([&] { return !tile.pictureError().isEmpty(); }));
    test::writeTestImage(path, {100, 100}, Qt::blue);
    // Id, type and path equal those already bound. A shortcut that skipped unchanged items would
    // leave the error standing.
    tile.setMedia(media(MediaType::image, path));
    ASSERT_TRUE(test::waitUntil([&] { return tile.hasPicture(); }));
    EXPECT_TRUE(tile.pictureError().isEmpty());
}

TEST(VisualMediaTileTest, MissingVideoFileAsksForNothing) {
    VisualMediaTile tile(media(MediaType::video, QStringLiteral("/gone/v.mp4")), VideoTimestampStyle::day,
                         MediaTileDensity::compact, false);
    tile.resize(128, 128);
    // The cache is shared, so a load still pending from elsewhere in the process would count here
    // as well.
    EXPECT_EQ(MediaThumbnailCache::shared().pendingCount(), 0);
    EXPECT_FALSE(tile.hasPicture());
    // A missing video is not reported as an error, unlike a missing photo.
    EXPECT_TRUE(tile.pictureError().isEmpty());
}

}  // namespace
}  // namespace velmora
