/*
 * Paints a decorated page background for each theme preset and the frosted panels that lie on it.
 * ThemedShellBackground gets its picture through refreshCache(), which tries its own copy, then
 * the one shared between shells, then one begun on a worker by resizeEvent(), and paints afresh
 * only when none fits. A ShellGlassPanel finds the background among its parents and draws the
 * matching part of its blurred picture under a tint, while the background paints the panels'
 * shadows. The worker uses copies alone; the shared state has no locks and belongs to the widgets'
 * thread.
 */
#include "kit/themed_shell_background.h"

#include "kit/image_blur.h"
#include "kit/theme_hub.h"

#include <QFuture>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QResizeEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace velmora {
namespace {

constexpr qreal kPi = 3.14159265358979323846;

// Angles are clockwise radians from +x (y down); Qt counts degrees counter-clockwise.
qreal qtDegrees(qreal radians) {
    // A quarter turn clockwise, π/2, becomes -90, which Qt also draws pointing down.
    return -radians * 180.0 / kPi;
}

void strokeArc(QPainter& p, const QRectF& box, qreal start, qreal sweep, const QColor& color,
               qreal width) {
    QPainterPath path;
    // Without this move the path would begin with a line from the origin to the arc.
    path.arcMoveTo(box, qtDegrees(start));
    path.arcTo(box, qtDegrees(start), qtDegrees(sweep));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(path);
}

void arcAround(QPainter& p, QPointF centre, qreal radius, qreal start, qreal sweep,
               const QColor& color, qreal width) {
    strokeArc(p, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), start,
              sweep, color, width);
}

// Leaves its brush set and the pen off, so code that strokes a curve after it has to set both
// again.
void circle(QPainter& p, QPointF centre, qreal radius, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, radius, radius);
}

void line(QPainter& p, QPointF a, QPointF b, const QColor& color, qreal width,
          Qt::PenCapStyle cap = Qt::FlatCap) {
    p.setPen(QPen(color, width, Qt::SolidLine, cap));
    p.drawLine(a, b);
}

QLinearGradient horizontalGradient(const QRectF& r, std::initializer_list<QColor> colors) {
    QLinearGradient g(r.topLeft(), r.topRight());
    const int n = int(colors.size());
    int i = 0;
    // Three colours land at 0, 0.5 and 1; a single one is put at 0, as n - 1 would divide by zero.
    for (const QColor& c : colors) g.setColorAt(n == 1 ? 0 : qreal(i++) / (n - 1), c);
    return g;
}

void paintDaylight(QPainter& p, qreal w, qreal h, const ThemePainterColors& c) {
    circle(p, {w - 80, 70}, 96, c.first);
    circle(p, {w - 110, 86}, 56, c.second);
    // Angles 4.0 to 5.5 cover the top of each ellipse, so these are shallow crests; a height of
    // 800 gives eight of them, from 496 to 790.
    for (qreal y = 0.62 * h; y < h; y += 42) {
        strokeArc(p, QRectF(-0.05 * w, y, 0.7 * w, 120), 4.0, 1.5, c.third, 1.1);
    }
    const QRectF beam(w - 220, 0, 200, 0.5 * h);
    p.fillRect(beam, horizontalGradient(beam, {withAlpha(c.first, 0), withAlpha(c.first, 0.26),
                                               withAlpha(c.first, 0)}));
}

