#pragma once

#include "core/settings/diary_theme_preset.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QString>

namespace velmora {

// Colour roles the screens draw with.
struct DiaryColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor error, onError;
    QColor surface, onSurface, onSurfaceVariant;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface;
    QColor shadow;
};

struct DiaryTextStyle {
    qreal size = 14;
    int weight = 400;  // CSS-like weights: 400 normal, 600 semi-bold, 700 bold, 800 extra bold
    qreal letterSpacing = 0;
    qreal lineHeight = 0;  // multiple of the size; 0 = the font's own
    QColor color;

    QFont font() const;
    DiaryTextStyle withWeight(int w) const { auto s = *this; s.weight = w; return s; }
    DiaryTextStyle withColor(const QColor& c) const { auto s = *this; s.color = c; return s; }
};

struct DiaryTextTheme {
    DiaryTextStyle displaySmall, headlineMedium, titleLarge, titleMedium, titleSmall;
    DiaryTextStyle bodyLarge, bodyMedium, bodySmall, labelLarge, labelMedium;
};

// A filled or outlined box look shared by the painted controls.
struct DiaryBoxStyle {
    QColor background;
    QColor foreground;
    QColor border;
    qreal borderWidth = 0;
    qreal radius = 0;
    QMarginsF padding;
};

struct DiaryCardStyle {
    QColor color, shadow, border;
    qreal borderWidth = 0;
    qreal radius = 0;
};

struct DiaryTextFieldStyle {
    QColor fill;
    QMarginsF contentPadding;
    qreal radius = 0;
    QColor focusedBorder;
    qreal focusedBorderWidth = 1.2;
    QColor errorBorder;
    qreal errorBorderWidth = 1.1;
    QColor focusedErrorBorder;
    QColor label, floatingLabel, hint, icon;
};

struct DiaryNavigationStyle {
    QColor background;
    QColor indicator;
    qreal indicatorRadius = 0;
    qreal height = 0;
    QColor selectedLabel, unselectedLabel;
    QColor selectedIcon, unselectedIcon;
};

// One complete look: the scheme, the colours derived from it, the text styles and
// the style of every kind of control. Painted widgets take their colours from
// here; stock widgets get styleSheet().
struct DiaryTheme {
    DiaryThemePreset preset = DiaryThemePreset::daylight;
    DiaryColorScheme scheme;

    // Base values of the preset.
    QColor panelBase, fieldBase, pageBackground;
    qreal radius = 28;
    bool emphasizedLines = false;

    // Derived colours.
    QColor panel, field, softTint, divider;

    DiaryTextTheme text;

    qreal dividerThickness = 1.0;
    QColor progress, progressTrack;
    DiaryCardStyle card;
    DiaryCardStyle dialog;
    DiaryCardStyle bottomSheet;
    DiaryBoxStyle segmentedSelected, segmentedUnselected;
    DiaryTextFieldStyle textField;
    QColor selection, cursor;
    DiaryBoxStyle floatingAction, filledButton, outlinedButton, textButton, iconButton;
    QColor iconButtonHover, iconButtonPressed;
    DiaryBoxStyle chip;
    QColor chipSelected;
    DiaryBoxStyle snackBar;
    DiaryNavigationStyle navigationBar, navigationRail;
    DiaryCardStyle popupMenu;
    qreal listTileRadius = 0;
    QColor checkboxBorder;
    QColor switchTrackOutline;
    DiaryBoxStyle tooltip;
    QColor barBackground;

    bool isDark() const { return scheme.dark; }
    // Muted text (labels, secondary lines).
    QColor mutedText() const { return scheme.onSurfaceVariant; }
    // The colour cards are drawn in; glass and outline buttons start from it.
    QColor cardColor() const { return card.color; }

    // Style sheet for stock widgets (text fields, scroll bars, menus, tooltips).
    QString styleSheet() const;
};

// X with its alpha replaced by a (not multiplied).
QColor withAlpha(const QColor& color, qreal alpha);
// Ordinary source-over compositing of foreground onto background.
QColor alphaBlend(const QColor& foreground, const QColor& background);
// Linear interpolation of every channel, t in 0..1.
QColor lerpColor(const QColor& a, const QColor& b, qreal t);

// The complete theme of a preset.
DiaryTheme buildDiaryTheme(DiaryThemePreset preset);

}  // namespace velmora
