/*
 * Shows one photo on a full page with a card for its time and place, or a message when the route
 * brought no photo. The viewer starts decoding from its constructor on a worker thread, and the
 * result moves it from loading to ready or broken, which decides what is painted. The wheel, drag
 * and double-click handlers share one zoom and pan, which fittedRect turns into the rectangle
 * drawn.
 */
#include "ui/pages/image_preview_page.h"

#include "core/container/guarded_task.h"
#include "core/localization/app_strings.h"
#include "kit/action_button.h"
#include "kit/app_glyphs.h"
#include "kit/diary_theme.h"
#include "kit/theme_hub.h"
#include "ui/pages/route_pages.h"
#include "ui/widgets/widget_strings.h"

#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace velmora {
namespace {

// Plenty for zooming in on a screen; a 50-megapixel photo is not decoded whole.
constexpr int kMaxDecodedEdge = 4096;

// Runs on a worker thread, so it works from a path alone and touches no widget. A null image means
// failure, which load() turns into the broken state.
QImage decodeForViewer(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.format().isEmpty()) return {};
    const QSize size = reader.size();
    // Scaling is set before reading, so 8000 x 6000 comes out as 4096 x 3072. A format that can't
    // tell its size in advance is decoded at full size.
    if (size.isValid() && qMax(size.width(), size.height()) > kMaxDecodedEdge) {
        reader.setScaledSize(size.scaled(kMaxDecodedEdge, kMaxDecodedEdge, Qt::KeepAspectRatio));
    }
    return reader.read();
}

}  // namespace

ImagePreviewPage::ImagePreviewPage(std::optional<ImagePreviewData> data, QWidget* parent)
    : PreviewPageFrame(parent), m_data(std::move(data)) {
    setObjectName(QStringLiteral("image-preview-page"));
    // Without data the viewer and both metadata items stay null, so code that uses them has to
    // check first.
    if (!m_data) {
        showEmptyState(QStringLiteral("image-preview-empty"));
    } else {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("image-preview-panel"));
        m_viewer = new ImagePreviewViewer(m_data->media.path, panel);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->addWidget(m_viewer);
        m_timeItem = new MetadataItem(QStringLiteral("image-preview-time"));
        m_locationItem = new MetadataItem(QStringLiteral("image-preview-location"));
        auto* card = new MetadataCard({m_timeItem, m_locationItem});
        setBody(new PreviewStage(panel, card));
    }
    retranslate();
}

QString ImagePreviewPage::timeValue() const {
    const AppStrings s = stringsOf(this);
    if (!m_data) return s.notProvided();
    if (m_data->media.addedAt) return s.formatDateTime(*m_data->media.addedAt);
    if (m_data->entryTime) return s.formatDateTime(*m_data->entryTime);
    return s.notProvided();
}

QString ImagePreviewPage::locationValue() const {
    const AppStrings s = stringsOf(this);
    if (!m_data) return s.notProvided();
    // The entry's place stands in only when the photo has no place at all; a
    // blank place of the photo's own stays blank.
    const std::optional<QString> chosen = m_data->media.location ? m_data->media.location : m_data->entryLocation;
    // Trimming comes after the choice, so a photo place of two spaces gives the not-provided text
    // even when the entry has a place.
    const QString text = chosen.value_or(QString()).trimmed();
    return text.isEmpty() ? s.notProvided() : text;
}

void ImagePreviewPage::retranslate() {
    const AppStrings s = stringsOf(this);
    setTitle(s.imagePreviewPageTitle());
    if (QLabel* empty = emptyState()) empty->setText(s.noImageSelected());
    if (m_timeItem) m_timeItem->setTexts(s.photoUploadedAtLabel(), timeValue());
    if (m_locationItem) m_locationItem->setTexts(s.photoUploadedLocationLabel(), locationValue());
}

// ImagePreviewViewer

ImagePreviewViewer::ImagePreviewViewer(QString path, QWidget* parent) : QWidget(parent), m_path(std::move(path)) {
    setObjectName(QStringLiteral("image-preview-viewer"));
    repaintOnThemeChange(this);
    launchGuarded(this, load());
}

