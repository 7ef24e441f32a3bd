#include "kit/themed_shell_background.h"

#include "kit/image_blur.h"
#include "kit/theme_hub.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const uchar* bitsOf(ThemedShellBackground& shell) {
    return shell.backgroundImage().constBits();
}
const uchar* blurredBitsOf(ThemedShellBackground& shell) {
    return shell.blurredBackground().constBits();
}

// The picture as a shell paints it for itself.
QImage paintedInPlace(const QSize& size, const DiaryTheme& theme) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(theme.pageBackground);
    QPainter p(&image);
    paintThemeGradient(p, QSizeF(size), theme);
    paintThemeDecoration(p, QSizeF(size), theme.preset, painterColorsFor(theme));
    return image;
}

}  // namespace

// A shell shown for the first time has its picture painted on a worker while
// the window is laid out: the same picture, never one of an older theme or size.
TEST(ThemedShellBackground, APictureMadeAheadIsTheOneThatWouldBePaintedInPlace) {
    const DiaryThemePreset original = ThemeHub::current().preset;
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::daylight));
    const DiaryTheme daylight = ThemeHub::current();
    const DiaryTheme night = buildDiaryTheme(DiaryThemePreset::night);
    {
        ThemedShellBackground shell;
        shell.resize(333, 222);
        shell.show();
        const QImage expected = paintedInPlace(QSize(333, 222), daylight);
        EXPECT_EQ(shell.backgroundImage(), expected);
        int factor = 0;
        EXPECT_EQ(shell.blurredBackground(), gaussianBlurReduced(expected, 22, &factor));
        EXPECT_EQ(shell.blurFactor(), factor);
    }
    {
        // The theme changes between the showing and the first paint.
        ThemedShellBackground shell;
        shell.resize(334, 222);
        shell.show();
        ThemeHub::instance().publish(night);
        EXPECT_EQ(shell.backgroundImage(), paintedInPlace(QSize(334, 222), night));
        ThemeHub::instance().publish(daylight);
    }
    {
        // The window is resized before its first paint.
        ThemedShellBackground shell;
        shell.resize(335, 222);
        shell.show();
        shell.resize(300, 240);
        EXPECT_EQ(shell.backgroundImage(), paintedInPlace(QSize(300, 240), daylight));
    }
    {
        // A shell closed before its first paint leaves its picture to the next one.
        auto closed = std::make_unique<ThemedShellBackground>();
        closed->resize(336, 222);
        closed->show();
        closed.reset();
        ThemedShellBackground next;
        next.resize(336, 222);
        next.show();
        EXPECT_EQ(next.backgroundImage(), paintedInPlace(QSize(336, 222), daylight));
    }
    ThemeHub::instance().publish(buildDiaryTheme(original));
}

TEST(ThemedShellBackground, ShellsOfOneSizeAndThemeShareOnePaintingAndANewThemePaintsAnew) {
    const DiaryThemePreset original = ThemeHub::current().preset;
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::daylight));
    ThemedShellBackground first, second, wider;
    first.resize(300, 200);
    second.resize(300, 200);
    wider.resize(320, 200);

    // A page opened over another paints and blurs nothing anew.
    EXPECT_EQ(bitsOf(first), bitsOf(second));
    EXPECT_EQ(blurredBitsOf(first), blurredBitsOf(second));
    EXPECT_EQ(wider.backgroundImage().width(), 320);
    EXPECT_EQ(second.backgroundImage().width(), 300);

    const QRgb daylightCorner = first.backgroundImage().pixel(0, 0);
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::night));
    ThemedShellBackground later;
    later.resize(300, 200);
    EXPECT_NE(later.backgroundImage().pixel(0, 0), daylightCorner);
    // A shell of the old theme paints the new one and shares it too.
    EXPECT_EQ(bitsOf(first), bitsOf(later));
    EXPECT_EQ(first.backgroundImage().pixel(0, 0), later.backgroundImage().pixel(0, 0));

    ThemeHub::instance().publish(buildDiaryTheme(original));
}
