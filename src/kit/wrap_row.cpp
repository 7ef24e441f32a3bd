/*
 * Flows child widgets into rows, either at their hinted widths or as equal tiles. One routine,
 * place(), both measures and moves: heightForWidth() runs it without applying, while adding,
 * refitting, resizing and layout requests run it with the real width. Since both uses share the
 * arithmetic, the height reported for a width matches the rows made at that width. Items are held
 * by guarded pointers, so one deleted elsewhere is skipped.
 */
#include "kit/wrap_row.h"

#include <QEvent>

#include <algorithm>

namespace velmora {

WrapRow::WrapRow(QWidget* parent, int spacing) : QWidget(parent), m_spacing(spacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::add(QWidget* item) {
    item->setParent(this);
    // Changing the parent hides a widget, and place() skips hidden items, so this must come before
    // placing.
    item->show();
    m_items << item;
    place(width(), true);
    updateGeometry();
}

void WrapRow::clear() {
    for (const auto& item : m_items) {
        if (!item) continue;
        // deleteLater() leaves the item alive until the event loop gets to it; hiding takes it off
        // the screen at once.
        item->hide();
        item->deleteLater();
    }
    m_items.clear();
    updateGeometry();
}

void WrapRow::setTileWidth(int minimum, int maximum) {
    // A minimum above 0 switches place() to tiles; 0 keeps the items' own widths. Items move at
    // the next placing, not here.
    m_minTile = minimum;
    m_maxTile = maximum;
    updateGeometry();
}

void WrapRow::refit() {
    place(width(), true);
    updateGeometry();
}

QList<QWidget*> WrapRow::items() const {
    QList<QWidget*> list;
    for (const auto& item : m_items) {
        if (item) list << item;
    }
    return list;
}

int WrapRow::heightForWidth(int width) const { return place(width, false); }

QSize WrapRow::sizeHint() const { return {320, heightForWidth(320)}; }

// The height follows the width it is given (heightForWidth); asking for the
// height of the narrowest width would stack every item.
QSize WrapRow::minimumSizeHint() const { return {0, 0}; }

void WrapRow::resizeEvent(QResizeEvent*) { place(width(), true); }

// A child whose size hint changed (a new language, a new label) asks its parent
// to lay it out again; without a layout of our own, that is this row.
bool WrapRow::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        place(width(), true);
        updateGeometry();
    }
    return QWidget::event(event);
}

int WrapRow::place(int width, bool apply) const {
    if (m_minTile > 0) return placeTiles(width, apply);
    int x = 0, y = 0, row = 0;
    for (const auto& item : m_items) {
        if (!item || item->isHidden()) continue;
        const QSize s = item->sizeHint();
        // An item wider than the row stays on it if it comes first, so no empty row is made. With
        // width 100 and spacing 8, items of 60 and 40 take two rows, as 68 + 40 exceeds 100.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += row + m_spacing;
            row = 0;
        }
        if (apply) item->setGeometry(x, y, std::min(s.width(), std::max(width, 1)), s.height());
        x += s.width() + m_spacing;
        row = std::max(row, s.height());
    }
    return y + row;
}

int WrapRow::placeTiles(int width, bool apply) const {
    // Adding one spacing to the width makes up for the last tile having none after it. For width
    // 500, spacing 8 and minimum 150, 508 / 158 gives 3 columns, and each tile gets (500 - 16) / 3
    // = 161 unless the maximum is lower.
    const int columns = std::max(1, (width + m_spacing) / (m_minTile + m_spacing));
    const int tile = std::min(m_maxTile, std::max(1, (width - m_spacing * (columns - 1)) / columns));
    int y = 0, rowHeight = 0, index = 0;
    for (const auto& item : m_items) {
        if (!item || item->isHidden()) continue;
        // The index counts shown items only, so a hidden one leaves no gap in the grid.
        const int column = index % columns;
        if (column == 0 && index > 0) {
            y += rowHeight + m_spacing;
            rowHeight = 0;
        }
        const int h = item->hasHeightForWidth() ? item->heightForWidth(tile) : item->sizeHint().height();
        if (apply) item->setGeometry(column * (tile + m_spacing), y, tile, h);
        rowHeight = std::max(rowHeight, h);
        ++index;
    }
    return y + rowHeight;
}

}  // namespace velmora
