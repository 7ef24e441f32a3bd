/*
 * Lays out a list of media items as thumbnail tiles in a left-aligned grid whose column count
 * follows from the width. The two static resolvers hold the sizing arithmetic, and both the height
 * reported to the parent layout and the placing of tiles go through them, so the two agree. New
 * items reuse the tiles already there, then the grid is measured and laid out again. Tiles know
 * their cell index, not their item, so taps and deletes read the item list as it stands at that
 * moment.
 */
#include "ui/media/image_media_grid.h"

#include "ui/media/visual_media_tile.h"

#include <cmath>

namespace velmora {

// A maxColumns below minColumns is raised to it, and an aspect ratio of zero or less becomes 1.0,
// because cell heights are found by dividing by it.
ImageMediaGrid::ImageMediaGrid(int maxColumns, qreal tileWidth, qreal aspectRatio, QWidget* parent)
    : QWidget(parent),
      m_maxColumns(qMax(minColumns, maxColumns)),
      m_tileWidth(tileWidth),
      m_aspectRatio(aspectRatio > 0 ? aspectRatio : 1.0) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts call heightForWidth() only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// n tiles need n * tileWidth + (n - 1) * spacing, so adding one spacing to both sides gives a
// plain division. With 160 px tiles and room for four columns, 504 px gives 516 / 172 = 3 columns,
// while 500 px gives 2.
int ImageMediaGrid::resolveCrossAxisCount(std::optional<qreal> availableWidth, int maxColumns,
                                          qreal tileWidth) {
    const int largest = qMax(minColumns, maxColumns);
    const qreal w =
        availableWidth ? *availableWidth : largest * tileWidth + (largest - 1) * spacing;
    const int fitting = int(std::floor((w + spacing) / (tileWidth + spacing)));
    return qBound(minColumns, fitting, largest);
}

// Caps the width at what the columns need at full tile size, which leaves spare room on the right.
// With 160 px tiles in 200 px, the minimum of two columns still applies, the width stays 200 and
// each cell shrinks to 94.
qreal ImageMediaGrid::resolveGridWidth(std::optional<qreal> availableWidth, int maxColumns,
                                       qreal tileWidth) {
    const int largest = qMax(minColumns, maxColumns);
    const qreal w =
        availableWidth ? *availableWidth : largest * tileWidth + (largest - 1) * spacing;
    const int columns = resolveCrossAxisCount(availableWidth, maxColumns, tileWidth);
    return qBound(0.0, w, columns * tileWidth + (columns - 1) * spacing);
}

qreal ImageMediaGrid::gridHeight(std::optional<qreal> availableWidth) const {
    if (m_items.isEmpty()) return 0;
    const int columns = resolveCrossAxisCount(availableWidth, m_maxColumns, m_tileWidth);
    const qreal gridWidth = resolveGridWidth(availableWidth, m_maxColumns, m_tileWidth);
    const qreal cellWidth = qMax(0.0, (gridWidth - (columns - 1) * spacing) / columns);
    const qreal cellHeight = cellWidth / m_aspectRatio;
    // Rounds up so that a partly filled row counts: 5 items in 3 columns give (5 + 2) / 3 = 2
    // rows.
    const int rows = (int(m_items.size()) + columns - 1) / columns;
    return rows * cellHeight + (rows - 1) * spacing;
}

// Rounded up, since a truncated fraction would cut into the last row.
int ImageMediaGrid::heightForWidth(int width) const {
    return int(std::ceil(gridHeight(qreal(width))));
}

QSize ImageMediaGrid::sizeHint() const {
    if (m_items.isEmpty()) return {0, 0};
    return {int(std::ceil(resolveGridWidth(std::nullopt, m_maxColumns, m_tileWidth))),
            int(std::ceil(gridHeight(std::nullopt)))};
}

QSize ImageMediaGrid::minimumSizeHint() const {
    return {0, 0};
}

void ImageMediaGrid::setItems(QList<DiaryMedia> items) {
    m_items = std::move(items);
    // Tiles are kept and handed the new items; only the surplus goes.
    while (m_tiles.size() > size_t(m_items.size())) {
        delete m_tiles.back();
        m_tiles.pop_back();
    }
    for (int i = 0; i < m_items.size(); ++i) {
        const DiaryMedia& media = m_items[i];
        VisualMediaTile* tile;
        if (size_t(i) < m_tiles.size()) {
            tile = m_tiles[size_t(i)];
            tile->setMedia(media);
        } else {
            // A child added to a parent that is already visible stays hidden until it is shown,
            // hence the show() below.
            tile = new VisualMediaTile(media, VideoTimestampStyle::dateTime,
                                       MediaTileDensity::regular, true, this);
            m_tiles.push_back(tile);
            tile->show();
        }
        tile->setObjectName(toName(media.type) + QStringLiteral("-media-tile-") + media.id);
        wireTile(tile, i);
    }
    // Without items the grid takes no space, not even the layout's spacing.
    if (m_items.isEmpty()) {
        if (!isHidden()) {
            hide();
            // Remembers that the grid hid itself, so new items do not reveal a grid that other
            // code had hidden. The parent check below keeps show() from opening a parentless grid
            // as a window of its own.
            m_hiddenWhileEmpty = true;
        }
    } else if (m_hiddenWhileEmpty && parentWidget()) {
        m_hiddenWhileEmpty = false;
        show();
    }
    updateGeometry();
    // The new item count may leave the widget's size unchanged, and then no resize event would
    // place the tiles.
    layoutTiles();
}

void ImageMediaGrid::wireTile(VisualMediaTile* tile, int index) {
    // The item is looked up at tap time: a tap after setItems() gets the
    // current item of that cell.
    tile->setTapAction([this, index] {
        if (m_tap && index < m_items.size()) m_tap(m_items[index]);
    });
    if (m_delete) {
        tile->setDeleteAction([this, index] {
            if (m_delete && index < m_items.size()) {
                // Copied because the action may call setItems(), which would replace the list this
                // element lives in.
                const DiaryMedia media = m_items[index];
                m_delete(media);
            }
        });
    } else {
        tile->setDeleteAction({});
    }
}

void ImageMediaGrid::setTapAction(std::function<void(const DiaryMedia&)> action) {
    m_tap = std::move(action);
}

void ImageMediaGrid::setDeleteAction(std::function<void(const DiaryMedia&)> action) {
    m_delete = std::move(action);
    // Whether an action is set decides if tiles get a delete button, so existing tiles are wired
    // again. setTapAction() needs no such pass, as the tile's callback reads m_tap on each tap.
    for (size_t i = 0; i < m_tiles.size(); ++i) wireTile(m_tiles[i], int(i));
}

VisualMediaTile* ImageMediaGrid::tileAt(int index) const {
    return index >= 0 && size_t(index) < m_tiles.size() ? m_tiles[size_t(index)] : nullptr;
}

void ImageMediaGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTiles();
}

void ImageMediaGrid::layoutTiles() {
    if (m_tiles.empty()) return;
    const qreal available = width();
    const int columns = resolveCrossAxisCount(available, m_maxColumns, m_tileWidth);
    const qreal gridWidth = resolveGridWidth(available, m_maxColumns, m_tileWidth);
    const qreal cellWidth = qMax(0.0, (gridWidth - (columns - 1) * spacing) / columns);
    const qreal cellHeight = cellWidth / m_aspectRatio;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        const int row = int(i) / columns;
        const int column = int(i) % columns;
        const qreal x = column * (cellWidth + spacing);
        const qreal y = row * (cellHeight + spacing);
        // Edges are rounded, not widths, so neighbours never overlap or gap.
        const QRect cell(QPoint(qRound(x), qRound(y)),
                         QPoint(qRound(x + cellWidth) - 1, qRound(y + cellHeight) - 1));
        // The cell's second corner is inclusive, hence the minus one. Cells 94.5 px wide cover
        // pixels 0 to 94, and the next starts at 107, which keeps the 12 px gap.
        m_tiles[i]->setGeometry(cell);
    }
}

}  // namespace velmora