void paintGirlPink(QPainter& p, qreal w, qreal h, const ThemePainterColors& c) {
    circle(p, {w - 92, 84}, 92, c.second);
    circle(p, {w - 128, 66}, 44, withAlpha(c.first, 0.58));
    // Starts and ends 24 pixels outside the window, so the line shows no ends.
    QPainterPath one(QPointF(-24, 0.34 * h));
    one.quadTo(0.16 * w, 0.22 * h, 0.3 * w, 0.3 * h);
    one.quadTo(0.46 * w, 0.38 * h, 0.62 * w, 0.28 * h);
    one.quadTo(0.82 * w, 0.16 * h, w + 24, 0.25 * h);
    QPainterPath two(QPointF(0.12 * w, h));
    two.quadTo(0.3 * w, 0.82 * h, 0.48 * w, 0.9 * h);
    two.quadTo(0.7 * w, 0.98 * h, 0.92 * w, 0.82 * h);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.third, 1.4));
    p.drawPath(one);
    p.drawPath(two);
    const QColor sparkle = withAlpha(c.first, 0.5);
    for (QPointF pt : {QPointF(42, 54), QPointF(96, 96), QPointF(0.78 * w, 0.62 * h),
                       QPointF(0.56 * w, 0.78 * h)}) {
        line(p, pt - QPointF(5, 0), pt + QPointF(5, 0), sparkle, 1.1, Qt::RoundCap);
        line(p, pt - QPointF(0, 5), pt + QPointF(0, 5), sparkle, 1.1, Qt::RoundCap);
    }
}

void paintBarbie(QPainter& p, qreal w, qreal h, const ThemePainterColors& c) {
    const QRectF band(0.56 * w, -10, 0.32 * w, h);
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, withAlpha(c.first, 0));
    g.setColorAt(0.5, withAlpha(c.first, 0.42));
    g.setColorAt(1, withAlpha(c.first, 0));
    p.fillRect(band, g);
    // Each stripe reaches 88 pixels to the right of x, so the loop starts left of the window to
    // fill its left edge.
    for (qreal x = -120; x < w + 120; x += 58) {
        line(p, {x, 0.18 * h}, {x + 88, 0.02 * h}, c.second, 2.2, Qt::RoundCap);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.third, 1.6));
    p.drawRoundedRect(QRectF(18, 18, w - 36, h - 36), 24, 24);
    circle(p, {w - 54, 44}, 9, withAlpha(c.first, 0.6));
    circle(p, {w - 82, 44}, 5, withAlpha(c.second, 0.72));
}

void paintKidPink(QPainter& p, qreal w, qreal h, const ThemePainterColors& c) {
    circle(p, {58, 66}, 34, c.first);
    circle(p, {w - 92, 84}, 48, c.first);
    circle(p, {0.78 * w, 0.74 * h}, 26, c.first);
    for (QPointF pt :
         {QPointF(124, 54), QPointF(0.28 * w, 94), QPointF(0.58 * w, 52), QPointF(0.86 * w, 132),
          QPointF(0.34 * w, 0.76 * h), QPointF(0.7 * w, 0.88 * h)}) {
        line(p, pt + QPointF(-6, -3), pt + QPointF(6, 3), c.second, 4, Qt::RoundCap);
    }
    QPainterPath wave(QPointF(18, 0.58 * h));
    wave.quadTo(0.22 * w, 0.48 * h, 0.34 * w, 0.6 * h);
    wave.quadTo(0.48 * w, 0.72 * h, 0.68 * w, 0.54 * h);
    wave.quadTo(0.84 * w, 0.42 * h, w - 18, 0.5 * h);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.third, 1.2));
    p.drawPath(wave);
}

void paintHappyBoy(QPainter& p, qreal w, qreal h, const ThemePainterColors& c) {
    for (qreal x = -60; x < w + 60; x += 86) line(p, {x, h}, {x + 54, 0.42 * h}, c.first, 20);
    circle(p, {74, 78}, 42, withAlpha(c.second, 0.72));
    const qreal s = qMin(w, h);
    arcAround(p, {0.82 * w, 0.2 * h}, 0.18 * s, 2.8, 2.2, c.third, 1.4);
    arcAround(p, {0.22 * w, 0.84 * h}, 0.24 * s, 5.1, 1.7, c.third, 1.4);
}

void paintStars(QPainter& p, std::initializer_list<QPointF> points, const QColor& third,
                qreal dotRadius, qreal lineAlpha) {
    for (QPointF pt : points) {
        circle(p, pt, dotRadius, third);
        line(p, pt - QPointF(4, 0), pt + QPointF(4, 0), withAlpha(third, lineAlpha), 0.9);
    }
}

