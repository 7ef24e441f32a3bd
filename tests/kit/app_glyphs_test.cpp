/*
 * Paints glyphs into transparent images and judges them by the alpha of the pixels, so no
 * reference pictures are needed. paintInBox draws one glyph in a box with free space around it and
 * returns how many pixels were touched inside and outside; the tests turn those counts into
 * limits. A second check uses single pixels to see where a glyph lands in a box that is not
 * square.
 */
#include "kit/app_glyphs.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Kept by hand: a glyph missing here is not checked. AppGlyph::none is left out because it must
// paint nothing, and it has its own check.
constexpr AppGlyph kEveryGlyph[] = {
    AppGlyph::house,
    AppGlyph::houseFilled,
    AppGlyph::pen,
    AppGlyph::bin,
    AppGlyph::binFilled,
    AppGlyph::gear,
    AppGlyph::gearFilled,
    AppGlyph::eye,
    AppGlyph::eyeOff,
    AppGlyph::infoOutline,
    AppGlyph::checkCircle,
    AppGlyph::warningTriangle,
    AppGlyph::errorCircle,
    AppGlyph::back,
    AppGlyph::close,
    AppGlyph::plus,
    AppGlyph::save,
    AppGlyph::place,
    AppGlyph::clock,
    AppGlyph::book,
    AppGlyph::calendar,
    AppGlyph::calendarDay,
    AppGlyph::grid,
    AppGlyph::chevronRight,
    AppGlyph::check,
    AppGlyph::brokenImage,
    AppGlyph::videocamOff,
    AppGlyph::mic,
    AppGlyph::playArrow,
    AppGlyph::playCircleFilled,
    AppGlyph::pause,
    AppGlyph::volume,
    AppGlyph::volumeOff,
    AppGlyph::fullscreen,
    AppGlyph::fullscreenExit,
    AppGlyph::bookFilled,
    AppGlyph::noteWithPen,
    AppGlyph::bolt,
    AppGlyph::compass,
    AppGlyph::photo,
    AppGlyph::camera,
    AppGlyph::videocam,
    AppGlyph::stop,
    AppGlyph::heart,
    AppGlyph::tag,
    AppGlyph::download,
    AppGlyph::photos,
    AppGlyph::upload,
    AppGlyph::lookBack,
};

struct Painted {
    int inside = 0;
    int outside = 0;
};

// Paints the glyph into a 32 px box in a larger transparent picture and counts
// the pixels it touched inside the box (one pixel of smoothing allowed) and
// beyond it.
Painted paintInBox(AppGlyph glyph) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        // Pen and brush differ from the red passed to paintGlyph, so a colour left behind by it
        // would be noticed.
        const QPen pen(Qt::blue, 3);
        p.setPen(pen);
        p.setBrush(Qt::green);
        paintGlyph(p, glyph, QRectF(16, 16, 32, 32), Qt::red);
        // The caller's painter is left as it was.
        EXPECT_EQ(p.pen(), pen);
        EXPECT_EQ(p.brush().color(), QColor(Qt::green));
        EXPECT_TRUE(p.transform().isIdentity());
    }
    // The box covers pixels 16 to 47 each way; one more on each side gives 15 to 48, which is 34
    // pixels.
    const QRect allowed(15, 15, 34, 34);
    Painted painted;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) continue;
            (allowed.contains(x, y) ? painted.inside : painted.outside)++;
        }
    }
    return painted;
}

TEST(AppGlyphs, EveryGlyphDrawsWithinItsBoxAndLeavesThePainterAsItWas) {
    for (AppGlyph glyph : kEveryGlyph) {
        // Failures name the glyph by its enum number.
        SCOPED_TRACE(int(glyph));
        const Painted painted = paintInBox(glyph);
        EXPECT_GT(painted.inside, 30);
        EXPECT_EQ(painted.outside, 0);
    }
    const Painted none = paintInBox(AppGlyph::none);
    EXPECT_EQ(none.inside + none.outside, 0);
}

// A wide box gets the glyph as a square in its middle.
TEST(AppGlyphs, AWideBoxCentresASquareGlyph) {
    QImage image(96, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        paintGlyph(p, AppGlyph::playCircleFilled, QRectF(0, 0, 96, 32), Qt::red);
    }
    // The 32 px square sits at x 32 to 64. Pixels 5 and 90 lie in the empty sides, while 34 and 61
    // lie just within the circle's edges at mid-height.
    EXPECT_EQ(qAlpha(image.pixel(5, 16)), 0);
    EXPECT_EQ(qAlpha(image.pixel(90, 16)), 0);
    EXPECT_GT(qAlpha(image.pixel(34, 16)), 0);
    EXPECT_GT(qAlpha(image.pixel(61, 16)), 0);
}

}  // namespace
}  // namespace velmora
