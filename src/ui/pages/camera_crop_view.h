#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace velmora {

// The photo under a crop frame of free aspect ratio, the rest of the photo
// darkened by a 55 % black mask. The frame moves when dragged inside and
// resizes from its edges and corners; the arrow keys move it, Shift with the
// arrow keys resizes it (right and down grow, left and up shrink), and Enter
// asks for the crop to be applied.
class CameraCropView : public QWidget {
    Q_OBJECT
public:
    // The smallest frame, in photo pixels.
    static constexpr int minimumSide = 16;

    explicit CameraCropView(QWidget* parent = nullptr);

    // Decodes the photo and sets the frame around all of it. Undecodable bytes
    // leave no photo.
    void setImageBytes(const QByteArray& bytes);
    const QImage& image() const { return m_image; }
    // The frame in photo pixels.
    QRect cropRect() const { return m_crop; }
    void setCropRect(const QRect& rect);

    // The framed part of the photo as JPEG (quality 92), encoded off the UI
    // thread. Throws when there is no photo to crop.
    QCoro::Task<QByteArray> crop() const;

    // Where the photo is drawn inside the widget.
    QRectF imageRect() const;

Q_SIGNALS:
    void applyRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Which parts of the frame a drag moves: a combination of edges, or all.
    enum Edge { none = 0, left = 1, top = 2, right = 4, bottom = 8, all = 16 };
    int hitTest(const QPointF& point) const;
    QRectF frameOnScreen() const;
    qreal scale() const;
    void updateCursor(const QPointF& point);

    QImage m_image;
    QRect m_crop;
    int m_drag = none;
    QPointF m_dragStart;
    QRect m_cropAtDragStart;
};

}  // namespace velmora
