/*
 * Builds the theme for each preset and checks derived values such as borders, blended panels and
 * roles that fall back to others. The painters are then run on images, once over extreme sizes and
 * once to find a fixed element by its pixel.
 */
#include "kit/diary_theme.h"
#include "kit/themed_shell_background.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace velmora;

TEST(DiaryTheme, OnlySpaceLinesEmphasisesCardOutlinesAndHeadlineSpacing) {
    for (DiaryThemePreset preset : allDiaryThemePresets) {
        const DiaryTheme t = buildDiaryTheme(preset);
        const bool emphasised = preset == DiaryThemePreset::spaceLines;
        SCOPED_TRACE(toName(preset).toStdString());
        EXPECT_EQ(t.emphasizedLines, emphasised);
        EXPECT_DOUBLE_EQ(t.card.borderWidth, emphasised ? 1.2 : 0.8);
        // For the other presets the alpha is 0.45 * 255 = 114.75, rounded to 115.
        EXPECT_EQ(t.card.border.alpha(), emphasised ? t.scheme.outline.alpha() : qRound(0.45 * 255));
        EXPECT_EQ(t.text.headlineMedium.letterSpacing > 0, emphasised);
    }
}

TEST(DiaryTheme, AlphaIsReplacedNotScaledAndDerivedColoursBlend) {
    const DiaryTheme cyber = buildDiaryTheme(DiaryThemePreset::cyberpunk);
    // Written as alpha, red, green, blue, so the alpha is 0x66, or 102. Scaling it by 0.45 would
    // give about 46 instead of the 115 expected below.
    EXPECT_EQ(cyber.scheme.outline.rgba(), 0x66FF47A6u);
    // outline at 0.45 replaces the 0x66 alpha.
    EXPECT_EQ(cyber.card.border.rgba(), qRgba(0xFF, 0x47, 0xA6, 115));
    EXPECT_TRUE(cyber.isDark());

    const DiaryTheme day = buildDiaryTheme(DiaryThemePreset::daylight);
    EXPECT_EQ(day.scheme.primary.rgba(), 0xFF445E91u);
    EXPECT_EQ(day.pageBackground.rgba(), 0xFFEEF4FFu);
    // panel = primary at 0.05 over FFF9FBFF.
    EXPECT_EQ(day.panel.rgba(), alphaBlend(withAlpha(day.scheme.primary, 0.05), QColor(0xF9, 0xFB, 0xFF)).rgba());
    // Blending over an opaque colour leaves the panel opaque.
    EXPECT_EQ(day.panel.alpha(), 255);

    const DiaryTheme pink = buildDiaryTheme(DiaryThemePreset::girlPink);
    // Unset roles borrow: outline-variant is on-surface, containers are their base.
    EXPECT_EQ(pink.scheme.outlineVariant, pink.scheme.onSurface);
    EXPECT_EQ(pink.scheme.secondaryContainer, pink.scheme.secondary);
    EXPECT_EQ(pink.scheme.inverseSurface, pink.scheme.onSurface);
    EXPECT_EQ(pink.textField.radius, 22);
}

TEST(ThemePainters, TinyAndHugeAreasFinishAndFixedElementsStayInTheirCorner) {
    for (DiaryThemePreset preset : allDiaryThemePresets) {
        const DiaryTheme t = buildDiaryTheme(preset);
        // One pixel, a thin column and a thin row; no pixels are compared, the drawing only has to
        // come to an end.
        for (QSize size : {QSize(1, 1), QSize(3, 2000), QSize(2000, 3)}) {
            QImage img(size, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&img);
            paintThemeGradient(p, QSizeF(size), t);
            paintThemeDecoration(p, QSizeF(size), preset, painterColorsFor(t));
        }
    }
    // The night moon is drawn at (92, 82) whatever the width.
    const DiaryTheme night = buildDiaryTheme(DiaryThemePreset::night);
    // A position scaled with the width would pass at one of these sizes at most.
    for (int width : {400, 1600}) {
        QImage img(width, 400, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        paintThemeDecoration(p, QSizeF(img.size()), DiaryThemePreset::night, painterColorsFor(night));
        p.end();
        // The pixel is 10 right of and 8 above the moon's centre; on the black fill, a strong red
        // there comes from the moon.
        EXPECT_GT(qRed(img.pixel(102, 74)), 100) << width;
    }
}