void paintNight(QPainter& p, qreal w, qreal h, const ThemePainterColors& c) {
    circle(p, {92, 82}, 58, c.first);
    circle(p, {102, 74}, 28, withAlpha(c.second, 0.85));
    const qreal s = qMin(w, h);
    arcAround(p, {0.82 * w, 0.22 * h}, 0.28 * s, 2.8, 2.1, c.second, 1.1);
    arcAround(p, {0.14 * w, 0.88 * h}, 0.22 * s, 4.9, 1.7, c.second, 1.1);
    paintStars(p,
               {QPointF(180, 54), QPointF(0.28 * w, 90), QPointF(0.55 * w, 42),
                QPointF(0.74 * w, 76), QPointF(0.88 * w, 116), QPointF(0.62 * w, 0.72 * h),
                QPointF(0.24 * w, 0.68 * h), QPointF(0.86 * w, 0.82 * h)},
               c.third, 1.7, 0.45);
}

void paintCyberpunk(QPainter& p, qreal w, qreal h, const ThemePainterColors& c) {
    QPainterPath beam;
    beam.moveTo(0.58 * w, 0);
    beam.lineTo(0.78 * w, 0);
    beam.lineTo(0.52 * w, 0.42 * h);
    beam.lineTo(0.32 * w, 0.42 * h);
    beam.closeSubpath();
    // Outside this rectangle the gradient keeps its transparent end colours. At a width of 1000 it
    // spans 520 to 740, while the beam runs from 580–780 at the top to 320–520 at its foot, so the
    // beam fades out on the way down.
    const QRectF shader(0.52 * w, -20, 220, 0.6 * h);
    p.setPen(Qt::NoPen);
    p.setBrush(
        horizontalGradient(shader, {withAlpha(c.second, 0), c.second, withAlpha(c.first, 0)}));
    p.drawPath(beam);
    for (qreal y = 0.7 * h; y < h; y += 20) line(p, {0, y}, {w, y}, c.third, 1);
    const QColor converging = withAlpha(c.third, 0.75);
    for (qreal x = 0; x < w; x += 40) {
        // Spreads the feet by 1.3 from the middle, like a floor in perspective: at a width of
        // 1000, x = 0 ends at -150, 500 stays and 960 ends at 1098.
        line(p, {x, 0.7 * h}, {(x - 0.5 * w) * 1.3 + 0.5 * w, h}, converging, 1);
    }
    line(p, {34, 62}, {0.28 * w, 62}, withAlpha(c.first, 0.6), 2.2);
    line(p, {w - 160, h - 50}, {w - 34, h - 50}, withAlpha(c.second, 0.6), 2.2);
}

void paintHacker(QPainter& p, qreal w, qreal h, const ThemePainterColors& c) {
    for (qreal y = 0; y < h; y += 14) line(p, {0, y}, {w, y}, c.third, 1);
    const QColor column = withAlpha(c.second, 0.26);
    const QColor block = withAlpha(c.first, 0.2);
    for (qreal f : {0.08, 0.19, 0.31, 0.74, 0.86}) {
        const qreal x = f * w;
        line(p, {x, 0}, {x, 0.56 * h}, column, 2);
        for (qreal y = 18; y < 0.5 * h; y += 26) p.fillRect(QRectF(x - 7, y - 4, 14, 8), block);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(c.first, 0.42), 1.4));
    p.drawRect(QRectF(18, 18, w - 36, h - 36));
}

// a and b are 1 or -1 and mirror the bracket: with -1 and 1 at (w - 26, 24) the arms run left to w
// - 70 and down to 68, with the short inner bar at 38.
void cornerBracket(QPainter& p, QPointF pt, qreal a, qreal b, const QColor& color) {
    line(p, pt, pt + QPointF(44 * a, 0), color, 1.7, Qt::SquareCap);
    line(p, pt, pt + QPointF(0, 44 * b), color, 1.7, Qt::SquareCap);
    line(p, pt + QPointF(0, 14 * b), pt + QPointF(22 * a, 14 * b), color, 1.1, Qt::SquareCap);
}

