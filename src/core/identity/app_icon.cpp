/*
 * Produces the app icon pictures and the text names of the icon settings. A preset is painted in
 * two layers, first a gradient set pixel by pixel, then antialiased shapes on top; a picture from
 * elsewhere is cropped and scaled instead. Both ways end in a square of kSize in the same pixel
 * format, so users of the result need not tell them apart.
 */
#include "core/identity/app_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {

// The return after the switch serves values outside the enum.
QString toName(AppIconPreset preset) {
    switch (preset) {
    case AppIconPreset::orbital: return QStringLiteral("orbital");
    case AppIconPreset::sunrise: return QStringLiteral("sunrise");
    case AppIconPreset::neonPulse: return QStringLiteral("neonPulse");
    case AppIconPreset::terminalCore: return QStringLiteral("terminalCore");
    case AppIconPreset::navigator: return QStringLiteral("navigator");
    }
    return QStringLiteral("orbital");
}

QString toName(AppIconMode mode) {
    return mode == AppIconMode::custom ? QStringLiteral("custom") : QStringLiteral("preset");
}

// Searching through toName() keeps both directions in step: a new preset needs its name there and
// its place in allAppIconPresets. The match is case-sensitive.
std::optional<AppIconPreset> appIconPresetFromName(const QString& name) {
    for (AppIconPreset p : allAppIconPresets) {
        if (toName(p) == name) return p;
    }
    return std::nullopt;
}

std::optional<AppIconMode> appIconModeFromName(const QString& name) {
    if (name == QLatin1String("preset")) return AppIconMode::preset;
    if (name == QLatin1String("custom")) return AppIconMode::custom;
    return std::nullopt;
}

// The modification time is part of the key, so a file overwritten under the same path gets a new
// one, such as "/a.png#1700#custom#orbital".
QString AppIconSelection::cacheKey() const {
    return iconFilePath + QLatin1Char('#') + QString::number(iconModifiedMillis) + QLatin1Char('#') +
           toName(mode) + QLatin1Char('#') + toName(preset);
}

// The stops are spread evenly over 0 to 1, and there must be at least one. With three stops and t
// = 0.75 a segment is 0.5 long, i is 1 and local is 0.5: half way between the second and third
// colour.
QRgb sampleIconGradient(const std::vector<QRgb>& stops, double t) {
    // With a single stop, the segment length below would divide by zero.
    if (stops.size() == 1) return stops.front();
    const int n = int(stops.size());
    t = std::clamp(t, 0.0, 1.0);
    const double segment = 1.0 / (n - 1);
    // At t = 1 the floor gives n - 1, which has no right neighbour. Held at n - 2, local becomes 1
    // and the last stop comes out exactly.
    const int i = std::clamp(int(std::floor(t / segment)), 0, n - 2);
    const double local = (t - i * segment) / segment;
    auto mix = [local](int a, int b) { return int(std::round(a + (b - a) * local)); };
    const QRgb a = stops[size_t(i)], b = stops[size_t(i) + 1];
    // qRgb() sets full opacity, so the alpha of the stops has no effect.
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

namespace {

constexpr int kSize = appIconPictureSize;

// Dividing by height - 1 makes the last row hit the last stop; the image must be more than one row
// high.
void fillVertical(QImage& img, const std::vector<QRgb>& stops) {
    for (int y = 0; y < img.height(); ++y) {
        const QRgb c = sampleIconGradient(stops, double(y) / (img.height() - 1));
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, c);
    }
}

void fillDiagonal(QImage& img, const std::vector<QRgb>& stops) {
    // The largest x + y, in the bottom right corner, so that corner gets the last stop and the top
    // left one the first.
    const double span = img.width() + img.height() - 2;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, sampleIconGradient(stops, (x + y) / span));
    }
}

// QColor::fromRgb() ignores the alpha bits, so colours may be written as 0xRRGGBB and take their
// opacity from alpha.
QColor rgb(QRgb v, int alpha = 255) {
    QColor c = QColor::fromRgb(v);
    c.setAlpha(alpha);
    return c;
}

// Rectangles are named by their corner pixels, both included.
QRectF pixelRect(int x1, int y1, int x2, int y2) { return QRectF(x1, y1, x2 - x1 + 1, y2 - y1 + 1); }

void ring(QPainter& p, QPointF c, qreal r, const QColor& color) {
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
}

void disc(QPainter& p, QPointF c, qreal r, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, r, r);
}

void filledRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Caps the radius at half the shorter side, so an oversized one gives a pill: the 165 by 17
    // bar drawn with radius 999 gets 8.5.
    const qreal rr = qMin(radius, qMin(r.width(), r.height()) / 2);
    p.drawRoundedRect(r, rr, rr);
}

// The line is centred on the edge of r, so half the thickness lies outside it.
void frame(QPainter& p, const QRectF& r, qreal radius, qreal thickness, const QColor& color) {
    p.setPen(QPen(color, thickness));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, radius, radius);
}

