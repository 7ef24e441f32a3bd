/*
 * Shows a short message as a toast at the top of a host widget: a panel paints the card, and an
 * overlay around it paints the shadow, places both and runs the toast's life. showAppSnackBar
 * finds the host, drops a toast still held in the shared pointer and creates the next. From then
 * on the overlay drives itself: an animation moves m_progress between 0 and 1, place() turns that
 * value into position and opacity, and two timers start the fade-out and the deletion. Colours are
 * looked up from the current theme at paint time, not stored.
 */
#include "kit/app_snack_bar.h"

#include "kit/app_glyphs.h"
#include "kit/image_blur.h"
#include "kit/overlay_host.h"
#include "kit/theme_hub.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace velmora {
namespace {

constexpr int kRadius = 22;
constexpr int kPadH = 14;
constexpr int kPadV = 12;
constexpr int kBadge = 38;  // 18 icon + 10 padding each side
constexpr int kGap = 12;
constexpr int kShadowPad = 24;  // room for the shadow (12 down, blur 18)
constexpr int kFadeMs = 220;
constexpr int kDisplayMs = 3000;

// Being a QPointer, it turns null by itself when the toast is deleted, whether by its own timer or
// together with its host, so nobody has to reset it.
QPointer<AppSnackBarOverlay>& currentToast() {
    static QPointer<AppSnackBarOverlay> toast;
    return toast;
}

// Measuring and painting both take the font from here; if they differed, the lines broken by
// visibleLines might no longer fit when drawn.
QFont messageFont() {
    QFont f;
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    return f;
}

// 14 px times 1.32 is 18.48, rounded to 18. heightForWidth and paintEvent must use the same value,
// or the text block would not match the panel's height.
qreal lineHeight() {
    return std::round(14 * 1.32);
}

// Takes 0xAARRGGBB. fromRgba keeps the alpha byte, which the QColor(QRgb) constructor would
// ignore, and the translucent borders and shadows below depend on it: 0x1F is 31 of 255, about 12
// %.
QColor hex(quint32 v) {
    return QColor::fromRgba(v);
}

QColor toneColor(AppSnackBarTone tone, const DiaryTheme& theme) {
    switch (tone) {
        case AppSnackBarTone::success:
            return theme.scheme.primary;
        case AppSnackBarTone::warning:
            return theme.isDark() ? hex(0xFFFFC857) : hex(0xFFC97A00);
        case AppSnackBarTone::error:
            return theme.scheme.error;
    }
    // Reached just for a value outside the enum, which then looks like success; toneGlyph falls
    // back the same way.
    return theme.scheme.primary;
}

AppGlyph toneGlyph(AppSnackBarTone tone) {
    switch (tone) {
        case AppSnackBarTone::success:
            return AppGlyph::checkCircle;
        case AppSnackBarTone::warning:
            return AppGlyph::warningTriangle;
        case AppSnackBarTone::error:
            return AppGlyph::errorCircle;
    }
    return AppGlyph::checkCircle;
}

}  // namespace

// The values follow the field order of SnackBarPalette, where the badge base comes before the
// border base. A preset without a case here gets the daylight colours.
SnackBarPalette snackBarPaletteFor(DiaryThemePreset preset) {
    switch (preset) {
        case DiaryThemePreset::daylight:
            return {hex(0xFFFFFBF6), hex(0xFFF2FBFB), hex(0xFFF8FEFE),
                    hex(0xFF8CBEC1), hex(0xFF24464B), hex(0x1F28666E)};
        case DiaryThemePreset::girlPink:
            return {hex(0xFFFFFCFE), hex(0xFFFFEAF4), hex(0xFFFFF7FB),
                    hex(0xFFE2A7C4), hex(0xFF4C233A), hex(0x1FD46BA7)};
        case DiaryThemePreset::barbieShockPink:
            return {hex(0xFFFF3FA4), hex(0xFFFF7BC4), hex(0xFFFF5CB4),
                    hex(0x66FFFFFF), hex(0xFFFFFFFF), hex(0x33FF1493)};
        case DiaryThemePreset::kidPink:
            return {hex(0xFFFFFDF6), hex(0xFFFFEDF7), hex(0xFFFFFBF1),
                    hex(0xFFF3C4D7), hex(0xFF5A3346), hex(0x1FFF7DB8)};
        case DiaryThemePreset::happyBoy:
            return {hex(0xFFF7FCFF), hex(0xFFE7F4FF), hex(0xFFF5FBFF),
                    hex(0xFFBDD8F3), hex(0xFF173B57), hex(0x1F2395FF)};
        case DiaryThemePreset::night:
            return {hex(0xFF1B2433), hex(0xFF101826), hex(0xFF182131),
                    hex(0xFF35506F), hex(0xFFEAF1FF), hex(0x33000000)};
        case DiaryThemePreset::cyberpunk:
            return {hex(0xFF160A24), hex(0xFF241038), hex(0xFF180C2C),
                    hex(0x66FF47A6), hex(0xFFF8EDFF), hex(0x33000000)};
        case DiaryThemePreset::hacker:
            return {hex(0xFF081008), hex(0xFF041004), hex(0xFF0A120A),
                    hex(0xFF245C2A), hex(0xFFB9FFB3), hex(0x33000000)};
        case DiaryThemePreset::spaceLines:
            return {hex(0xFFFDFEFF), hex(0xFFF1F6FF), hex(0xFFF8FBFF),
                    hex(0xFFC8D4E8), hex(0xFF142033), hex(0x1F4A63FF)};
    }
    // Daylight has its own case above, so this call cannot recurse further.
    return snackBarPaletteFor(DiaryThemePreset::daylight);
}