void paintSpaceLines(QPainter& p, qreal w, qreal h, const ThemePainterColors& c) {
    const QColor grid = withAlpha(c.second, 0.36);
    for (qreal x = 28; x < w; x += 52) line(p, {x, 0}, {x, h}, grid, 1);
    for (qreal y = 32; y < h; y += 52) line(p, {0, y}, {w, y}, grid, 1);
    const qreal s = qMin(w, h);
    // -0.35 begins about 20° above the right-hand side, and the sweep of 2.6 runs clockwise
    // through the bottom to about 129°.
    arcAround(p, {0.1 * w, 0.18 * h}, 0.34 * s, -0.35, 2.6, c.first, 1.4);
    arcAround(p, {0.92 * w, 0.84 * h}, 0.27 * s, 2.5, 2.7, c.first, 1.4);
    arcAround(p, {0.78 * w, 0.12 * h}, 0.18 * s, 2.2, 2.15, c.first, 1.4);
    const QColor bracket = withAlpha(c.first, 0.78);
    cornerBracket(p, {26, 24}, 1, 1, bracket);
    cornerBracket(p, {w - 26, 24}, -1, 1, bracket);
    cornerBracket(p, {26, h - 24}, 1, -1, bracket);
    paintStars(
        p,
        {QPointF(0.18 * w, 0.22 * h), QPointF(0.28 * w, 0.12 * h), QPointF(0.42 * w, 0.31 * h),
         QPointF(0.62 * w, 0.17 * h), QPointF(0.74 * w, 0.28 * h), QPointF(0.83 * w, 0.11 * h),
         QPointF(0.58 * w, 0.68 * h), QPointF(0.21 * w, 0.74 * h), QPointF(0.86 * w, 0.72 * h)},
        c.third, 1.65, 0.5);
}

// Runs from corner to corner. Stops, when given, have to be as many as the colours, since the
// iterator moves on with each colour unchecked; without them the division needs at least two
// colours.
QLinearGradient diagonal(const QSizeF& size, std::initializer_list<QColor> colors,
                         std::initializer_list<qreal> stops = {}) {
    QLinearGradient g(QPointF(0, 0), QPointF(size.width(), size.height()));
    const int n = int(colors.size());
    auto stop = stops.begin();
    int i = 0;
    for (const QColor& c : colors) {
        g.setColorAt(stops.size() ? *stop++ : qreal(i) / (n - 1), c);
        ++i;
    }
    return g;
}

// Needs two colours or more: a single one would divide zero by zero.
QLinearGradient vertical(const QSizeF& size, std::initializer_list<QColor> colors) {
    QLinearGradient g(QPointF(0, 0), QPointF(0, size.height()));
    const int n = int(colors.size());
    int i = 0;
    for (const QColor& c : colors) g.setColorAt(qreal(i++) / (n - 1), c);
    return g;
}

QRadialGradient radial(const QSizeF& size, qreal ax, qreal ay, qreal radiusFactor,
                       std::initializer_list<QColor> colors, std::initializer_list<qreal> stops) {
    // ax and ay run from -1 at the left or top edge over 0 in the middle to 1: at a width of 1000,
    // -0.85 puts the centre at 75.
    const QPointF centre(size.width() * (1 + ax) / 2, size.height() * (1 + ay) / 2);
    QRadialGradient g(centre, radiusFactor * qMin(size.width(), size.height()));
    auto stop = stops.begin();
    for (const QColor& c : colors) g.setColorAt(*stop++, c);
    return g;
}

QColor hex(quint32 v) {
    // fromRgba() keeps the top byte as alpha, which QColor's constructor for a QRgb would ignore.
    return QColor::fromRgba(v);
}

}  // namespace

