/*
 * Draws a rounded label with optional leading text or glyph and runs a stored action on a click.
 * paintEvent() gathers what the look depends on into a key, and the kept picture calls paintPill()
 * when that key, the area or the pixel ratio has changed. sizeHint() and paintPill() lay out the
 * content with the same fonts, icon size and gap, so a change to one layout has to be made in the
 * other.
 */
#include "kit/pill.h"

#include "kit/rounded_box_painter.h"

#include "kit/focus_ring.h"
#include "kit/keyboard_focus_rings.h"

#include <QKeyEvent>

#include "kit/theme_hub.h"

#include <QPainter>

namespace velmora {
namespace {
constexpr int kIconSize = 16;
constexpr int kGap = 8;
}  // namespace

Pill::Pill(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    markOwnFocusRing(this);
    // The action is read at the click, so setOnPressed() can replace it without a new connection.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed) m_onPressed();
    });
    repaintOnThemeChange(this);
}

QFont Pill::labelFont() const {
    QFont f;
    f.setPixelSize(13);
    f.setWeight(m_selected ? QFont::Bold : QFont::DemiBold);
    return f;
}

QFont Pill::leadingFont() const {
    QFont f = labelFont();
    if (m_leadingSize > 0) f.setPixelSize(m_leadingSize);
    return f;
}

void Pill::setLeadingPixelSize(int size) {
    m_leadingSize = size;
    updateGeometry();
    update();
}

void Pill::setLabel(const QString& label) {
    setText(label);
    updateGeometry();
    update();
}

void Pill::setGlyph(AppGlyph glyph) {
    m_glyph = glyph;
    updateGeometry();
    update();
}

void Pill::setLeading(const QString& leading) {
    m_leading = leading;
    updateGeometry();
    update();
}

void Pill::setOnPressed(std::function<void()> action) {
    m_onPressed = std::move(action);
    setCursor(m_onPressed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Focus from the keyboard only: a click does not leave a ring behind.
    setFocusPolicy(m_onPressed ? Qt::TabFocus : Qt::NoFocus);
}

// Selection switches the label between bold and demi-bold, so the width can change with it.
void Pill::setSelected(bool selected) {
    m_selected = selected;
    updateGeometry();
    update();
}

void Pill::setPadding(const QMargins& padding) {
    m_padding = padding;
    updateGeometry();
}

// Leading text wins over the glyph when both are set, as in paintPill(). With the default padding,
// a label measuring 40 by 16 with a glyph gives 40 + 2 + 16 + 8 + 24 = 90 wide and 16 + 16 = 32
// high.
QSize Pill::sizeHint() const {
    const QFontMetrics fm(labelFont());
    // A little slack so rounding never elides a label that fits.
    int w = qMax(fm.horizontalAdvance(text()), fm.boundingRect(text()).width()) + 2;
    int h = fm.height();
    if (!m_leading.isEmpty()) {
        const QFontMetrics lm(leadingFont());
        w += lm.horizontalAdvance(m_leading) + kGap;
        h = qMax(h, lm.height());
    } else if (m_glyph != AppGlyph::none) {
        w += kIconSize + kGap;
        h = qMax(h, kIconSize);
    }
    return {w + m_padding.left() + m_padding.right(), h + m_padding.top() + m_padding.bottom()};
}

void Pill::paintEvent(QPaintEvent*) {
    // Tag pills are painted on every scroll step of the list: from the picture of the last paint.
    const bool action = bool(m_onPressed);
    // The values must stand in the order of Look's fields, because they are assigned by position.
    // Press and hover enter the key only where they alter the picture, so a pill without an action
    // is not drawn anew when the pointer crosses it.
    const Look look{quint64(ThemeHub::current().preset),
                    text(),
                    m_leading,
                    m_leadingSize,
                    m_glyph,
                    m_selected,
                    m_borderless,
                    isDown() && action,
                    m_borderless && underMouse() && action,
                    hasFocus(),
                    m_padding,
                    labelFont()};
    QPainter p(this);
    m_picture.paint(p, this, rect(), look, [this](QPainter& picture) { paintPill(picture); });
}

void Pill::paintPill(QPainter& p) const {
    const DiaryTheme& theme = ThemeHub::current();
    const auto& s = theme.scheme;
    const bool dark = theme.isDark();
    QColor background, border, foreground;
    if (m_selected) {
        background = withAlpha(s.primary, dark ? 0.2 : 0.08);
        border = withAlpha(s.primary, dark ? 0.28 : 0.16);
        foreground = s.primary;
    } else {
        background = withAlpha(theme.cardColor(), dark ? 0.58 : 0.48);
        border = withAlpha(s.outlineVariant, dark ? 0.42 : 0.28);
        foreground = theme.mutedText();
    }
    // Only the height of this box is used, for the corner radius: a pill 32 high gives 31 and a
    // radius of 15.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_borderless) {
        // Only the press or the pointer shows where the button is.
        border = Qt::transparent;
        background =
            underMouse() && m_onPressed ? withAlpha(s.primary, 0.06) : QColor(Qt::transparent);
    }
    // The press tint is blended over the fill, so a borderless pill shows it too.
    paintRoundedBox(
        p, rect(), 0.5, box.height() / 2,
        isDown() && m_onPressed ? alphaBlend(withAlpha(s.primary, 0.08), background) : background,
        border.alpha() ? border : QColor(), 1);
    p.setRenderHint(QPainter::Antialiasing);

    const QFont font = labelFont();
    const QFontMetrics fm(font);
    const QRect inner = rect().marginsRemoved(m_padding);
    int x = inner.left();
    p.setFont(font);
    p.setPen(foreground);
    if (!m_leading.isEmpty()) {
        const int lw = QFontMetrics(leadingFont()).horizontalAdvance(m_leading);
        p.setFont(leadingFont());
        p.drawText(QRect(x, inner.top(), lw, inner.height()), Qt::AlignVCenter, m_leading);
        p.setFont(font);
        x += lw + kGap;
    } else if (m_glyph != AppGlyph::none) {
        paintGlyph(p, m_glyph,
                   QRectF(x, inner.center().y() - kIconSize / 2.0 + 0.5, kIconSize, kIconSize),
                   foreground);
        x += kIconSize + kGap;
    }
    // QRect::right() is left + width - 1, hence the + 1. In a pill 90 wide with a glyph, inner
    // runs from 12 to 77 and x is 36, which leaves 42: the 40 of the label and the 2 of slack.
    p.drawText(QRect(x, inner.top(), inner.right() - x + 1, inner.height()), Qt::AlignVCenter,
               fm.elidedText(text(), Qt::ElideRight, inner.right() - x + 1));
    if (hasFocus()) paintFocusRing(p, QRectF(rect()), height() / 2.0);
}

void Pill::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

// The size does not depend on outline or fill, so no new layout is asked for.
void Pill::setBorderless(bool borderless) {
    m_borderless = borderless;
    update();
}

}  // namespace velmora