// Round caps reach half the thickness past both ends, which closes the corner where two strokes
// share an end point.
void stroke(QPainter& p, QPointF a, QPointF b, qreal thickness, const QColor& color) {
    p.setPen(QPen(color, thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
}

}  // namespace

// The shapes sit at fixed coordinates around the centre (128, 128) and don't follow a change of
// kSize. A new preset needs a case in both switches, one for the background and one for the
// shapes.
QImage renderAppIconPreset(AppIconPreset preset) {
    // The constructor leaves the pixels undefined; the gradient has to cover them all before
    // shapes are blended over it.
    QImage img(kSize, kSize, QImage::Format_ARGB32);
    switch (preset) {
    case AppIconPreset::orbital: fillDiagonal(img, {0xFF315CFF, 0xFF4E84FF, 0xFF8CC8FF}); break;
    case AppIconPreset::sunrise: fillVertical(img, {0xFFFFF2D8, 0xFFFFC987, 0xFFFF9A5A}); break;
    case AppIconPreset::neonPulse: fillDiagonal(img, {0xFF0D041A, 0xFF1B0A2A, 0xFF290D3A}); break;
    case AppIconPreset::terminalCore: fillVertical(img, {0xFF051105, 0xFF081808, 0xFF041004}); break;
    case AppIconPreset::navigator: fillDiagonal(img, {0xFFF7FBFF, 0xFFDDE9FF, 0xFFB7D1FF}); break;
    }
    {
        // The block ends the painter's life before the image is converted below.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        switch (preset) {
        case AppIconPreset::orbital:
            ring(p, {128, 128}, 78, rgb(0xFFFFFF, 170));
            disc(p, {182, 74}, 12, Qt::white);
            filledRounded(p, pixelRect(92, 92, 164, 170), 18, Qt::white);
            for (int y : {114, 132, 150}) {
                p.setPen(QPen(rgb(0x315CFF), 8, Qt::SolidLine, Qt::FlatCap));
                p.drawLine(QPointF(104, y), QPointF(152, y));
            }
            break;
        case AppIconPreset::sunrise:
            filledRounded(p, pixelRect(46, 176, 210, 192), 999, rgb(0xFFFFFF, 180));
            disc(p, {128, 152}, 46, rgb(0xFFF7EA));
            // Has the colour of the disc below it, so the two merge into one shape.
            filledRounded(p, pixelRect(92, 78, 164, 156), 18, rgb(0xFFF7EA));
            for (int y : {106, 126}) {
                p.setPen(QPen(rgb(0x8E451A), 6, Qt::SolidLine, Qt::FlatCap));
                p.drawLine(QPointF(108, y), QPointF(148, y));
            }
            break;
        case AppIconPreset::neonPulse:
            frame(p, pixelRect(48, 48, 208, 208), 28, 6, rgb(0x00F6FF, 200));
            // Drawn after the frame to cover its top left corner.
            p.fillRect(pixelRect(42, 42, 90, 58), rgb(0xFF47A6));
            stroke(p, {148, 84}, {112, 134}, 18, rgb(0x00F6FF));
            stroke(p, {112, 134}, {150, 134}, 18, rgb(0x00F6FF));
            stroke(p, {150, 134}, {108, 188}, 18, rgb(0x00F6FF));
            break;
        case AppIconPreset::terminalCore:
            frame(p, pixelRect(42, 42, 214, 214), 24, 6, rgb(0x5CFF6A, 160));
            stroke(p, {88, 120}, {116, 144}, 10, rgb(0x5CFF6A));
            stroke(p, {88, 168}, {116, 144}, 10, rgb(0x5CFF6A));
            stroke(p, {130, 172}, {170, 172}, 10, rgb(0x5CFF6A));
            stroke(p, {160, 132}, {176, 188}, 8, rgb(0x5CFF6A));
            break;
        case AppIconPreset::navigator:
            frame(p, pixelRect(40, 40, 216, 216), 30, 5, rgb(0x4A63FF, 110));
            ring(p, {128, 128}, 58, rgb(0x315CFF, 180));
            stroke(p, {128, 86}, {166, 160}, 14, rgb(0x315CFF));
            stroke(p, {166, 160}, {126, 142}, 14, rgb(0x315CFF));
            break;
        }
    }
    // RGBA8888 has a fixed byte order in memory, whereas ARGB32 depends on the machine's
    // endianness.
    return img.convertToFormat(QImage::Format_RGBA8888);
}

// Cuts the largest centred square before scaling, so nothing is distorted: a 400 by 300 picture
// loses 50 columns on each side.
QImage normalizeAppIcon(const QImage& picture) {
    const int side = qMin(picture.width(), picture.height());
    const QImage square = picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    return square.scaled(kSize, kSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace velmora