// Fills three slots by position, not by role: the decoration of the same preset decides what each
// one paints. Night and space lines take outlineVariant second and secondary third, daylight the
// other way round, so a change here has to be read together with that preset's paint function.
ThemePainterColors painterColorsFor(const DiaryTheme& theme) {
    const auto& s = theme.scheme;
    switch (theme.preset) {
        case DiaryThemePreset::daylight:
            return {withAlpha(s.primary, 0.06), withAlpha(s.secondary, 0.08),
                    withAlpha(s.outlineVariant, 0.18)};
        case DiaryThemePreset::girlPink:
            return {withAlpha(s.primary, 0.16), withAlpha(s.secondary, 0.26),
                    withAlpha(s.outlineVariant, 0.36)};
        case DiaryThemePreset::barbieShockPink:
            return {withAlpha(s.primary, 0.28), withAlpha(s.secondary, 0.24),
                    withAlpha(s.primary, 0.12)};
        case DiaryThemePreset::kidPink:
            return {withAlpha(s.primary, 0.18), withAlpha(s.secondary, 0.24),
                    withAlpha(s.outlineVariant, 0.28)};
        case DiaryThemePreset::happyBoy:
            return {withAlpha(s.primary, 0.2), withAlpha(s.secondary, 0.24),
                    withAlpha(s.outlineVariant, 0.28)};
        case DiaryThemePreset::night:
            return {withAlpha(s.primary, 0.2), withAlpha(s.outlineVariant, 0.45),
                    withAlpha(s.secondary, 0.34)};
        case DiaryThemePreset::cyberpunk:
            return {withAlpha(s.primary, 0.32), withAlpha(s.secondary, 0.28),
                    withAlpha(s.primary, 0.16)};
        case DiaryThemePreset::hacker:
            return {withAlpha(s.primary, 0.24), withAlpha(s.secondary, 0.18),
                    withAlpha(s.primary, 0.08)};
        case DiaryThemePreset::spaceLines:
            return {withAlpha(s.primary, 0.14), withAlpha(s.outlineVariant, 0.52),
                    withAlpha(s.secondary, 0.22)};
    }
    return {};
}

// The daylight and night gradients have translucent stops that let what lies beneath show through,
// so paintBackground() fills the image with the page colour first.
void paintThemeGradient(QPainter& p, const QSizeF& size, const DiaryTheme& theme) {
    const QRectF area(QPointF(0, 0), size);
    const auto& s = theme.scheme;
    const QColor page = theme.pageBackground;
    switch (theme.preset) {
        case DiaryThemePreset::daylight:
            p.fillRect(area, diagonal(size, {page, withAlpha(s.primaryContainer, 0.34), page},
                                      {0, 0.3, 1}));
            break;
        case DiaryThemePreset::girlPink:
            p.fillRect(area, diagonal(size, {hex(0xFFFFF6FB), hex(0xFFFFE8F3), hex(0xFFFFFBFE)}));
            break;
        case DiaryThemePreset::barbieShockPink:
            p.fillRect(area, diagonal(size, {hex(0xFFFFE8F6), hex(0xFFFFD2EC), hex(0xFFFFF6FB)}));
            break;
        case DiaryThemePreset::kidPink:
            p.fillRect(area, vertical(size, {hex(0xFFFFF9EF), hex(0xFFFFF1F7), hex(0xFFFFFEFB)}));
            break;
        case DiaryThemePreset::happyBoy:
            p.fillRect(area, diagonal(size, {hex(0xFFF4FBFF), hex(0xFFE9F5FF), hex(0xFFFFFCF2)}));
            break;
        case DiaryThemePreset::night:
            p.fillRect(area,
                       radial(size, -0.85, -0.9, 1.5,
                              {withAlpha(s.primary, 0.18), page, hex(0xFF091019)}, {0, 0.45, 1}));
            break;
        case DiaryThemePreset::cyberpunk:
            p.fillRect(area, diagonal(size, {hex(0xFF080111), hex(0xFF170A2B), hex(0xFF090312)}));
            break;
        case DiaryThemePreset::hacker:
            p.fillRect(area,
                       radial(size, 0, -0.95, 1.8,
                              {hex(0xFF0A170A), hex(0xFF041004), hex(0xFF020502)}, {0, 0.42, 1}));
            break;
        case DiaryThemePreset::spaceLines:
            p.fillRect(area, vertical(size, {hex(0xFFF8FAFF), page}));
            break;
    }
}

