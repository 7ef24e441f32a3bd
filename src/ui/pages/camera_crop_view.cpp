/*
 * Shows a photo with a crop frame over it, lets the mouse and the keyboard change that frame, and
 * encodes the framed part as JPEG on a pool thread. The frame is kept in photo pixels, so resizing
 * the widget does not alter it. Painting and hit testing convert it to widget coordinates through
 * scale() and imageRect(), and a drag divides pointer movement by the same scale to get back to
 * photo pixels. A press records the grabbed part and the starting frame, moves work from that
 * record, and the release clears it.
 */
#include "ui/pages/camera_crop_view.h"

#include "core/container/pool_job.h"

#include <QBuffer>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace velmora {

namespace {

// Wider than kGrip, so an edge lying on the photo's border can still be grabbed from outside the
// photo.
constexpr qreal kMargin = 18;
constexpr qreal kGrip = 12;  // how far from an edge a press still takes it
constexpr int kJpegQuality = 92;

// A free coroutine taking its arguments by value: image and frame live in the coroutine itself, so
// the encoding does not depend on the view staying alive or keeping the same photo.
QCoro::Task<QByteArray> encodeCrop(QImage image, QRect crop) {
    if (image.isNull() || crop.isEmpty()) {
        throw std::runtime_error("The photo cannot be read");
    }
    std::function<QByteArray()> job = [image, crop]() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(kJpegQuality);
        // JPEG has no alpha channel, so the cut-out is brought to an opaque format first.
        if (!writer.write(image.copy(crop).convertToFormat(QImage::Format_RGB32))) {
            throw std::runtime_error(QStringLiteral("The photo cannot be encoded: %1")
                                         .arg(writer.errorString())
                                         .toStdString());
        }
        return bytes;
    };
    auto future = runOnPool<QByteArray>(std::move(job));
    co_return co_await future;
}

}  // namespace

CameraCropView::CameraCropView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("camera-crop-view"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held and the cursor could not
    // change on hover.
    setMouseTracking(true);
    setMinimumSize(200, 160);
}

void CameraCropView::setImageBytes(const QByteArray& bytes) {
    m_image = QImage::fromData(bytes);
    // Undecodable bytes give a null image, whose rect is empty; crop() then throws and
    // setCropRect() ignores its input.
    m_crop = m_image.rect();
    update();
}

void CameraCropView::setCropRect(const QRect& rect) {
    // A frame reaching outside the photo is cut to it before the size check. A 20 px wide rect
    // starting at x = -10 keeps 10 px, which is under minimumSide, so the old frame stays.
    QRect next = rect.normalized().intersected(m_image.rect());
    if (next.width() < minimumSide || next.height() < minimumSide) return;
    m_crop = next;
    update();
}

QCoro::Task<QByteArray> CameraCropView::crop() const {
    return encodeCrop(m_image, m_crop);
}

qreal CameraCropView::scale() const {
    if (m_image.isNull()) return 1;
    const QRectF box = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // The smaller ratio makes the whole photo fit. In an 836 x 636 widget the box is 800 x 600; a
    // 4000 x 2000 photo gives 0.2 and 0.3, so it is drawn at 0.2 as 800 x 400. Small photos are
    // enlarged the same way.
    return qMin(box.width() / m_image.width(), box.height() / m_image.height());
}

QRectF CameraCropView::imageRect() const {
    if (m_image.isNull()) return {};
    const qreal s = scale();
    const QSizeF size(m_image.width() * s, m_image.height() * s);
    return QRectF(QPointF(width() - size.width(), height() - size.height()) / 2, size);
}

QRectF CameraCropView::frameOnScreen() const {
    const QRectF image = imageRect();
    const qreal s = scale();
    return QRectF(image.left() + m_crop.x() * s, image.top() + m_crop.y() * s, m_crop.width() * s,
                  m_crop.height() * s);
}

void CameraCropView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_image.isNull()) return;
    const QRectF image = imageRect();
    p.drawImage(image, m_image);
    const QRectF frame = frameOnScreen();
    QPainterPath mask;
    mask.addRect(image);
    mask.addRect(frame);
    // Odd-even filling leaves out the area covered by both rectangles, so the shade falls on the
    // photo but not inside the frame.
    mask.setFillRule(Qt::OddEvenFill);
    p.fillPath(mask, QColor(0, 0, 0, qRound(255 * 0.55)));

    // Thirds, then the frame and its corner grips.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    for (int i = 1; i < 3; ++i) {
        const qreal x = frame.left() + frame.width() * i / 3;
        const qreal y = frame.top() + frame.height() * i / 3;
        p.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        p.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap));
    // At most a third of the shorter side, so the arms of neighbouring corners never meet: a frame
    // 30 px high gets arms of 10.
    const qreal arm = qMin<qreal>(22, qMin(frame.width(), frame.height()) / 3);
    for (const QPointF& c :
         {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
        const qreal dx = c.x() == frame.left() ? arm : -arm;
        const qreal dy = c.y() == frame.top() ? arm : -arm;
        p.drawLine(c, c + QPointF(dx, 0));
        p.drawLine(c, c + QPointF(0, dy));
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 60), 1, Qt::DashLine));
        p.drawRect(frame.adjusted(-4, -4, 4, 4));
    }
}

