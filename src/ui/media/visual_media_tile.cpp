/*
 * Draws one media tile and handles its clicks, hover feedback and thumbnail loading. setMedia and
 * resizeEvent both lead to requestPicture, which takes a picture from the shared cache at once or
 * waits for its callback; either way m_thumbnail is filled and a repaint is scheduled. Hovering
 * animates m_active between 0 and 1, and the frame size, shade, badge, outline and drop shadow all
 * follow that one value. paintEvent goes through a kept picture keyed by look(), so whatever
 * paintTile reads besides the size has to be reflected there.
 */
#include "ui/media/visual_media_tile.h"

#include "core/localization/app_strings.h"
#include "kit/app_glyphs.h"
#include "kit/diary_theme.h"
#include "kit/theme_hub.h"
#include "ui/widgets/widget_strings.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace velmora {
namespace {

// Sizes in logical pixels for one density. metricsFor fills them by position, so the order of the
// fields has to match its two lists.
struct TileMetrics {
    qreal radius;
    qreal overlayInset;
    qreal deleteHit;
    qreal deleteZone;
    qreal closeIcon;
    qreal badgeIcon;
    qreal badgeCircle;
};

TileMetrics metricsFor(MediaTileDensity density) {
    if (density == MediaTileDensity::compact) return {18, 8, 48, 44, 18, 28, 44};
    return {20, 12, 56, 52, 20, 58, 70};
}

constexpr qreal kActiveScale = 1.01;

// The picture fills the frame: the part of source that covers target.
QRectF coverSource(const QSizeF& source, const QSizeF& target) {
    // An empty size would lead to a division by zero below, so the whole source is returned
    // instead.
    if (source.isEmpty() || target.isEmpty()) return QRectF(QPointF(0, 0), source);
    // The larger ratio wins, so the target is covered in both directions and the surplus is cut
    // equally from two opposite sides. A 400x200 source on a 100x100 target gives max(0.25, 0.5) =
    // 0.5, a used part of 200x200 and an offset of (100, 0).
    const qreal scale = qMax(target.width() / source.width(), target.height() / source.height());
    const QSizeF used(target.width() / scale, target.height() / scale);
    return QRectF(
        QPointF((source.width() - used.width()) / 2, (source.height() - used.height()) / 2), used);
}

// Fakes a soft shadow with two translucent black copies, 1 and 2 pixels lower. The white text has
// to come last, or the copies would darken it.
void drawShadowedText(QPainter& p, const QRectF& box, int flags, const QString& text) {
    p.setPen(QColor(0, 0, 0, 110));
    p.drawText(box.translated(0, 1), flags, text);
    p.setPen(QColor(0, 0, 0, 50));
    p.drawText(box.translated(0, 2), flags, text);
    p.setPen(Qt::white);
    p.drawText(box, flags, text);
}

}  // namespace

VisualMediaTile::VisualMediaTile(DiaryMedia media, VideoTimestampStyle style,
                                 MediaTileDensity density, bool hoverFeedback, QWidget* parent)
    : QWidget(parent), m_style(style), m_density(density), m_hoverFeedback(hoverFeedback) {
    // The corners outside the rounded frame are never painted, so what lies behind the tile has to
    // show through them.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    repaintOnThemeChange(this);
    refreshInput();
    // Comes last because it may already start a request, based on the size the widget has at this
    // moment. resizeEvent asks again if the final size needs a larger picture.
    setMedia(media);
}

VisualMediaTile::~VisualMediaTile() = default;

QSize VisualMediaTile::sizeHint() const {
    return m_density == MediaTileDensity::compact ? QSize(128, 128) : QSize(190, 190);
}

