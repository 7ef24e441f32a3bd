/*
 * Draws the app icon as a rounded badge, either from a custom picture or from a preset made of
 * gradients, shapes and a glyph. The setters store the choice and ask for a repaint. Loading
 * happens when the selection or size changes, not while painting: it leaves a scaled pixmap, and a
 * null pixmap is the sign to draw the preset. Preset shapes are placed in fractions of the side,
 * so one drawing serves different sizes.
 */
#include "ui/widgets/app_icon_badge.h"

#include "kit/app_glyphs.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace velmora {
namespace {

// The top byte of v is ignored by fromRgb, so 0xFF315CFF and 0x315CFF give the same colour;
// opacity comes from alpha alone.
QColor hex(QRgb v, qreal alpha = 1.0) {
    QColor c = QColor::fromRgb(v);
    c.setAlphaF(alpha);
    return c;
}

QLinearGradient gradient(qreal s, bool diagonal, std::initializer_list<QRgb> stops) {
    QLinearGradient g(QPointF(0, 0), diagonal ? QPointF(s, s) : QPointF(0, s));
    int i = 0;
    // The division by 2.0 puts three colours at 0, 0.5 and 1. A fourth would land at 1.5, outside
    // the range a gradient accepts.
    for (QRgb c : stops) g.setColorAt(i++ / 2.0, hex(c));
    return g;
}

// The symbol sits in a box of side `size` centred in the badge.
void symbol(QPainter& p, AppGlyph glyph, QPointF centre, qreal size, const QColor& color) {
    paintGlyph(p, glyph, QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size), color);
}

}  // namespace

