/*
 * Draws a two-state switch and turns clicks into requests. A click emits the opposite of the
 * current value but leaves that value alone; setOn() is what changes it and repaints.
 */
#include "kit/toggle_switch.h"

#include "kit/app_glyphs.h"
#include "kit/theme_hub.h"

#include <QPainter>

namespace velmora {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT toggleRequested(!m_on); });
    repaintOnThemeChange(this);
}

void ToggleSwitch::setOn(bool on) {
    // Nothing is emitted from here, so an owner can call this while handling toggleRequested
    // without starting a loop.
    if (m_on == on) return;
    m_on = on;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    const auto& s = t.scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    // At the hinted 52 by 32 the track is 50 by 30 and r is 15. The thumb's centre is then at x 36
    // when on and 16 when off, with radius 11 or 8.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    if (m_on) {
        p.setPen(Qt::NoPen);
        p.setBrush(s.primary);
    } else {
        p.setPen(QPen(withAlpha(s.outline, 0.4), 2));
        p.setBrush(t.field);
    }
    p.drawRoundedRect(track, r, r);
    const qreal thumbR = m_on ? r - 4 : r - 7;
    const QPointF c(m_on ? track.right() - r : track.left() + r, track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? s.onPrimary : s.outline);
    p.drawEllipse(c, thumbR, thumbR);
    const qreal icon = m_on ? 14 : 10;
    paintGlyph(p, m_on ? AppGlyph::check : AppGlyph::close,
               QRectF(c.x() - icon / 2, c.y() - icon / 2, icon, icon), m_on ? s.primary : t.field);
}

}  // namespace velmora
