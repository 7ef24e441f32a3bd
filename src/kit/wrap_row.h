#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace velmora {

// Children laid out left to right, wrapping onto new rows. Its height follows
// the width it is given. With a tile width range, items share each row evenly
// within that range instead of keeping their own widths.
class WrapRow : public QWidget {
    Q_OBJECT
public:
    explicit WrapRow(QWidget* parent = nullptr, int spacing = 8);
    void add(QWidget* item);
    void clear();
    void setTileWidth(int minimum, int maximum);
    // Places the items again after some were shown, hidden or resized.
    void refit();
    QList<QWidget*> items() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int place(int width, bool apply) const;
    int placeTiles(int width, bool apply) const;
    QList<QPointer<QWidget>> m_items;
    int m_spacing;
    int m_minTile = 0;
    int m_maxTile = 0;
};

}  // namespace velmora