void VisualMediaTile::setMedia(const DiaryMedia& media) {
    // A failure is asked for again: the cache answers it from memory until the
    // file changes or its retry time comes.
    const bool failed = m_thumbnail && !m_thumbnail->isValid();
    // Without a token nothing counts as the same picture. That also holds after an immediate cache
    // hit, which creates no token, so such a tile simply looks in the cache again.
    const bool samePicture =
        m_requestToken && !failed && media.path == m_media.path && media.type == m_media.type;
    m_media = media;
    // Checked at each build: a missing video file shows its placeholder.
    m_videoFileExists = media.type == MediaType::video && QFileInfo::exists(media.path);
    // Resetting the edge to 0 matters as much as dropping the picture: requestPicture skips sizes
    // already asked for, and the old item's size would block the new item's request.
    // m_videoFileExists has to be current by now, since requestPicture reads it.
    if (!samePicture) {
        delete m_requestToken;
        m_requestToken = nullptr;
        m_requestedEdge = 0;
        m_thumbnail.reset();
        requestPicture();
    }
    update();
}

void VisualMediaTile::setTapAction(std::function<void()> action) {
    m_tap = std::move(action);
    refreshInput();
}

void VisualMediaTile::setDeleteAction(std::function<void()> action) {
    m_delete = std::move(action);
    refreshInput();
    // The close button and the room left for the timestamp depend on this action, so a repaint is
    // needed. A tap action changes only input and cursor.
    update();
}

void VisualMediaTile::refreshInput() {
    const bool interactive = m_tap || m_delete;
    // Without actions, taps reach what lies under the tile (the list's card).
    setAttribute(Qt::WA_TransparentForMouseEvents, !interactive && !m_hoverFeedback);
    // Hover feedback alone keeps the tile open to mouse events, because a tile transparent to them
    // would get no enter or leave events.
    setAttribute(Qt::WA_Hover, m_hoverFeedback);
    if (m_tap)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

// The zone is a square in the top right corner, edges included. On a compact tile 128 wide it
// covers x from 84 and y up to 44.
bool VisualMediaTile::isDeleteTapZone(QPointF pos, QSizeF size, MediaTileDensity density) {
    const qreal zone = metricsFor(density).deleteZone;
    return pos.x() >= size.width() - zone && pos.y() <= zone;
}

// Also feeds look(), so a change in the formatted text leads to a new picture.
QString VisualMediaTile::timestampText() const {
    if (m_media.type != MediaType::video || !m_media.capturedAt) return {};
    const AppStrings s = stringsOf(this);
    return m_style == VideoTimestampStyle::day ? s.formatDay(*m_media.capturedAt)
                                               : s.formatDateTime(*m_media.capturedAt);
}

// The longer side in device pixels, rounded up: a 190x190 tile at a pixel ratio of 1.5 needs 285.
int VisualMediaTile::neededEdge() const {
    const qreal side = qMax(width(), height()) * devicePixelRatioF();
    return int(std::ceil(side));
}

void VisualMediaTile::requestPicture() {
    const bool wantsPicture =
        m_media.type == MediaType::image || (m_media.type == MediaType::video && m_videoFileExists);
    // A tile without an area asks for nothing; the resize that gives it one comes back here.
    if (!wantsPicture || width() <= 0 || height() <= 0) return;
    const int bucket = MediaThumbnailCache::bucketEdge(neededEdge());
    // A picture at least this large is shown or on its way.
    if (bucket <= m_requestedEdge) return;
    const auto kind = m_media.type == MediaType::image ? MediaThumbnailCache::Kind::photo
                                                       : MediaThumbnailCache::Kind::videoFrame;
    auto& cache = MediaThumbnailCache::shared();
    // Noted before the answer is known, so further resizes within the same bucket do not repeat
    // the request. It only grows until setMedia resets it, so a shrinking tile keeps its larger
    // picture.
    m_requestedEdge = bucket;
    if (auto hit = cache.find(kind, m_media.path, bucket)) {
        m_thumbnail = *hit;
        update();
        return;
    }
    delete m_requestToken;
    // Being a child of the tile, the token is also destroyed along with it.
    m_requestToken = new QObject(this);
    // The callback holds a guarded pointer, not a bare this, so an answer that comes after the
    // tile is gone finds null and does nothing.
    QPointer<VisualMediaTile> self(this);
    cache.request(kind, m_media.path, bucket, m_requestToken,
                  [self](const MediaThumbnail& thumbnail) {
                      if (!self) return;
                      // A larger picture on its way does not replace a sharp one with a
                      // failure, and a smaller one stays until the larger arrives.
                      self->m_thumbnail = thumbnail;
                      self->update();
                  });
}

void VisualMediaTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    requestPicture();
}

