/*
 * Implements a button that paints itself, with an optional icon, a spinner while loading and an
 * elided label. The setters store their value and ask for a repaint, a new layout or both, and
 * paintEvent and sizeHint work from those fields. Whether it can be pressed follows from
 * isPressable, which refreshEnabled copies into the widget's enabled flag whenever the action or
 * the loading state changes. sizeHint and paintEvent share the same font, icon size and gap, and
 * have to stay in step or labels that should fit get cut.
 */
#include "kit/action_button.h"

#include "kit/focus_ring.h"
#include "kit/keyboard_focus_rings.h"

#include <QKeyEvent>

#include "kit/theme_hub.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace velmora {
namespace {

QFont labelFont() {
    QFont f;
    f.setPixelSize(15);
    f.setWeight(QFont::Bold);
    return f;
}

constexpr int kIconSize = 18;
constexpr int kGap = 8;

}  // namespace

// Draws twelve spokes 30 degrees apart, with opacity rising from 25 to 100 percent of the colour
// around the circle. At step 0 spoke 0 is faintest and spoke 11 strongest; at step 1 spoke 0 is
// strongest and spoke 1 faintest, so the pattern moves on by one spoke per step. Adding 12 before
// the modulo keeps the result from going negative.
void paintActivityIndicator(QPainter& p, const QRectF& box, const QColor& color, int step) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(box.width(), box.height());
    p.translate(box.center());
    for (int i = 0; i < 12; ++i) {
        QColor c = color;
        c.setAlphaF(c.alphaF() * (0.25 + 0.75 * ((i + 12 - step % 12) % 12) / 11.0));
        p.setPen(QPen(c, side * 0.09, Qt::SolidLine, Qt::RoundCap));
        const qreal a = i * M_PI / 6;
        p.drawLine(QPointF(std::cos(a), std::sin(a)) * side * 0.25,
                   QPointF(std::cos(a), std::sin(a)) * side * 0.46);
    }
    p.restore();
}

ActionButton::ActionButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    markOwnFocusRing(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Tested again at the click, because the enabled flag can also be set from outside and
        // calling an empty std::function throws.
        if (isPressable()) m_onPressed();
    });
    repaintOnThemeChange(this);
    // No action is set yet, so a new button starts disabled.
    refreshEnabled();
}

void ActionButton::setLabel(const QString& label) {
    setText(label);
    updateGeometry();
    update();
}

// The source is called at once and kept. An empty source leaves the present label in place, and
// setLabel does not clear a source, so a label set by hand lasts until the next language change.
void ActionButton::setLabelSource(std::function<QString()> source) {
    m_labelSource = std::move(source);
    if (m_labelSource) setLabel(m_labelSource());
}

void ActionButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_labelSource) setLabel(m_labelSource());
    QAbstractButton::changeEvent(event);
}

void ActionButton::setOnPressed(std::function<void()> action) {
    m_onPressed = std::move(action);
    refreshEnabled();
}

void ActionButton::setGlyph(AppGlyph glyph) {
    m_glyph = glyph;
    updateGeometry();
    update();
}

void ActionButton::setLoading(bool loading) {
    // A repeated call with the same value must not restart the timer's interval.
    if (m_loading == loading) return;
    m_loading = loading;
    if (loading) {
        // The timer is made on the first loading, owned by the button and reused later. One step
        // every 80 ms gives a full turn in 960 ms; the step count is not reset, so the spinner
        // resumes where it stopped.
        if (!m_spin) {
            m_spin = new QTimer(this);
            m_spin->setInterval(80);
            connect(m_spin, &QTimer::timeout, this, [this] {
                ++m_spinStep;
                update();
            });
        }
        m_spin->start();
    } else if (m_spin) {
        m_spin->stop();
    }
    refreshEnabled();
    // A button without a glyph gets wider while loading, since the spinner needs the icon's space.
    updateGeometry();
}

void ActionButton::setVariant(ActionButtonVariant variant) {
    m_variant = variant;
    update();
}

void ActionButton::setDanger(bool danger) {
    m_danger = danger;
    update();
}