QCoro::Task<void> ImagePreviewViewer::load() {
    // The widget can be destroyed while the decode runs. This pointer lives in the coroutine and
    // then turns null, so it must be tested before a member is touched.
    QPointer<ImagePreviewViewer> self(this);
    const QString path = m_path;
    QImage image = co_await QtConcurrent::run(decodeForViewer, path);
    if (!self) co_return;
    m_image = std::move(image);
    m_status = m_image.isNull() ? Status::broken : Status::ready;
    update();
    Q_EMIT statusChanged(m_status);
}

// Fits the picture into a box 12 pixels inside the widget, enlarging small ones too, then applies
// zoom and pan. In a widget of 824 x 624, a 1600 x 900 photo is 800 x 450 at zoom 1 and 1600 x 900
// at zoom 2.
QRectF ImagePreviewViewer::fittedRect() const {
    if (m_image.isNull()) return {};
    const QRectF box = QRectF(rect()).adjusted(12, 12, -12, -12);
    const QSizeF fitted = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio) * m_zoom;
    return QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2) + m_pan, fitted);
}

// Allows a shift of half of what sticks out of the box: 400 sideways and 150 up or down for 1600 x
// 900 in 800 x 600. An axis that fits is centred again. Margins and scaling must match fittedRect.
void ImagePreviewViewer::clampPan() {
    if (m_image.isNull()) return;
    const QRectF box = QRectF(rect()).adjusted(12, 12, -12, -12);
    const QSizeF fitted = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio) * m_zoom;
    const qreal mx = qMax(0.0, (fitted.width() - box.width()) / 2);
    const qreal my = qMax(0.0, (fitted.height() - box.height()) / 2);
    m_pan = QPointF(qBound(-mx, m_pan.x(), mx), qBound(-my, m_pan.y(), my));
}

void ImagePreviewViewer::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = qMin<qreal>(t.card.radius, 24);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    p.setPen(QPen(t.card.border, t.card.borderWidth));
    p.setBrush(t.card.color);
    p.drawPath(clip);
    p.setClipPath(clip);
    switch (m_status) {
    case Status::loading: {
        const QRectF spin(box.center() - QPointF(14, 14), QSizeF(28, 28));
        paintActivityIndicator(p, spin, t.mutedText(), 0);
        break;
    }
    case Status::broken: {
        const QRectF icon(box.center() - QPointF(28, 28), QSizeF(56, 56));
        paintGlyph(p, AppGlyph::brokenImage, icon, t.mutedText());
        break;
    }
    case Status::ready:
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(fittedRect(), m_image);
        break;
    }
}

void ImagePreviewViewer::wheelEvent(QWheelEvent* event) {
    if (m_status != Status::ready) return;
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    const qreal old = m_zoom;
    // Each notch multiplies by 1.2, so equal steps in and out cancel between the limits. From 1.0
    // the ninth notch would give about 5.16 and is held at 5.0.
    m_zoom = qBound(1.0, m_zoom * std::pow(1.2, steps), maxZoom);
    // Zoom about the pointer: the point under it stays put.
    const QPointF centre = QRectF(rect()).center() + m_pan;
    const QPointF offset = event->position() - centre;
    // Going from zoom 1.0 to 1.2 would move a point 100 pixels from the centre out to 120; the pan
    // takes back those 20. clampPan may still pull the picture towards the centre afterwards.
    m_pan += offset - offset * (m_zoom / old);
    clampPan();
    update();
    event->accept();
}

void ImagePreviewViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_zoom > 1.0) {
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void ImagePreviewViewer::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragFrom) return;
    m_pan += event->position() - *m_dragFrom;
    // The start point moves along, so each event adds only the latest step. Movement beyond the
    // limit is dropped, and dragging back responds at once.
    m_dragFrom = event->position();
    clampPan();
    update();
}

void ImagePreviewViewer::mouseReleaseEvent(QMouseEvent*) {
    m_dragFrom.reset();
    unsetCursor();
}

void ImagePreviewViewer::mouseDoubleClickEvent(QMouseEvent*) {
    m_zoom = 1.0;
    m_pan = {};
    update();
}

QWidget* createImagePreviewPage(const PageContext& context) {
    // The page is created without a parent, so the caller has to take ownership of it.
    auto* page = new ImagePreviewPage(ImagePreviewData::fromRouteExtra(context.match.extra));
    page->setBackPops(context.router);
    return page;
}

}  // namespace velmora