void paintThemeDecoration(QPainter& p, const QSizeF& size, DiaryThemePreset preset,
                          const ThemePainterColors& colors) {
    const qreal w = size.width(), h = size.height();
    if (w <= 0 || h <= 0) return;
    // The functions below change pen, brush and hints freely; the caller gets its own back.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (preset) {
        case DiaryThemePreset::daylight:
            paintDaylight(p, w, h, colors);
            break;
        case DiaryThemePreset::girlPink:
            paintGirlPink(p, w, h, colors);
            break;
        case DiaryThemePreset::barbieShockPink:
            paintBarbie(p, w, h, colors);
            break;
        case DiaryThemePreset::kidPink:
            paintKidPink(p, w, h, colors);
            break;
        case DiaryThemePreset::happyBoy:
            paintHappyBoy(p, w, h, colors);
            break;
        case DiaryThemePreset::night:
            paintNight(p, w, h, colors);
            break;
        case DiaryThemePreset::cyberpunk:
            paintCyberpunk(p, w, h, colors);
            break;
        case DiaryThemePreset::hacker:
            paintHacker(p, w, h, colors);
            break;
        case DiaryThemePreset::spaceLines:
            paintSpaceLines(p, w, h, colors);
            break;
    }
    p.restore();
}

ThemedShellBackground::ThemedShellBackground(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("themed-shell-background"));
    // Promises Qt that paintEvent() covers every pixel, so nothing is erased beneath it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Asking for a repaint is enough: refreshCache() compares the theme during the paint that
    // follows.
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] { update(); });
}

namespace {

// The last background painted, shared by every shell of that size and theme: each page has
// its shell, and a page opened over another would otherwise paint and blur the same picture
// again. Images share their pixels, so holding one costs nothing more.
struct PaintedBackground {
    QSize size;
    DiaryThemePreset preset = DiaryThemePreset::daylight;
    ThemePainterColors colors;
    // The gradients' own colours, which the painter's colours do not cover.
    ThemePainterColors gradient;
    QImage background;
    // Null until a glass panel first asks for it, unless the worker made it along with the
    // background.
    QImage blurred;
    // How many times smaller the blurred picture is than the background on each side.
    int blurFactor = 1;

    // What is to be painted, without the pictures.
    static PaintedBackground of(const QSize& s, const DiaryTheme& theme,
                                const ThemePainterColors& c) {
        return {s, theme.preset, c, gradientColors(theme), {}, {}, 1};
    }
    bool sameKind(const PaintedBackground& o) const {
        return size == o.size && preset == o.preset && colors == o.colors && gradient == o.gradient;
    }
    bool matches(const QSize& s, const DiaryTheme& theme, const ThemePainterColors& c) const {
        // A null background means nothing has been painted yet, even if the default fields happen
        // to equal the request.
        return !background.isNull() && sameKind(of(s, theme, c));
    }
    // The theme colours paintThemeGradient() reads. One more used there has to be added here, or a
    // picture in the old colour would count as a match.
    static ThemePainterColors gradientColors(const DiaryTheme& theme) {
        return {theme.pageBackground, theme.scheme.primaryContainer, theme.scheme.primary};
    }
};

PaintedBackground& lastPainted() {
    static PaintedBackground last;
    return last;
}

// Runs on the worker as well as in refreshCache(), so it works from its arguments alone and paints
// on a QImage, which Qt allows outside the GUI thread.
QImage paintBackground(const QSize& size, const DiaryTheme& theme,
                       const ThemePainterColors& colors) {
    // An empty size still gives a picture of 1 × 1, so the result is not null and refreshCache()
    // does not take it for unpainted.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(theme.pageBackground);
    QPainter p(&image);
    paintThemeGradient(p, QSizeF(size), theme);
    paintThemeDecoration(p, QSizeF(size), theme.preset, colors);
    return image;
}

// A background painted on a worker for a shell about to be shown: the first
// paint of a wide window would otherwise spend ten milliseconds on it once the
// window is laid out, while another core may have nothing to do.
struct AheadPainting {
    PaintedBackground what;  // its pictures stay empty
    QFuture<PaintedBackground> painted;
};

AheadPainting& aheadPainting() {
    static AheadPainting ahead;
    return ahead;
}

}  // namespace