void paintPresetBadge(QPainter& p, AppIconPreset preset, qreal s) {
    // Paired with the restore at the end, so the caller keeps its own pen, brush, font and render
    // hints. Each case must leave through break, not return.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, s, s);
    const QPointF centre(s / 2, s / 2);
    switch (preset) {
    case AppIconPreset::orbital:
        p.fillRect(box, gradient(s, true, {0xFF315CFF, 0xFF4E84FF, 0xFF8CC8FF}));
        p.setPen(QPen(hex(0xFFFFFF, 0.58), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(0.18 * s, 0.18 * s, -0.18 * s, -0.18 * s));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // With s = 100 the dot spans 74 to 86 across and 22 to 34 down.
        p.drawEllipse(QRectF(s - 0.14 * s - 0.12 * s, 0.22 * s, 0.12 * s, 0.12 * s));
        symbol(p, AppGlyph::bookFilled, centre, 0.48 * s, Qt::white);
        break;
    case AppIconPreset::sunrise: {
        p.fillRect(box, gradient(s, false, {0xFFFFF2D8, 0xFFFFC987, 0xFFFF9A5A}));
        const QRectF bar(0.18 * s, s - 0.2 * s - 0.08 * s, s - 0.36 * s, 0.08 * s);
        p.setPen(Qt::NoPen);
        p.setBrush(hex(0xFFFFFF, 0.62));
        p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
        const QRectF discBox(0.27 * s, s - 0.24 * s - 0.28 * s, s - 0.54 * s, 0.28 * s);
        // The largest circle that fits the box: at s = 100 the box is 46 by 28, so the disc is 28
        // wide, centred at 50, 62.
        const qreal d = qMin(discBox.width(), discBox.height());
        p.setBrush(hex(0xFFF7EA));
        p.drawEllipse(QRectF(discBox.center().x() - d / 2, discBox.center().y() - d / 2, d, d));
        symbol(p, AppGlyph::noteWithPen, centre, 0.46 * s, hex(0x8E451A));
        break;
    }
    case AppIconPreset::neonPulse:
        p.fillRect(box, gradient(s, true, {0xFF0D041A, 0xFF1B0A2A, 0xFF290D3A}));
        p.setPen(QPen(hex(0x00F6FF, 0.68), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.18 * s, 0.18 * s, -0.18 * s, -0.18 * s), 0.18 * s, 0.18 * s);
        p.fillRect(QRectF(0.16 * s, 0.16 * s, 0.18 * s, 0.06 * s), hex(0xFF47A6));
        symbol(p, AppGlyph::bolt, centre, 0.48 * s, hex(0x00F6FF));
        break;
    case AppIconPreset::terminalCore: {
        p.fillRect(box, gradient(s, false, {0xFF051105, 0xFF081808, 0xFF041004}));
        p.setPen(QPen(hex(0x5CFF6A, 0.56), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.16 * s, 0.16 * s, -0.16 * s, -0.16 * s), 0.14 * s, 0.14 * s);
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setStyleHint(QFont::Monospace);
        // Qt accepts only pixel sizes above zero, hence the lower bound; a side of 30 gives 8.
        f.setPixelSize(qMax(1, qRound(0.26 * s)));
        f.setWeight(QFont::ExtraBold);
        p.setFont(f);
        p.setPen(hex(0x5CFF6A));
        p.drawText(box, Qt::AlignCenter, QStringLiteral(">_"));
        break;
    }
    case AppIconPreset::navigator:
        p.fillRect(box, gradient(s, true, {0xFFF7FBFF, 0xFFDDE9FF, 0xFFB7D1FF}));
        p.setPen(QPen(hex(0x4A63FF, 0.38), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.16 * s, 0.16 * s, -0.16 * s, -0.16 * s), 0.2 * s, 0.2 * s);
        symbol(p, AppGlyph::compass, centre, 0.46 * s, hex(0x315CFF));
        break;
    }
    p.restore();
}

AppIconBadge::AppIconBadge(int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setObjectName(QStringLiteral("app-icon-badge"));
    setFixedSize(size, size);
    // The corners outside the rounded clip are left unpainted and show what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
}

void AppIconBadge::setSelection(const std::optional<AppIconSelection>& selection) {
    m_selection = selection;
    reloadPicture();
    update();
}

// Shows only while no selection is set, because effectivePreset takes the selection's own preset
// first.
void AppIconBadge::setPreset(const std::optional<AppIconPreset>& preset) {
    m_preset = preset;
    update();
}

void AppIconBadge::setBadgeSize(int size) {
    m_size = size;
    setFixedSize(size, size);
    // The picture is scaled for one size, and the size is part of its key, so it has to be fetched
    // again.
    reloadPicture();
    update();
}

AppIconPreset AppIconBadge::effectivePreset() const {
    if (m_selection) return m_selection->preset;
    return m_preset.value_or(AppIconPreset::orbital);
}

void AppIconBadge::reloadPicture() {
    if (!m_selection || !m_selection->isCustom()) {
        m_picture = QPixmap();
        m_pictureKey.clear();
        return;
    }
    // Keyed by the file's identity and the size, so a rewritten picture reloads.
    const QString key = m_selection->cacheKey() + QLatin1Char('#') + QString::number(m_size);
    // After a failed load the key is empty and the picture null, so the next call tries the file
    // again.
    if (key == m_pictureKey && !m_picture.isNull()) return;
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        QImageReader reader(*m_selection->customImagePath);
        // Must come before read(), which then applies the orientation stored in the file.
        reader.setAutoTransform(true);
        const QImage img = reader.read();
        if (!img.isNull()) {
            const qreal dpr = devicePixelRatioF();
            // Scaled in device pixels and by the shorter side: a badge of 30 at ratio 2 needs 60,
            // so a 200 by 100 picture becomes 120 by 60. Only pictures that loaded go into the
            // cache.
            const int px = qRound(m_size * dpr);
            pm = QPixmap::fromImage(
                img.scaled(px, px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            pm.setDevicePixelRatio(dpr);
            QPixmapCache::insert(key, pm);
        }
    }
    // A picture that cannot be loaded falls back to the preset badge.
    m_picture = pm;
    m_pictureKey = pm.isNull() ? QString() : key;
}

void AppIconBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = m_size;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, s, s), 0.28 * s, 0.28 * s);
    p.setClipPath(clip);
    if (!m_picture.isNull()) {
        // Back in logical units, 120 by 60 at ratio 2 is 60 by 30. In a badge of 30 it starts at x
        // = -15, so the middle shows and the clip cuts both sides.
        const QSizeF logical = QSizeF(m_picture.size()) / m_picture.devicePixelRatio();
        p.drawPixmap(QPointF((s - logical.width()) / 2, (s - logical.height()) / 2), m_picture);
        return;
    }
    paintPresetBadge(p, effectivePreset(), s);
}

}  // namespace velmora
