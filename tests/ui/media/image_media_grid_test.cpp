/*
 * Checks how the media grid turns the space it is given into columns, tile positions and a height,
 * and how clicks on its tiles reach the actions with the right item. The static functions for
 * columns and width are tested on plain numbers first; real grids then have to agree with them
 * once resized. Items can be replaced at any time, and the tiles, their names and the grid's own
 * visibility follow the new list.
 */
#include "ui/media/image_media_grid.h"
#include "ui/media/visual_media_tile.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ImageMediaGridTest, ColumnsAndWidthFollowTheSpace) {
    struct Case {
        std::optional<qreal> available;
        int maxColumns;
        qreal tileWidth;
        int columns;
        qreal width;
    };
    const Case cases[] = {
        {600, 4, 170, 3, 534},           // editor grid
        {300, 4, 170, 2, 300},           // never fewer than two columns
        {std::nullopt, 4, 170, 4, 716},  // unbounded: the largest count
        {1000, 3, 190, 3, 594},          // read-only grid, clamped to three
        {100, 3, 190, 2, 100},           // narrower than two tiles
    };
    // The gap between tiles is 12 px. Three columns of 170 take 3 * 170 + 2 * 12 = 534, while a
    // fourth would need 716 and does not fit in 600. Where two columns do not fit at full size
    // (352 px against 300), the width falls back to the space available.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available ? std::to_string(*c.available) : std::string("unbounded"));
        EXPECT_EQ(ImageMediaGrid::resolveCrossAxisCount(c.available, c.maxColumns, c.tileWidth), c.columns);
        EXPECT_DOUBLE_EQ(ImageMediaGrid::resolveGridWidth(c.available, c.maxColumns, c.tileWidth), c.width);
    }
}

// Nothing exists at the path, so the tests that use this item rest on layout, names and clicks,
// not on a decoded picture.
DiaryMedia media(const QString& id, MediaType type) {
    DiaryMedia m;
    m.id = id;
    m.type = type;
    m.path = QStringLiteral("/nonexistent/") + id;
    return m;
}

TEST(ImageMediaGridTest, LaysOutTilesLeftAlignedWithKeysAndHeightForWidth) {
    ImageMediaGrid grid(4, 170, 1.0);
    grid.setItems({media("a", MediaType::image), media("b", MediaType::video), media("c", MediaType::image),
                   media("d", MediaType::image)});
    ASSERT_TRUE(grid.hasHeightForWidth());
    // 3 columns of 170 in 600 px: two rows.
    EXPECT_EQ(grid.heightForWidth(600), 170 * 2 + 12);
    grid.resize(600, grid.heightForWidth(600));
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.tileAt(0)->geometry(), QRect(0, 0, 170, 170));
    // The third tile starts after two tiles and two gaps: 2 * (170 + 12) = 364. The fourth wraps
    // to the second row at 170 + 12 = 182.
    EXPECT_EQ(grid.tileAt(2)->geometry(), QRect(364, 0, 170, 170));
    EXPECT_EQ(grid.tileAt(3)->geometry(), QRect(0, 182, 170, 170));
    EXPECT_EQ(grid.tileAt(1)->objectName(), QStringLiteral("video-media-tile-b"));
    EXPECT_EQ(grid.tileAt(1)->density(), MediaTileDensity::regular);
    EXPECT_EQ(grid.tileAt(1)->timestampStyle(), VideoTimestampStyle::dateTime);

    // Aspect ratio: cells are width / ratio high.
    ImageMediaGrid readOnly(3, 190, 1.08);
    readOnly.setItems({media("x", MediaType::image)});
    // A single item keeps the tile width of 190 instead of stretching over the row; 190 / 1.08 is
    // about 175.9 and is rounded up to 176.
    EXPECT_EQ(readOnly.heightForWidth(1000), qCeil(190 / 1.08));
}

TEST(ImageMediaGridTest, WithoutItemsTakesNoSpace) {
    QWidget parent;
    // The grid needs a parent here: a widget without one starts out hidden, which would make the
    // isHidden() checks meaningless.
    auto* grid = new ImageMediaGrid(4, 170, 1.0, &parent);
    grid->setItems({});
    EXPECT_EQ(grid->heightForWidth(600), 0);
    EXPECT_EQ(grid->sizeHint(), QSize(0, 0));
    EXPECT_TRUE(grid->isHidden());
    grid->setItems({media("a", MediaType::image)});
    EXPECT_FALSE(grid->isHidden());
    EXPECT_GT(grid->heightForWidth(600), 0);
}

TEST(ImageMediaGridTest, TapsAndDeletesReachTheActionsWithTheItem) {
    ImageMediaGrid grid(4, 170, 1.0);
    QStringList tapped, deleted;
    grid.setTapAction([&](const DiaryMedia& m) { tapped << m.id; });
    grid.setItems({media("a", MediaType::image), media("b", MediaType::video)});
    grid.resize(600, 170);
    grid.show();
    EXPECT_FALSE(grid.tileAt(1)->hasDeleteAction());
    // Without a delete action the corner opens too.
    QTest::mouseClick(grid.tileAt(1), Qt::LeftButton, {}, QPoint(160, 10));
    EXPECT_EQ(tapped, QStringList{"b"});

    grid.setDeleteAction([&](const DiaryMedia& m) { deleted << m.id; });
    EXPECT_TRUE(grid.tileAt(1)->hasDeleteAction());
    // The same corner click as before, 10 px from the tile's top right edges, now deletes and must
    // not open the item as well; the click in the middle of the other tile still opens.
    QTest::mouseClick(grid.tileAt(1), Qt::LeftButton, {}, QPoint(160, 10));
    QTest::mouseClick(grid.tileAt(0), Qt::LeftButton, {}, QPoint(85, 85));
    EXPECT_EQ(deleted, QStringList{"b"});
    EXPECT_EQ(tapped, (QStringList{"b", "a"}));

    // Recycled tiles act for the items they now show.
    grid.setItems({media("c", MediaType::image)});
    QTest::mouseClick(grid.tileAt(0), Qt::LeftButton, {}, QPoint(85, 85));
    EXPECT_EQ(tapped.last(), QStringLiteral("c"));
    EXPECT_EQ(grid.tileAt(0)->objectName(), QStringLiteral("image-media-tile-c"));
    EXPECT_EQ(grid.tileAt(1), nullptr);
}

}  // namespace
}  // namespace velmora
