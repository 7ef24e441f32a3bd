#include "kit/themed_shell_background.h"

#include "kit/theme_hub.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const uchar* bitsOf(ThemedShellBackground& shell) {
    return shell.backgroundImage().constBits();
}
const uchar* blurredBitsOf(ThemedShellBackground& shell) {
    return shell.blurredBackground().constBits();
}

}  // namespace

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