// Starts the move towards the active or the resting look. m_hovered has to be set before
// isActive() is asked, as the target is derived from it.
void VisualMediaTile::setHovered(bool hovered) {
    if (m_hovered == hovered) return;
    m_hovered = hovered;
    const qreal target = isActive() ? 1.0 : 0.0;
    // Created at the first hover change, so tiles the mouse never visits carry no animation
    // object.
    if (!m_activeAnimation) {
        m_activeAnimation = new QVariantAnimation(this);
        m_activeAnimation->setDuration(180);
        m_activeAnimation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_activeAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) {
                    m_active = v.toReal();
                    // The drop shadow exists only while the tile is (becoming) active,
                    // so the thousands of idle tiles pay nothing for it.
                    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
                    if (m_active <= 0.001) {
                        // The widget owns its effect, so setting null also deletes the shadow; it
                        // must not be kept in a pointer beyond this call.
                        if (shadow) setGraphicsEffect(nullptr);
                    } else {
                        if (!shadow) {
                            shadow = new QGraphicsDropShadowEffect;
                            setGraphicsEffect(shadow);
                        }
                        const DiaryTheme& t = ThemeHub::current();
                        QColor c = t.scheme.shadow;
                        // Opacity, blur and offset grow together, reaching 0.22, 18 and 6 when
                        // m_active is 1, so the shadow fades in without a jump.
                        c.setAlphaF(0.22 * m_active);
                        shadow->setColor(c);
                        shadow->setBlurRadius(18 * m_active);
                        shadow->setOffset(0, 6 * m_active);
                    }
                    update();
                });
    }
    m_activeAnimation->stop();
    // Starting from the current value keeps a reversal smooth: a mouse that leaves at 0.6 animates
    // from 0.6 to 0, not from 1.
    m_activeAnimation->setStartValue(m_active);
    m_activeAnimation->setEndValue(target);
    m_activeAnimation->start();
}

void VisualMediaTile::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (m_hoverFeedback) setHovered(true);
}

void VisualMediaTile::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_hoverFeedback) setHovered(false);
}

// Only arms the click; the action runs on release. Accepting the press keeps it from a parent
// widget, while other buttons, or a tile without actions, pass it on.
void VisualMediaTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && (m_tap || m_delete)) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VisualMediaTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the actions and before the bounds check, so a release outside the tile
    // cancels the click and leaves nothing armed.
    m_pressed = false;
    event->accept();
    const QPointF pos = event->position();
    if (!rect().contains(pos.toPoint())) return;
    if (m_delete) {
        const TileMetrics m = metricsFor(m_density);
        const bool onButton = pos.x() >= width() - m.deleteHit && pos.y() <= m.deleteHit;
        if (onButton || isDeleteTapZone(pos, size(), m_density)) {
            // The action may remove this tile: keep nothing of it afterwards.
            auto action = m_delete;
            action();
            // The delete corner uses up the release, so one click never runs both actions.
            return;
        }
    }
    if (m_tap) {
        // Copied for the same reason as the delete action: the function stays alive even if it
        // replaces m_tap or destroys the tile while running.
        auto action = m_tap;
        action();
    }
}

// Collects the key that decides whether the kept picture still fits. Anything new that paintTile
// reads needs a field here.
VisualMediaTile::Look VisualMediaTile::look() const {
    Look look;
    look.theme = quint64(ThemeHub::current().preset);
    look.active = m_active;
    look.type = m_media.type;
    look.thumbnailKnown = m_thumbnail.has_value();
    // The pixmap's cache key stands for its content, so no pixels are compared. Without a picture
    // the field stays 0.
    if (hasPicture()) look.picture = m_thumbnail->picture.cacheKey();
    look.error = pictureError();
    look.videoFileExists = m_videoFileExists;
    look.deletable = bool(m_delete);
    if (m_media.type == MediaType::video) {
        look.timestamp = timestampText();
        look.duration = m_media.durationLabel.value_or(QString());
    }
    return look;
}

void VisualMediaTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Painted again on every scroll step of a list: from the picture of the last paint.
    m_picture.paint(p, this, rect(), look(), [this](QPainter& picture) { paintTile(picture); });
}

void VisualMediaTile::paintTile(QPainter& p) const {
    const DiaryTheme& t = ThemeHub::current();
    const TileMetrics m = metricsFor(m_density);
    const bool compact = m_density == MediaTileDensity::compact;
    p.setRenderHint(QPainter::Antialiasing);

    // At rest the frame is drawn a hair smaller, so the active scale fits.
    const qreal scale = (1.0 + (kActiveScale - 1.0) * m_active) / kActiveScale;
    const QRectF full = QRectF(rect());
    const QSizeF frameSize = full.size() * scale;
    const QRectF frame(full.center() - QPointF(frameSize.width() / 2, frameSize.height() / 2),
                       frameSize);
    const qreal radius = m.radius * scale;

    QPainterPath clip;
    clip.addRoundedRect(frame, radius, radius);
    // Everything up to the matching restore is cut to the rounded frame. The outline is drawn
    // after it, so the clip does not trim its edge.
    p.save();
    p.setClipPath(clip);

    // 1. Background.
    const QColor placeholderFill =
        alphaBlend(withAlpha(t.scheme.primary, t.isDark() ? 0.16 : 0.10), t.panel);
    const QColor placeholderIcon = withAlpha(t.mutedText(), 0.85);
    // Three tenths of the shorter side, kept between 22 and 56: about 38 for a resting 128 pixel
    // tile.
    const qreal iconSide = qBound(22.0, qMin(frame.width(), frame.height()) * 0.3, 56.0);
    const QRectF iconBox(frame.center() - QPointF(iconSide / 2, iconSide / 2),
                         QSizeF(iconSide, iconSide));
    switch (m_media.type) {
        case MediaType::image:
            if (hasPicture()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                const QPixmap& pic = m_thumbnail->picture;
                p.drawPixmap(frame, pic, coverSource(pic.size(), frame.size()));
            } else {
                p.fillRect(frame, placeholderFill);
                // An empty m_thumbnail means no answer yet and leaves the plain fill; the broken
                // image appears only once a failure is known.
                if (m_thumbnail) paintGlyph(p, AppGlyph::brokenImage, iconBox, placeholderIcon);
            }
            break;
        case MediaType::video:
            if (!m_videoFileExists) {
                p.fillRect(frame, placeholderFill);
                paintGlyph(p, AppGlyph::videocamOff, iconBox, placeholderIcon);
            } else {
                p.fillRect(frame, Qt::black);
                if (hasPicture()) {
                    // First frames are drawn with low filter quality.
                    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                    const QPixmap& pic = m_thumbnail->picture;
                    p.drawPixmap(frame, pic, coverSource(pic.size(), frame.size()));
                } else if (m_thumbnail) {
                    QFont f = t.text.bodySmall.font();
                    f.setPixelSize(compact ? 10 : 12);
                    p.setFont(f);
                    p.setPen(QColor(0xBD, 0xBD, 0xBD));
                    // The error text starts 58% down the frame, below the middle where the play
                    // badge sits, and ends above the bottom strip used by the duration.
                    const QRectF box =
                        frame.adjusted(m.overlayInset, frame.height() * 0.58, -m.overlayInset,
                                       -m.overlayInset - (compact ? 14 : 22));
                    const QFontMetricsF fm(f);
                    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                               fm.elidedText(m_thumbnail->error, Qt::ElideRight, box.width() * 2));
                }
            }
            break;
        case MediaType::audio:
            p.fillRect(frame, placeholderFill);
            paintGlyph(p, AppGlyph::mic, iconBox, placeholderIcon);
            break;
    }

    // 2. The shade.
    QLinearGradient shade(frame.topLeft(), frame.bottomLeft());
    // The top alpha goes from 20 at rest to 45 when active, the bottom one from 56 to 91. The
    // shade lies over placeholders as well as pictures.
    shade.setColorAt(0, QColor(0, 0, 0, int(255 * (0.08 + 0.10 * m_active))));
    shade.setColorAt(1, QColor(0, 0, 0, int(255 * (0.22 + 0.14 * m_active))));
    p.fillRect(frame, shade);

    // 3. Video overlays.
    if (m_media.type == MediaType::video) {
        QFont overlayFont = compact ? t.text.labelMedium.font() : t.text.labelLarge.font();
        p.setFont(overlayFont);
        const QFontMetricsF fm(overlayFont);
        const QString stamp = timestampText();
        if (!stamp.isEmpty()) {
            // With a delete button the text stops deleteHit short of the right edge. On a compact
            // tile that is 48, while the button reaches 8 + 30 = 38 inwards, so the two do not
            // overlap.
            const qreal right =
                m_delete ? frame.right() - m.deleteHit : frame.right() - m.overlayInset;
            const QRectF box(frame.left() + m.overlayInset, frame.top() + m.overlayInset,
                             qMax(0.0, right - frame.left() - m.overlayInset), fm.height());
            drawShadowedText(p, box, Qt::AlignLeft | Qt::AlignVCenter,
                             fm.elidedText(stamp, Qt::ElideRight, box.width()));
        }
        // A label of nothing but spaces counts as no duration.
        const QString duration = m_media.durationLabel.value_or(QString()).trimmed();
        if (!duration.isEmpty()) {
            const QRectF box(frame.left() + m.overlayInset,
                             frame.bottom() - m.overlayInset - fm.height(),
                             frame.width() - 2 * m.overlayInset, fm.height());
            drawShadowedText(p, box, Qt::AlignLeft | Qt::AlignVCenter,
                             fm.elidedText(duration, Qt::ElideRight, box.width()));
        }
        // A missing file has its crossed-out camera in the middle instead.
        if (m_videoFileExists) {
            // The badge grows by up to 8% on top of the frame's own scaling: a compact circle goes
            // from 44 to 47.52.
            const qreal badgeScale = 1.0 + 0.08 * m_active;
            const qreal circle = m.badgeCircle * badgeScale;
            const QRectF circleBox(frame.center() - QPointF(circle / 2, circle / 2),
                                   QSizeF(circle, circle));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, compact ? 96 : 72));
            p.drawEllipse(circleBox);
            const qreal icon = m.badgeIcon * badgeScale;
            const QRectF iconRect(frame.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon));
            paintGlyph(p, compact ? AppGlyph::playArrow : AppGlyph::playCircleFilled, iconRect,
                       Qt::white);
        }
    }

    // 5. The delete button.
    if (m_delete) {
        // The circle leaves 6 pixels around the icon on each side, giving 30 for compact and 32
        // for regular. It lies inside the area mouseReleaseEvent accepts.
        const qreal button = m.closeIcon + 12;
        const QRectF buttonBox(frame.right() - m.overlayInset - button,
                               frame.top() + m.overlayInset, button, button);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawRoundedRect(buttonBox, button / 2, button / 2);
        const QRectF iconRect(buttonBox.center() - QPointF(m.closeIcon / 2, m.closeIcon / 2),
                              QSizeF(m.closeIcon, m.closeIcon));
        paintGlyph(p, AppGlyph::close, iconRect, Qt::white);
    }
    p.restore();

    // 6. The frame's outline.
    const QColor rest = withAlpha(t.scheme.outline, t.isDark() ? 0.40 : 0.28);
    p.setPen(QPen(lerpColor(rest, t.scheme.primary, m_active), 1.0 + 0.4 * m_active));
    p.setBrush(Qt::NoBrush);
    // The half pixel inset keeps a line of width 1, which is centred on its path, inside the
    // frame.
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace velmora