void ThemedShellBackground::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only before the first paint: while a window is resized by hand, each
    // new size is painted where it is needed rather than on a worker whose
    // picture the next size makes useless.
    if (!m_background.isNull() || size().isEmpty()) return;
    const DiaryTheme& theme = ThemeHub::current();
    const ThemePainterColors colors = painterColorsFor(theme);
    if (lastPainted().matches(size(), theme, colors)) return;
    AheadPainting& ahead = aheadPainting();
    const PaintedBackground what = PaintedBackground::of(size(), theme, colors);
    // The same picture is already on its way, perhaps for another shell; a second run would repeat
    // the work.
    if (ahead.painted.isValid() && ahead.what.sameKind(what)) return;
    // There is one slot: a new request drops the old future, but does not stop its worker.
    ahead.what = what;
    // Captures copies, the theme included although the variable is a reference, so a publish()
    // meanwhile cannot change what the worker reads.
    ahead.painted = QtConcurrent::run([what, theme] {
        PaintedBackground done = what;
        done.background = paintBackground(what.size, theme, what.colors);
        // The glass panels of a first window ask for it on the same paint.
        done.blurred = gaussianBlurReduced(done.background, 22, &done.blurFactor);
        return done;
    });
}

void ThemedShellBackground::refreshCache() {
    const DiaryTheme& theme = ThemeHub::current();
    const ThemePainterColors colors = painterColorsFor(theme);
    // The painter is redrawn only when its colours or the size change.
    if (!m_background.isNull() && m_cachedSize == size() && m_cachedPreset == theme.preset &&
        m_cachedColors == colors) {
        return;
    }
    // Recorded before the branches below, as each of them leaves m_background matching these
    // values.
    m_cachedSize = size();
    m_cachedPreset = theme.preset;
    m_cachedColors = colors;
    PaintedBackground& last = lastPainted();
    if (last.matches(size(), theme, colors)) {
        m_background = last.background;
        m_blurred = last.blurred;
        m_blurFactor = last.blurFactor;
        return;
    }
    AheadPainting& ahead = aheadPainting();
    if (ahead.painted.isValid()) {
        if (ahead.what.sameKind(PaintedBackground::of(size(), theme, colors))) {
            // Waits for the worker, or paints here if it has not begun.
            last = ahead.painted.result();
            // Emptied once taken, so that the future does not keep the pictures alive after
            // lastPainted() has moved on.
            ahead = AheadPainting();
            m_background = last.background;
            m_blurred = last.blurred;
            m_blurFactor = last.blurFactor;
            return;
        }
        // One for a size or a theme no longer shown.
        if (ahead.painted.isFinished()) ahead = AheadPainting();
    }
    // A worker still busy with another look stays in its slot for a later pass to clear. The old
    // blur goes now, as blurredBackground() makes a new one only when it is null.
    m_blurred = QImage();
    m_background = paintBackground(size(), theme, colors);
    // of() leaves the blur empty, so the shared record cannot pair the former blur with this
    // background.
    last = PaintedBackground::of(size(), theme, colors);
    // Shares its pixels with m_background; blurredBackground() relies on that to recognise the
    // picture.
    last.background = m_background;
}

const QImage& ThemedShellBackground::backgroundImage() {
    refreshCache();
    return m_background;
}

// Blurs at the first request after a new background, if no shared blur fits. m_blurFactor belongs
// to the picture returned, so it has to be read after this call, not before.
const QImage& ThemedShellBackground::blurredBackground() {
    refreshCache();
    if (m_blurred.isNull()) {
        PaintedBackground& last = lastPainted();
        // Equal addresses mean that both images share one buffer; they differ once a shell of
        // another size or theme has replaced the shared record. constBits() gives the address
        // without detaching, as bits() would.
        const bool shared = last.background.constBits() == m_background.constBits();
        if (shared && !last.blurred.isNull()) {
            m_blurred = last.blurred;
            m_blurFactor = last.blurFactor;
        } else {
            // The 22 has to match the call in resizeEvent(), since either result may serve the
            // same panels.
            m_blurred = gaussianBlurReduced(m_background, 22, &m_blurFactor);
            if (shared) {
                last.blurred = m_blurred;
                last.blurFactor = m_blurFactor;
            }
        }
    }
    return m_blurred;
}

