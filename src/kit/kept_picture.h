#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <optional>
#include <utility>

namespace velmora {

// What a widget paints, kept as a picture while what it depends on (the key,
// the area and the device's pixel ratio) stays the same. A list scrolling
// paints its cards on every step; drawing one picture costs far less than
// drawing the clipped paths, gradients and shaped text it holds.
template <class Key>
class KeptPicture {
public:
    // Paints `area` of the widget from the picture, made anew by `paint`
    // (given a painter in the widget's coordinates) when the key or the area
    // changed.
    template <class Paint>
    void paint(QPainter& target, const QWidget* widget, const QRect& area, const Key& key,
               Paint&& paint) {
        if (area.isEmpty()) return;
        const qreal dpr = widget->devicePixelRatioF();
        if (m_picture.isNull() || m_area != area || m_dpr != dpr || !m_key || !(*m_key == key)) {
            m_picture = QPixmap(area.size() * dpr);
            m_picture.setDevicePixelRatio(dpr);
            m_picture.fill(Qt::transparent);
            {
                QPainter p(&m_picture);
                p.setFont(widget->font());
                p.setPen(widget->palette().color(widget->foregroundRole()));
                p.translate(-area.topLeft());
                std::forward<Paint>(paint)(p);
            }
            m_area = area;
            m_dpr = dpr;
            m_key = key;
        }
        target.drawPixmap(area.topLeft(), m_picture);
    }
    // Lets the picture go (the widget is hidden and may not be shown again soon).
    void clear() {
        m_picture = QPixmap();
        m_key.reset();
    }
    bool isKept() const { return !m_picture.isNull(); }

private:
    QPixmap m_picture;
    QRect m_area;
    qreal m_dpr = 0;
    std::optional<Key> m_key;
};

}  // namespace velmora