void ActionButton::setExpand(bool expand) {
    m_expand = expand;
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

void ActionButton::setMinHeight(int height) {
    m_minHeight = height;
    updateGeometry();
}

void ActionButton::setPadding(const QMargins& padding) {
    m_padding = padding;
    updateGeometry();
}

void ActionButton::setDimWhileLoading(bool dim) {
    m_dimWhileLoading = dim;
    update();
}

// The explicit update is needed because setEnabled does nothing when the flag stays the same: a
// button without an action stays disabled when loading begins, yet its opacity and icon change.
void ActionButton::refreshEnabled() {
    setEnabled(isPressable());
    update();
}

QSize ActionButton::sizeHint() const {
    const QFontMetrics fm(labelFont());
    // A little slack so rounding never elides a label that fits.
    int w = qMax(fm.horizontalAdvance(text()), fm.boundingRect(text()).width()) + 2;
    // The spinner takes the glyph's place, so the space is added once even when both apply: 26
    // pixels with a label, 18 without.
    if (m_glyph != AppGlyph::none || m_loading) w += kIconSize + (text().isEmpty() ? 0 : kGap);
    const int h = qMax(fm.height(), kIconSize) + m_padding.top() + m_padding.bottom();
    return {w + m_padding.left() + m_padding.right(), qMax(h, m_minHeight)};
}

// Lets a layout squeeze the button below its full label, which is then elided. With the default
// padding the limit is 16 + 16 + 18 + 24 = 74 pixels, or the full width if that is smaller; the
// height does not shrink.
QSize ActionButton::minimumSizeHint() const {
    const QSize hint = sizeHint();
    return {qMin(hint.width(), m_padding.left() + m_padding.right() + kIconSize + 24),
            hint.height()};
}

void ActionButton::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    const auto& s = theme.scheme;
    const bool dark = theme.isDark();
    const QColor accent = m_danger ? s.error : s.primary;
    const QColor onAccent = m_danger ? s.onError : s.onPrimary;
    // The variants that leave background or border transparent rely on the alpha tests below,
    // which then skip the outline and choose another pressed colour.
    QColor background = Qt::transparent, border = Qt::transparent, foreground;
    switch (m_variant) {
        case ActionButtonVariant::filled:
            background = accent;
            foreground = onAccent;
            break;
        case ActionButtonVariant::tinted:
            background = withAlpha(accent, dark ? 0.18 : 0.08);
            border = withAlpha(accent, dark ? 0.24 : 0.14);
            foreground = accent;
            break;
        case ActionButtonVariant::outline:
            background = withAlpha(theme.cardColor(), dark ? 0.6 : 0.52);
            foreground = m_danger ? s.error : s.onSurface;
            border = m_danger ? withAlpha(s.error, 0.2) : withAlpha(s.outlineVariant, 0.42);
            break;
        case ActionButtonVariant::plain:
            foreground = accent;
            break;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without an action the button is drawn at half strength; loading stays full.
    if ((!m_onPressed && !m_loading) || (m_loading && m_dimWhileLoading)) p.setOpacity(0.5);
    // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    QColor fillColor = background;
    // A pressed button darkens its fill; the plain variant has none to darken, so it gets a faint
    // accent tint.
    if (isDown() && isPressable())
        fillColor = fillColor.alpha() ? fillColor.darker(108) : withAlpha(accent, 0.08);
    p.setBrush(fillColor);
    p.drawRoundedRect(box, 18, 18);

    const QFont font = labelFont();
    const QFontMetrics fm(font);
    const bool hasIcon = m_glyph != AppGlyph::none || m_loading;
    const QRect inner = rect().marginsRemoved(m_padding);
    const int iconSpace = hasIcon ? kIconSize + (text().isEmpty() ? 0 : kGap) : 0;
    // With 120 pixels of width, default padding and an icon, inner is 88 wide and 62 remain for
    // the label. A 40 pixel label makes the content 66 wide, so it starts at 16 + 11 = 27.
    const int available = qMax(0, inner.width() - iconSpace);
    const QString label = fm.elidedText(text(), Qt::ElideRight, available);
    const int contentWidth = iconSpace + fm.horizontalAdvance(label);
    int x = inner.left() + qMax(0, (inner.width() - contentWidth) / 2);
    const int cy = inner.center().y();
    if (hasIcon) {
        // The centre is a whole pixel row, and the 0.5 moves to its middle: for inner rows 12 to
        // 34, cy is 23 and the icon spans 14.5 to 32.5.
        const QRectF iconBox(x, cy - kIconSize / 2.0 + 0.5, kIconSize, kIconSize);
        if (m_loading)
            paintActivityIndicator(p, iconBox, foreground, m_spinStep);
        else
            paintGlyph(p, m_glyph, iconBox, foreground);
        x += iconSpace;
    }
    p.setFont(font);
    p.setPen(foreground);
    p.drawText(QRect(x, inner.top(), available, inner.height()), Qt::AlignVCenter | Qt::AlignLeft,
               label);
    if (hasFocus()) {
        // The opacity may still be at half from above, and the focus ring should not be dimmed
        // with the content.
        p.setOpacity(1.0);
        paintFocusRing(p, QRectF(rect()), 18);
    }
}

}  // namespace velmora

namespace velmora {

// Keys that pressOnEnter does not take go on to QAbstractButton, which keeps its own handling such
// as pressing with Space.
void ActionButton::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

}  // namespace velmora
