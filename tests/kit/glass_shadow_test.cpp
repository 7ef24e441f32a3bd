/*
 * Compares the soft shadows behind glass panels as pictures. The first test paints the shadows of
 * a root onto an empty image, again after each change to the panels, and expects either the same
 * picture or that of a root without panels. The second paints one shadow in two ways, stretched
 * and blurred at full size, and limits the difference at every pixel.
 */
#include "kit/image_blur.h"
#include "kit/themed_shell_background.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace velmora;

namespace {

// Only the shadows reach the transparent image, so any alpha in it is shadow, and equal images
// mean equal shadows.
QImage shadowsOf(QWidget& root) {
    QImage image(root.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintGlassShadows(p, &root);
    return image;
}

}  // namespace

// The shadows are those of the panels under the root now: a panel of another
// root, a panel gone, a hidden one or one moved elsewhere casts none here.
TEST(GlassShadows, FollowThePanelsUnderTheRoot) {
    QWidget root;
    root.resize(400, 300);
    QWidget other;
    other.resize(400, 300);
    // The panel is a grandchild of the root, so a search among direct children alone would miss
    // it.
    auto* holder = new QWidget(&root);
    holder->setGeometry(0, 0, 400, 300);
    auto* panel = new ShellGlassPanel(holder, 20);
    panel->setGeometry(40, 40, 200, 120);
    auto* foreign = new ShellGlassPanel(&other, 20);
    foreign->setGeometry(60, 60, 200, 120);

    const QImage withPanel = shadowsOf(root);
    // The panel covers x 40 to 239 and y 40 to 159, so this point lies 16 rows below its last row,
    // near the middle: the alpha can only come from the blurred edge.
    EXPECT_GT(qAlpha(withPanel.pixel(140, 175)), 0);

    // Has the size of the other roots, because images of different sizes never compare equal.
    QWidget bare;
    bare.resize(400, 300);
    const QImage empty = shadowsOf(bare);

    // The root is never shown, so the panel is not visible in Qt's sense even before this. The
    // shadow has to follow the panel's own hidden state.
    panel->hide();
    EXPECT_EQ(shadowsOf(root), empty);
    panel->show();
    EXPECT_EQ(shadowsOf(root), withPanel);
    panel->setParent(&bare);
    EXPECT_EQ(shadowsOf(root), empty);
    delete panel;
    EXPECT_EQ(shadowsOf(bare), empty);
    delete foreign;
    EXPECT_EQ(shadowsOf(other), empty);
}

// A large box's shadow is stretched from a small one; it has to look like the
// shadow blurred at full size.
TEST(GlassShadows, AStretchedShadowLooksLikeOneBlurredAtFullSize) {
    struct Case {
        QSize size;
        qreal radius;
        qreal blur;
        QColor color;
    };
    const Case cases[] = {
        {{200, 120}, 20, 24, QColor(0, 0, 0, 255)},  // small: blurred whole
        {{900, 700}, 24, 24, QColor(0, 0, 0, 255)},
        {{281, 863}, 28, 24, QColor(20, 40, 90, 200)},
        {{640, 150}, 16, 18, QColor(0, 0, 0, 41)},
        {{110, 860}, 24, 24, QColor(0, 0, 0, 255)},  // stretched down only
        {{900, 60}, 24, 24, QColor(0, 0, 0, 255)},   // across only
    };
    for (const Case& c : cases) {
        // Room for the blur on each side: a blur of 24 gives 36, one of 18 gives 27.
        const int pad = int(std::ceil(c.blur * 1.5));
        // Five more pixels on each side catch paint beyond the padding. For 200x120 with pad 36
        // the canvas is 282x202 and the box starts at 41,41.
        const QSize canvas = c.size + QSize(2 * pad + 10, 2 * pad + 10);
        auto paint = [&](bool stretched) {
            QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            const QRect box(QPoint(pad + 5, pad + 5), c.size);
            if (stretched)
                paintSoftShadow(p, box, c.radius, c.color, c.blur);
            else
                p.drawImage(box.topLeft() - QPoint(pad, pad),
                            softShadow(c.size, c.radius, c.color, c.blur));
            return image;
        };
        const QImage stretched = paint(true);
        const QImage whole = paint(false);
        int worst = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const QRgb a = stretched.pixel(x, y), b = whole.pixel(x, y);
                worst =
                    std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                              std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        }
        // Stretching may round a little differently, so up to 3 of 255 steps are allowed in a
        // channel.
        EXPECT_LE(worst, 3) << c.size.width() << "x" << c.size.height();
    }
}