void ThemedShellBackground::paintEvent(QPaintEvent*) {
    refreshCache();
    QPainter p(this);
    // The picture covers the window: copied, not blended, on every scroll step.
    if (m_background.isNull() || ThemeHub::current().pageBackground.alpha() == 255)
        p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, m_background);
    // The shadows are translucent: in source mode they would replace the picture instead of
    // darkening it.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Painted here because a panel cannot draw outside its own rectangle.
    paintGlassShadows(p, this);
}

// Tints the card colour with a little primary, more in dark themes; paintEvent() then sets the
// opacity for each end of its gradient.
QColor ShellGlassPanel::baseColor(const DiaryTheme& theme) {
    return alphaBlend(withAlpha(theme.scheme.primary, theme.isDark() ? 0.06 : 0.018),
                      theme.cardColor());
}

namespace {
// Every glass panel in the program, oldest first: a background paints the
// shadows of its own on every scroll step of a list above it, and searching
// its whole tree of widgets for them each time costs more than the shadows.
QList<ShellGlassPanel*>& glassPanels() {
    // Holds the panels without owning them: the constructor adds and the destructor removes each
    // one, so the pointers here are to living widgets.
    static QList<ShellGlassPanel*> panels;
    return panels;
}
}  // namespace

ShellGlassPanel::ShellGlassPanel(QWidget* parent, qreal radius, bool outlined)
    : QWidget(parent), m_radius(radius), m_outlined(outlined) {
    setAttribute(Qt::WA_TranslucentBackground);
    repaintOnThemeChange(this);
    glassPanels().append(this);
}

ShellGlassPanel::~ShellGlassPanel() {
    // A pointer left behind would be dereferenced the next time shadows are painted.
    glassPanels().removeOne(this);
}

void ShellGlassPanel::setRadius(qreal radius) {
    m_radius = radius;
    update();
}

// Looks up the nearest one at each paint, so moving a panel to another parent needs no
// bookkeeping. Null for a panel outside any shell, which then shows its tint alone.
ThemedShellBackground* ShellGlassPanel::background() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* bg = qobject_cast<ThemedShellBackground*>(w)) return bg;
    }
    return nullptr;
}

void ShellGlassPanel::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    const bool dark = theme.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    if (auto* bg = background()) {
        const QImage& blurred = bg->blurredBackground();
        const qreal f = bg->blurFactor();
        const QPoint offset = mapTo(bg, QPoint(0, 0));
        p.save();
        p.setClipPath(clip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A panel of 300 × 200 at (120, 80) with a factor of 4 takes 75 × 50 at (30, 20) and
        // enlarges it, so the blur stays aligned with the picture behind.
        p.drawImage(box, blurred, QRectF(QPointF(offset) / f, box.size() / f));
        p.restore();
    }
    const QColor c = baseColor(theme);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, withAlpha(c, dark ? 0.62 : 0.5));
    g.setColorAt(1, withAlpha(c, dark ? 0.5 : 0.36));
    p.fillPath(clip, g);
    if (m_outlined) {
        p.setPen(QPen(withAlpha(theme.scheme.outlineVariant, dark ? 0.2 : 0.12), 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inwards puts the one-pixel pen on the pixels' centres and inside the
        // widget.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }
}

void paintGlassShadows(QPainter& p, QWidget* root) {
    const DiaryTheme& theme = ThemeHub::current();
    const QColor color = withAlpha(theme.scheme.shadow, theme.isDark() ? 0.16 : 0.03);
    for (ShellGlassPanel* panel : std::as_const(glassPanels())) {
        // The list spans every window, so panels of other shells are skipped here; isVisibleTo()
        // also leaves out those on a hidden page.
        if (!root->isAncestorOf(panel) || !panel->isVisibleTo(root) || panel->width() <= 0)
            continue;
        // The shadow has the panel's size and lies 12 pixels lower: a panel at (120, 80) casts it
        // from (120, 92). The panel then covers the middle with the blurred picture, which holds
        // no shadows.
        paintSoftShadow(p, QRect(panel->mapTo(root, QPoint(0, 12)), panel->size()), panel->radius(),
                        color, 24);
    }
}

}  // namespace velmora