AppSnackBarPanel::AppSnackBarPanel(const QString& message, AppSnackBarTone tone, QWidget* parent)
    : QWidget(parent), m_message(message), m_tone(tone) {
    setObjectName(QStringLiteral("app-snack-bar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Padding, badge and gap take 2 * 14 + 38 + 12 = 78, so a 460 px panel leaves 382 px for text.
// qMax keeps the line width positive when the panel is narrower than that.
QStringList AppSnackBarPanel::visibleLines(int width) const {
    const int textWidth = qMax(1, width - 2 * kPadH - kBadge - kGap);
    QTextLayout layout(m_message, messageFont());
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(textWidth);
        // Two lines are already stored. The rest is taken up to the end of the message, not just
        // this line's length, so that text beyond it triggers the ellipsis.
        if (lines.size() == 2) {
            // The third line takes the rest and ends with an ellipsis when it overflows.
            const QString rest = m_message.mid(line.textStart()).simplified();
            lines << QFontMetrics(messageFont()).elidedText(rest, Qt::ElideRight, textWidth);
            break;
        }
        lines << m_message.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty()) lines << QString();
    return lines;
}

// The badge sets the minimum: one or two lines (18 or 36 px) give 38 + 24 = 62, three lines give
// 54 + 24 = 78.
int AppSnackBarPanel::heightForWidth(int width) const {
    const int textHeight = int(visibleLines(width).size() * lineHeight());
    return qMax(kBadge, textHeight) + 2 * kPadV;
}

void AppSnackBarPanel::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    const SnackBarPalette palette = snackBarPaletteFor(theme.preset);
    const QColor tone = toneColor(m_tone, theme);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the 1 px border, which is centred on the outline, is not cut off at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, palette.gradientStart);
    g.setColorAt(1, palette.gradientEnd);
    p.setBrush(g);
    p.setPen(QPen(lerpColor(palette.borderBase, tone, 0.32), 1));
    p.drawRoundedRect(box, kRadius, kRadius);

    const QRectF badge(kPadH, (height() - kBadge) / 2.0, kBadge, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(lerpColor(palette.iconBadgeBase, tone, 0.2));
    p.drawRoundedRect(badge, 14, 14);
    paintGlyph(p, toneGlyph(m_tone), badge.adjusted(10, 10, -10, -10), tone);

    // Broken again for the actual width by the same rules that set the height. The block is
    // centred: one line in a 62 px panel starts at (62 - 18) / 2 = 22.
    const QStringList lines = visibleLines(width());
    const qreal lh = lineHeight();
    const int textLeft = kPadH + kBadge + kGap;
    qreal y = (height() - lines.size() * lh) / 2.0;
    p.setFont(messageFont());
    p.setPen(palette.text);
    for (const QString& line : lines) {
        p.drawText(QRectF(textLeft, y, width() - textLeft - kPadH, lh),
                   Qt::AlignVCenter | Qt::AlignLeft, line);
        y += lh;
    }
}

AppSnackBarPanel* buildAppSnackBar(QWidget* context, const QString& message, AppSnackBarTone tone) {
    return new AppSnackBarPanel(message, tone, context);
}

// Creating the overlay is enough to start the toast's whole life. The host must not be null, since
// the event filter is installed on it.
AppSnackBarOverlay::AppSnackBarOverlay(QWidget* host, const QString& message, AppSnackBarTone tone)
    : QWidget(host) {
    setObjectName(QStringLiteral("app-snack-bar-overlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_panel = buildAppSnackBar(this, message, tone);
    m_displayTimer = new QTimer(this);
    m_displayTimer->setSingleShot(true);
    m_removalTimer = new QTimer(this);
    m_removalTimer->setSingleShot(true);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kFadeMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // The repaint is requested as well as the move, because the shadow's opacity can change while
    // the rounded position stays the same.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        place();
        update();
    });
    // The fade-out and the removal timer start together and both last 220 ms. The animation's own
    // end is no signal for removal, as it also comes after the fade-in.
    connect(m_displayTimer, &QTimer::timeout, this, [this] {
        animateTo(0);
        m_removalTimer->start(kFadeMs);
    });
    connect(m_removalTimer, &QTimer::timeout, this, [this] { deleteLater(); });
    host->installEventFilter(this);
    // m_progress is still 0 here, so the toast is first laid out fully transparent and slightly
    // above its resting place.
    place();
    show();
    raise();
    // Invisible for the first frame, then in.
    QTimer::singleShot(0, this, [this] { animateTo(1); });
    // Counted from creation, so the 3 s include the fade-in.
    m_displayTimer->start(kDisplayMs);
}

AppSnackBarOverlay::~AppSnackBarOverlay() = default;

// Still returns a toast that is fading out; null once it has been deleted.
AppSnackBarOverlay* AppSnackBarOverlay::current() {
    return currentToast().data();
}

// Starts from the progress reached so far, so a change of direction midway does not jump.
void AppSnackBarOverlay::animateTo(qreal target) {
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

// Derives all geometry and opacity from the host's size and m_progress, so it can be called at any
// time after the panel exists.
void AppSnackBarOverlay::place() {
    QWidget* host = parentWidget();
    if (!host) return;
    // A 400 px host gives 368, a 1000 px host the full 460; a host under 32 px gives 0 rather than
    // a negative width.
    const int width = qMax(0, qMin(460, host->width() - 32));
    const int panelHeight = m_panel->heightForWidth(width);
    m_panel->setGeometry(kShadowPad, 0, width, panelHeight);
    // The toast starts 12 % of its height higher: for 62 px that is -7.44, rounded to -7, so y
    // runs from 3 to 10.
    const int slide = int(std::round(-(1.0 - m_progress) * 0.12 * panelHeight));
    // The overlay is wider than the panel by the shadow's room on both sides. Taking kShadowPad
    // off x cancels the panel's own offset, which keeps the panel itself centred.
    setGeometry((host->width() - width) / 2 - kShadowPad, 10 + slide, width + 2 * kShadowPad,
                panelHeight + kShadowPad + 12);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_panel->graphicsEffect());
    // The effect is dropped at full opacity, so the resting panel is painted directly instead of
    // through an offscreen pixmap. The fade-out creates a new one.
    if (m_progress >= 1.0) {
        if (effect) m_panel->setGraphicsEffect(nullptr);
    } else {
        if (!effect) {
            effect = new QGraphicsOpacityEffect(m_panel);
            m_panel->setGraphicsEffect(effect);
        }
        effect->setOpacity(m_progress);
    }
}

void AppSnackBarOverlay::paintEvent(QPaintEvent*) {
    const SnackBarPalette palette = snackBarPaletteFor(ThemeHub::current().preset);
    const QImage shadow = softShadow(m_panel->size(), kRadius, palette.shadow, 18);
    // The shadow image extends beyond the panel equally on both sides; half the excess lines it up
    // again before it is moved 12 px down.
    const int pad = (shadow.width() - m_panel->width()) / 2;
    QPainter p(this);
    // The panel's opacity effect does not cover what the overlay paints, so the shadow has to be
    // faded here.
    p.setOpacity(m_progress);
    p.drawImage(m_panel->pos() + QPoint(-pad, 12 - pad), shadow);
}

// A new host width can also change the line breaks and so the panel's height, which place() works
// out afresh.
bool AppSnackBarOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void showAppSnackBar(QWidget* context, const QString& message, AppSnackBarTone tone) {
    QWidget* host = overlayHostFor(context);
    if (!host) return;
    // One toast at a time: the previous one goes at once, without animation.
    if (auto& current = currentToast(); current) delete current.data();
    // The old toast has been deleted by now, which also cancelled its timers, as they are its
    // children.
    currentToast() = new AppSnackBarOverlay(host, message, tone);
}

}  // namespace velmora
