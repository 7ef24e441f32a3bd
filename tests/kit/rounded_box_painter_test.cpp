/*
 * Checks that paintRoundedBox gives nearly the same pixels as Qt drawing the whole rounded path.
 * Each case is painted both ways on equal backgrounds, and the largest channel difference is held
 * to a small limit.
 */
#include "kit/rounded_box_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace velmora;

namespace {

// The background is opaque and not white, so translucent fills and outlines blend with it and a
// wrong blend shows in the colours.
QImage canvas(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(240, 244, 250));
    return image;
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Each shift picks one 8-bit channel of the 32-bit pixel. For 0xff204060 and
            // 0xff214060 the shift by 16 gives 0x20 and 0x21, a difference of 1. The casts to int
            // keep the subtraction from wrapping below zero.
            for (int shift : {0, 8, 16, 24})
                largest = std::max(
                    largest, std::abs(int((pa[x] >> shift) & 0xff) - int((pb[x] >> shift) & 0xff)));
        }
    }
    return largest;
}

}  // namespace

// The cut picture stretched must look as the path painted whole: a card, a
// pill cut only across, a box too small to cut, no outline, a translucent one.
TEST(RoundedBoxPainter, PaintsWhatTheWholePathPaints) {
    struct Case {
        const char* name;
        QRect rect;
        qreal inset, radius;
        QColor fill, border;
        qreal width;
    };
    const Case cases[] = {
        {"card", {3, 5, 620, 240}, 1, 24, QColor(255, 255, 255, 235), QColor(200, 210, 230), 1},
        {"pill", {10, 4, 96, 31}, 0.5, 15, QColor(255, 255, 255, 120), QColor(90, 100, 140, 70), 1},
        {"small", {2, 2, 30, 30}, 1, 12, QColor(20, 40, 60), QColor(200, 0, 0), 1.5},
        {"no outline", {0, 0, 300, 90}, 0, 18, QColor(10, 120, 200, 90), QColor(), 0},
        {"thick", {4, 4, 200, 140}, 2, 8, QColor(30, 30, 30), QColor(250, 250, 250), 3},
    };
    for (const Case& c : cases) {
        const QSize size = c.rect.size() + QSize(20, 20);
        QImage expected = canvas(size);
        {
            // The painter lives in its own block, so it has finished with the image before the
            // pixels are read.
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(c.fill);
            // An invalid border colour stands for no outline.
            p.setPen(c.border.isValid() ? QPen(c.border, c.width) : QPen(Qt::NoPen));
            // The inset moves the path, and a pen is centred on it. The card at x 3 with inset 1
            // has its path at x 4, so its 1 wide line covers 3.5 to 4.5.
            p.drawRoundedRect(QRectF(c.rect).adjusted(c.inset, c.inset, -c.inset, -c.inset),
                              c.radius, c.radius);
        }
        QImage painted = canvas(size);
        {
            QPainter p(&painted);
            paintRoundedBox(p, c.rect, c.inset, c.radius, c.fill, c.border, c.width);
        }
        EXPECT_LE(largestDifference(expected, painted), 2) << c.name;
    }
}
