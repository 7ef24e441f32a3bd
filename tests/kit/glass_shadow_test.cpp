#include "kit/themed_shell_background.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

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
    auto* holder = new QWidget(&root);
    holder->setGeometry(0, 0, 400, 300);
    auto* panel = new ShellGlassPanel(holder, 20);
    panel->setGeometry(40, 40, 200, 120);
    auto* foreign = new ShellGlassPanel(&other, 20);
    foreign->setGeometry(60, 60, 200, 120);

    const QImage withPanel = shadowsOf(root);
    EXPECT_GT(qAlpha(withPanel.pixel(140, 175)), 0);

    QWidget bare;
    bare.resize(400, 300);
    const QImage empty = shadowsOf(bare);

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