int CameraCropView::hitTest(const QPointF& point) const {
    const QRectF frame = frameOnScreen();
    if (!frame.adjusted(-kGrip, -kGrip, kGrip, kGrip).contains(point)) return none;
    int edges = none;
    // Left is tested before right and top before bottom, so on a frame narrow enough for both to
    // be in reach, the left or top edge wins. One hit on each axis together means a corner.
    if (qAbs(point.x() - frame.left()) <= kGrip)
        edges |= left;
    else if (qAbs(point.x() - frame.right()) <= kGrip)
        edges |= right;
    if (qAbs(point.y() - frame.top()) <= kGrip)
        edges |= top;
    else if (qAbs(point.y() - frame.bottom()) <= kGrip)
        edges |= bottom;
    if (edges != none) return edges;
    return frame.contains(point) ? all : none;
}

void CameraCropView::updateCursor(const QPointF& point) {
    // During a drag the grabbed part decides the shape, even when the pointer has run ahead of a
    // clamped frame.
    const int edges = m_drag != none ? m_drag : hitTest(point);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edges == all)
        shape = Qt::SizeAllCursor;
    else if (edges == (left | top) || edges == (right | bottom))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (right | top) || edges == (left | bottom))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (left | right))
        shape = Qt::SizeHorCursor;
    else if (edges & (top | bottom))
        shape = Qt::SizeVerCursor;
    setCursor(shape);
}

void CameraCropView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || m_image.isNull()) return;
    m_drag = hitTest(event->position());
    m_dragStart = event->position();
    m_cropAtDragStart = m_crop;
}

void CameraCropView::mouseMoveEvent(QMouseEvent* event) {
    updateCursor(event->position());
    if (m_drag == none) return;
    const qreal s = scale();
    // Measured from the press, not from the previous move, so rounding does not add up and the
    // frame follows again when the pointer returns from beyond the border. At scale 0.2, 10 widget
    // pixels are 50 photo pixels.
    const QPoint delta = ((event->position() - m_dragStart) / s).toPoint();
    const QRect bounds = m_image.rect();
    QRect next = m_cropAtDragStart;
    if (m_drag == all) {
        next.translate(delta);
        next.moveLeft(qBound(0, next.left(), bounds.width() - next.width()));
        next.moveTop(qBound(0, next.top(), bounds.height() - next.height()));
    } else {
        // QRect::right() is left + width - 1, hence the ones in these limits: with right at 99,
        // left stops at 84, which leaves exactly 16 pixels.
        if (m_drag & left)
            next.setLeft(qBound(0, next.left() + delta.x(), next.right() - minimumSide + 1));
        if (m_drag & right)
            next.setRight(
                qBound(next.left() + minimumSide - 1, next.right() + delta.x(), bounds.right()));
        if (m_drag & top)
            next.setTop(qBound(0, next.top() + delta.y(), next.bottom() - minimumSide + 1));
        if (m_drag & bottom)
            next.setBottom(
                qBound(next.top() + minimumSide - 1, next.bottom() + delta.y(), bounds.bottom()));
    }
    m_crop = next;
    update();
}

void CameraCropView::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared first, so that updateCursor() goes by what lies under the pointer now.
    m_drag = none;
    updateCursor(event->position());
}

void CameraCropView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT applyRequested();
        return;
    }
    int dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            dx = -1;
            break;
        case Qt::Key_Right:
            dx = 1;
            break;
        case Qt::Key_Up:
            dy = -1;
            break;
        case Qt::Key_Down:
            dy = 1;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    if (m_image.isNull()) return;
    // A step of 2 % of the photo's longer side, at least one pixel.
    const int step = qMax(1, qMax(m_image.width(), m_image.height()) / 50);
    const QRect bounds = m_image.rect();
    QRect next = m_crop;
    if (event->modifiers() & Qt::ShiftModifier) {
        // The top left corner stays put while resizing. In a photo 4000 wide the step is 80; a
        // frame at x = 3000 and 960 wide would grow to 1040 but stops at 1000, the photo's edge.
        next.setWidth(qBound(minimumSide, next.width() + dx * step, bounds.width() - next.left()));
        next.setHeight(
            qBound(minimumSide, next.height() + dy * step, bounds.height() - next.top()));
    } else {
        next.translate(dx * step, dy * step);
        next.moveLeft(qBound(0, next.left(), bounds.width() - next.width()));
        next.moveTop(qBound(0, next.top(), bounds.height() - next.height()));
    }
    m_crop = next;
    update();
}

}  // namespace velmora
