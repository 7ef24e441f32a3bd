#pragma once

#include "core/domain/diary_media.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class VisualMediaTile;

// The grid of photo and video thumbnails of the editor and the read-only view.
// The column count depends on the width alone (never on the media); the grid
// is aligned left and reports its height for a width, so it sits in layouts
// and lists.
class ImageMediaGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int minColumns = 2;
    static constexpr qreal spacing = 12;

    ImageMediaGrid(int maxColumns, qreal tileWidth, qreal aspectRatio, QWidget* parent = nullptr);

    void setItems(QList<DiaryMedia> items);
    const QList<DiaryMedia>& items() const { return m_items; }
    void setTapAction(std::function<void(const DiaryMedia&)> action);
    // An empty action: tiles have no delete button.
    void setDeleteAction(std::function<void(const DiaryMedia&)> action);

    // Without an available width (unbounded), the width of maxColumns tiles.
    static int resolveCrossAxisCount(std::optional<qreal> availableWidth, int maxColumns,
                                     qreal tileWidth);
    static qreal resolveGridWidth(std::optional<qreal> availableWidth, int maxColumns,
                                  qreal tileWidth);
    // The grid's height in a space of that width (0 without items).
    qreal gridHeight(std::optional<qreal> availableWidth) const;

    VisualMediaTile* tileAt(int index) const;
    int columnCount() const {
        return resolveCrossAxisCount(qreal(width()), m_maxColumns, m_tileWidth);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTiles();
    void wireTile(VisualMediaTile* tile, int index);

    int m_maxColumns;
    qreal m_tileWidth;
    qreal m_aspectRatio;
    QList<DiaryMedia> m_items;
    std::vector<VisualMediaTile*> m_tiles;
    std::function<void(const DiaryMedia&)> m_tap;
    std::function<void(const DiaryMedia&)> m_delete;
    bool m_hiddenWhileEmpty = false;
};

}  // namespace velmora
