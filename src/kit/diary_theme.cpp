/*
 * Turns a preset into a complete DiaryTheme and supplies the colour arithmetic for doing so.
 * buildDiaryTheme joins two lookups, baseOf for surfaces, outline and radius and givenScheme for
 * the colour roles, then derives the control styles from them with withAlpha and alphaBlend. The
 * order inside it matters: the outline is settled before anything reads it, and panel, field and
 * softTint are mixed before the styles that use them. DiaryTheme::styleSheet then turns a finished
 * theme into Qt style sheet text, reading members only, so it must run on a theme that has already
 * been built.
 */
#include "kit/diary_theme.h"

#include <cmath>

namespace velmora {

// Converts to RGB first, so the result has the same spec whatever the input used. The fraction is
// rounded, not truncated, and clamped: 0.12 gives 30.6 and so 31, while 1.5 gives 255.
QColor withAlpha(const QColor& color, qreal alpha) {
    QColor c = color.toRgb();
    c.setAlpha(qBound(0, int(std::lround(alpha * 255.0)), 255));
    return c;
}

// Works on plain, non-premultiplied 8-bit channels, and each integer division rounds down. A fully
// transparent foreground returns the background early, which also guarantees alpha is at least 1
// further on.
QColor alphaBlend(const QColor& foreground, const QColor& background) {
    const QColor fg = foreground.toRgb();
    const QColor bg = background.toRgb();
    const int alpha = fg.alpha();
    if (alpha == 0) return bg;
    const int invAlpha = 0xff - alpha;
    int backAlpha = bg.alpha();
    // Over an opaque background the weights add up to 255, so the result stays opaque. The panel
    // and field mixes in buildDiaryTheme take this path.
    if (backAlpha == 0xff) {
        return QColor((alpha * fg.red() + invAlpha * bg.red()) / 0xff,
                      (alpha * fg.green() + invAlpha * bg.green()) / 0xff,
                      (alpha * fg.blue() + invAlpha * bg.blue()) / 0xff, 0xff);
    }
    // The background counts only as far as the foreground lets it through. With both alphas at 128
    // it keeps 128 * 127 / 255 = 63, and the result has alpha 191. Dividing by outAlpha undoes the
    // weighting; it cannot be zero, because alpha is not.
    backAlpha = (backAlpha * invAlpha) / 0xff;
    const int outAlpha = alpha + backAlpha;
    return QColor((fg.red() * alpha + bg.red() * backAlpha) / outAlpha,
                  (fg.green() * alpha + bg.green() * backAlpha) / outAlpha,
                  (fg.blue() * alpha + bg.blue() * backAlpha) / outAlpha, outAlpha);
}

// Mixes alpha like the other channels, without premultiplying. From 100 to 200 at t = 0.25 a
// channel becomes 125. A t outside 0..1 extrapolates, and the clamp then keeps each channel within
// 0..255.
QColor lerpColor(const QColor& a, const QColor& b, qreal t) {
    const QColor x = a.toRgb(), y = b.toRgb();
    auto mix = [t](int p, int q) { return qBound(0, int(std::lround(p + (q - p) * t)), 255); };
    return QColor(mix(x.red(), y.red()), mix(x.green(), y.green()), mix(x.blue(), y.blue()),
                  mix(x.alpha(), y.alpha()));
}

// Carries over size, weight and letter spacing only. A QFont holds neither line height nor colour,
// so whoever draws the text must apply those from the style itself.
QFont DiaryTextStyle::font() const {
    QFont f;
    // QFont takes whole pixel sizes above zero, so the size is rounded and held to at least 1.
    f.setPixelSize(qMax(1, int(std::lround(size))));
    f.setWeight(QFont::Weight(qBound(100, weight, 900)));
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

namespace {

// Reads 0xAARRGGBB and keeps the alpha byte, where QColor's own QRgb constructor would make the
// colour opaque. The cyberpunk outline needs this: its 0x66 is alpha 102.
QColor argb(quint32 v) { return QColor::fromRgba(v); }

// Filled by position in baseOf, so reordering these fields silently swaps colours there: four
// colours, then the radius, then the emphasized flag.
struct PresetBase {
    quint32 panelBase, fieldBase, outline, page;
    qreal radius;
    bool emphasized;
};

// Also filled by position. Each colour is followed by the one drawn on top of it, and givenScheme
// copies the pairs into the scheme.
struct PresetColors {
    quint32 primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface;
};

constexpr quint32 kWhite = 0xFFFFFFFF;

PresetBase baseOf(DiaryThemePreset preset) {
    switch (preset) {
    case DiaryThemePreset::daylight: return {0xFFF9FBFF, kWhite, 0xFFC5D4F0, 0xFFEEF4FF, 28, false};
    case DiaryThemePreset::girlPink: return {0xFFFFFCFE, kWhite, 0xFFE8C2D6, 0xFFFFF5FA, 28, false};
    case DiaryThemePreset::barbieShockPink: return {0xFFFFFBFE, kWhite, 0xFFFF7BC4, 0xFFFFEEF7, 22, false};
    case DiaryThemePreset::kidPink: return {0xFFFFFEFC, kWhite, 0xFFF3C4D7, 0xFFFFF9EF, 30, false};
    case DiaryThemePreset::happyBoy: return {kWhite, kWhite, 0xFFBDD8F3, 0xFFF3FAFF, 24, false};
    case DiaryThemePreset::night: return {0xFF111A28, 0xFF162335, 0xFF2E4766, 0xFF09111D, 26, false};
    case DiaryThemePreset::cyberpunk: return {0xFF150A24, 0xFF1B0F30, 0x66FF47A6, 0xFF090312, 22, false};
    case DiaryThemePreset::hacker: return {0xFF081008, 0xFF0B150B, 0xFF245C2A, 0xFF030703, 18, false};
    case DiaryThemePreset::spaceLines: return {0xFFFBFDFF, kWhite, 0xFFBDD0EB, 0xFFF1F6FF, 20, true};
    }
    // Reached only by a value that matches no case. The daylight case returns directly, so this
    // call goes one level deep and no further.
    return baseOf(DiaryThemePreset::daylight);
}

// Decides scheme.dark, and through it every pick() in buildDiaryTheme. A new dark preset has to be
// added here as well as to the tables, or it gets the light opacities.
bool isDarkPreset(DiaryThemePreset preset) {
    return preset == DiaryThemePreset::night || preset == DiaryThemePreset::cyberpunk ||
           preset == DiaryThemePreset::hacker;
}

// The tonal-spot scheme of seed FF0F7CFF (light), computed once.
DiaryColorScheme daylightScheme() {
    DiaryColorScheme s;
    s.dark = false;
    s.primary = argb(0xFF445E91);
    s.onPrimary = argb(0xFFFFFFFF);
    s.primaryContainer = argb(0xFFD8E2FF);
    s.onPrimaryContainer = argb(0xFF001A41);
    s.secondary = argb(0xFF565E71);
    s.onSecondary = argb(0xFFFFFFFF);
    s.secondaryContainer = argb(0xFFDBE2F9);
    s.onSecondaryContainer = argb(0xFF131B2C);
    s.error = argb(0xFFBA1A1A);
    s.onError = argb(0xFFFFFFFF);
    s.surface = argb(0xFFF9F9FF);
    s.onSurface = argb(0xFF1A1B20);
    s.onSurfaceVariant = argb(0xFF44474F);
    // Does not survive into the built theme: buildDiaryTheme replaces it with the outline from
    // baseOf, 0xFFC5D4F0 for daylight.
    s.outline = argb(0xFF74777F);
    s.outlineVariant = argb(0xFFC4C6D0);
    s.inverseSurface = argb(0xFF2F3036);
    s.onInverseSurface = argb(0xFFF0F0F7);
    s.shadow = argb(0xFF000000);
    return s;
}

// Daylight returns its own full scheme, container roles included. The other presets name eight
// colours and go on to the shared code below the switch, which fills the remaining roles from
// those eight.
DiaryColorScheme givenScheme(DiaryThemePreset preset) {
    PresetColors c{};
    switch (preset) {
    case DiaryThemePreset::girlPink:
        c = {0xFFD46BA7, kWhite, 0xFFF4B5CC, 0xFF482137, 0xFFCE3D5C, kWhite, 0xFFFFFBFE, 0xFF3A2430};
        break;
    case DiaryThemePreset::barbieShockPink:
        c = {0xFFFF1493, kWhite, 0xFFFF72C8, 0xFF420926, 0xFFCF2354, kWhite, 0xFFFFF6FB, 0xFF2D0C1D};
        break;
    case DiaryThemePreset::kidPink:
        c = {0xFFFF7DB8, kWhite, 0xFFFFD35B, 0xFF4A3500, 0xFFD94868, kWhite, 0xFFFFFDFA, 0xFF472B37};
        break;
    case DiaryThemePreset::happyBoy:
        c = {0xFF2395FF, kWhite, 0xFFFFB530, 0xFF4A2D00, 0xFFD94F40, kWhite, 0xFFFFFEFB, 0xFF15314A};
        break;
    case DiaryThemePreset::night:
        c = {0xFF7CE5FF, 0xFF032432, 0xFF8FA2FF, 0xFF11193F, 0xFFFF8A80, 0xFF3E0603, 0xFF111A28, 0xFFEAF3FF};
        break;
    case DiaryThemePreset::cyberpunk:
        c = {0xFF00F6FF, 0xFF001E20, 0xFFFF47A6, 0xFF2E0016, 0xFFFF7B7B, 0xFF300404, 0xFF180C2C, 0xFFF8EDFF};
        break;
    case DiaryThemePreset::hacker:
        c = {0xFF5CFF6A, 0xFF022406, 0xFF9CFF9F, 0xFF08240A, 0xFFFF6D6D, 0xFF300303, 0xFF0A120A, 0xFFB9FFB3};
        break;
    case DiaryThemePreset::spaceLines:
        c = {0xFF2F6BFF, kWhite, 0xFF5D86FF, kWhite, 0xFFD63B56, kWhite, 0xFFFDFEFF, 0xFF142033};
        break;
    case DiaryThemePreset::daylight:
        return daylightScheme();
    }
    DiaryColorScheme s;
    s.dark = isDarkPreset(preset);
    s.primary = argb(c.primary);
    s.onPrimary = argb(c.onPrimary);
    s.secondary = argb(c.secondary);
    s.onSecondary = argb(c.onSecondary);
    s.error = argb(c.error);
    s.onError = argb(c.onError);
    s.surface = argb(c.surface);
    s.onSurface = argb(c.onSurface);
    // Roles these schemes leave open borrow a neighbouring role.
    s.onSurfaceVariant = s.onSurface;
    // With no tone of its own, this role takes the full text colour, so it is much stronger than
    // in the daylight scheme.
    s.outlineVariant = s.onSurface;
    // The container pairs are borrowed together, so text keeps the partner it was chosen for. As a
    // result, a selected chip in these presets has the plain secondary colour.
    s.secondaryContainer = s.secondary;
    s.onSecondaryContainer = s.onSecondary;
    s.inverseSurface = s.onSurface;
    s.onInverseSurface = s.surface;
    s.primaryContainer = s.primary;
    s.onPrimaryContainer = s.onPrimary;
    s.shadow = QColor(0, 0, 0);
    return s;
}

// Argument order is size, weight, letter spacing, line height, colour. A line height of 0 leaves
// the font's own, and 1.5 at size 14 means 21 pixels.
DiaryTextStyle style(qreal size, int weight, qreal spacing, qreal lineHeight, const QColor& color) {
    DiaryTextStyle t;
    t.size = size;
    t.weight = weight;
    t.letterSpacing = spacing;
    t.lineHeight = lineHeight;
    t.color = color;
    return t;
}

// Writes alpha as an integer from 0 to 255, so a colour made with withAlpha(c, 0.12) ends in 31.
QString css(const QColor& c) {
    const QColor x = c.toRgb();
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(x.red())
        .arg(x.green())
        .arg(x.blue())
        .arg(x.alpha());
}

}  // namespace

// Most styles below are brace-initialised by position. For DiaryCardStyle that is colour, shadow,
// border, border width, radius; for DiaryBoxStyle it is background, foreground, border, border
// width, radius, padding. Changing the field order in the header changes their meaning here.
DiaryTheme buildDiaryTheme(DiaryThemePreset preset) {
    const PresetBase base = baseOf(preset);
    DiaryTheme t;
    t.preset = preset;
    t.scheme = givenScheme(preset);
    // The row's outline is the scheme's outline for every preset.
    t.scheme.outline = argb(base.outline);
    t.panelBase = argb(base.panelBase);
    t.fieldBase = argb(base.fieldBase);
    t.pageBackground = argb(base.page);
    t.radius = base.radius;
    t.emphasizedLines = base.emphasized;

    // A reference into t, not a copy, so it sees the outline set above.
    const auto& s = t.scheme;
    const bool dark = s.dark;
    const qreal r = t.radius;
    // The dark value comes first, the light one second.
    auto pick = [dark](qreal d, qreal l) { return dark ? d : l; };

    // The tint is laid over an opaque base, so panel stays opaque. Daylight's red: 0.05 becomes
    // alpha 13, and (13 * 68 + 242 * 249) / 255 = 239.
    t.panel = alphaBlend(withAlpha(s.primary, pick(0.16, 0.05)), t.panelBase);
    t.field = alphaBlend(withAlpha(s.surface, pick(0.22, 0.55)), t.fieldBase);
    t.softTint = alphaBlend(withAlpha(s.secondary, pick(0.12, 0.04)), s.surface);
    // Left translucent rather than blended, so it takes on whatever surface it is drawn over.
    // withAlpha discards any alpha the outline had, so cyberpunk's 102 becomes 173 here.
    t.divider = withAlpha(s.outline, pick(0.68, 0.72));

    const bool em = t.emphasizedLines;
    t.text.displaySmall = style(36, 800, -1.2, 0, s.onSurface);
    t.text.headlineMedium = style(30, 800, em ? 0.24 : -0.6, 0, s.onSurface);
    t.text.titleLarge = style(24, 700, em ? 0.16 : -0.24, 0, s.onSurface);
    t.text.titleMedium = style(16, 700, 0.12, 0, s.onSurface);
    t.text.titleSmall = style(14, 700, 0.16, 0, s.onSurface);
    t.text.bodyLarge = style(16, 400, 0, 1.55, s.onSurface);
    t.text.bodyMedium = style(14, 400, 0, 1.5, s.onSurface);
    t.text.bodySmall = style(12, 400, 0, 1.35, withAlpha(s.onSurface, 0.72));
    t.text.labelLarge = style(13, 700, 0.18, 0, s.onSurface);
    t.text.labelMedium = style(12, 600, 0.22, 0, s.onSurfaceVariant);

    t.dividerThickness = em ? 1.1 : 1.0;
    t.progress = s.primary;
    t.progressTrack = withAlpha(s.primary, 0.12);

    t.card.color = withAlpha(t.panel, pick(0.9, 0.84));
    t.card.shadow = withAlpha(s.shadow, pick(0.2, 0.08));
    t.card.radius = r;
    // Emphasized presets draw the outline at its own strength and 1.2 wide; the others fade it to
    // alpha 115 at 0.8.
    t.card.border = em ? s.outline : withAlpha(s.outline, 0.45);
    t.card.borderWidth = em ? 1.2 : 0.8;

    // Uses the opaque panel, unlike the card, whose colour lets the page show through. QColor() in
    // the shadow slot is an invalid colour, not black.
    t.dialog = {t.panel, QColor(), em ? s.outline : withAlpha(s.outline, 0.4), 1, r};
    t.bottomSheet = {t.panel, QColor(), withAlpha(s.outline, 0.42), 1, r + 2};

    t.segmentedSelected = {withAlpha(s.primary, pick(0.26, 0.12)), s.primary,
                           withAlpha(s.primary, 0.16), 1, r - 10, QMarginsF(14, 10, 14, 10)};
    t.segmentedUnselected = {withAlpha(t.field, pick(0.72, 0.82)), s.onSurfaceVariant,
                             withAlpha(s.outline, 0.32), 1, r - 10, QMarginsF(14, 10, 14, 10)};

    t.textField.fill = withAlpha(t.field, pick(0.76, 0.9));
    t.textField.contentPadding = QMarginsF(20, 18, 20, 18);
    t.textField.radius = r - 6;
    t.textField.focusedBorder = withAlpha(s.primary, 0.38);
    t.textField.errorBorder = withAlpha(s.error, 0.34);
    t.textField.focusedErrorBorder = withAlpha(s.error, 0.42);
    t.textField.label = s.onSurfaceVariant;
    t.textField.floatingLabel = s.primary;
    t.textField.hint = withAlpha(s.onSurfaceVariant, 0.72);
    t.textField.icon = s.onSurfaceVariant;

    t.cursor = s.primary;
    t.selection = withAlpha(s.primary, 0.24);

    t.floatingAction = {s.primary, s.onPrimary, QColor(), 0, r - 8, QMarginsF(18, 0, 18, 0)};
    // The 12 taken off here is the largest cut from the preset radius. The smallest radius,
    // hacker's 18, still leaves 6; a preset with a radius below 12 would turn negative.
    t.filledButton = {s.primary, s.onPrimary, QColor(), 0, r - 12, QMarginsF(16, 12, 16, 12)};
    t.outlinedButton = {withAlpha(t.field, pick(0.6, 0.76)), s.onSurface, withAlpha(s.outline, 0.42),
                        1, r - 12, QMarginsF(16, 12, 16, 12)};
    t.textButton = {Qt::transparent, s.onSurface, QColor(), 0, r - 10, QMarginsF(14, 12, 14, 12)};
    t.iconButton = {withAlpha(t.softTint, pick(0.46, 0.62)), s.onSurfaceVariant, QColor(), 0, r - 8,
                    QMarginsF(12, 12, 12, 12)};
    t.iconButtonHover = withAlpha(s.primary, 0.08);
    t.iconButtonPressed = withAlpha(s.primary, 0.12);
    t.chip = {withAlpha(t.softTint, pick(0.5, 0.74)), s.onSurface, withAlpha(s.outline, 0.38), 1,
              r - 10, QMarginsF(10, 8, 10, 8)};
    t.chipSelected = s.secondaryContainer;
    t.snackBar = {s.inverseSurface, s.onInverseSurface, QColor(), 0, r - 6, QMarginsF()};

    t.navigationBar.background = withAlpha(t.panel, pick(0.86, 0.8));
    t.navigationBar.indicator = withAlpha(s.secondaryContainer, 0.86);
    t.navigationBar.indicatorRadius = r - 4;
    t.navigationBar.height = 78;
    t.navigationBar.selectedLabel = s.onSurface;
    t.navigationBar.unselectedLabel = s.onSurfaceVariant;
    t.navigationBar.selectedIcon = s.onSecondaryContainer;
    t.navigationBar.unselectedIcon = s.onSurfaceVariant;
    // Copied only once the bar is complete, so the rail shares its indicator, label and icon
    // colours. Bar settings added after this line would not reach the rail.
    t.navigationRail = t.navigationBar;
    t.navigationRail.background = Qt::transparent;
    t.navigationRail.height = 0;

    t.popupMenu = {t.panel, QColor(), withAlpha(s.outline, 0.5), 1, r - 6};
    t.listTileRadius = r - 8;
    t.checkboxBorder = withAlpha(s.outline, 0.72);
    t.switchTrackOutline = withAlpha(s.outline, 0.4);
    t.tooltip = {s.inverseSurface, s.onInverseSurface, QColor(), 0, r - 10, QMarginsF(12, 10, 12, 10)};
    t.barBackground = withAlpha(t.panel, pick(0.86, 0.9));
    return t;
}

// Order matters in the sheet, because between selectors of equal weight the later rule wins. The
// error border therefore follows the focus border, and the combined error and focus rule, being
// more specific, beats both. The transparent 1px border reserves its space, so text does not shift
// when the focus border appears.
QString DiaryTheme::styleSheet() const {
    const auto& s = scheme;
    const auto& f = textField;
    // Arguments fill the lowest remaining placeholders, so their order must follow the numbering.
    // A placeholder used twice, such as %2 for text and selected text, takes one argument.
    QString sheet;
    // Text fields: filled, no border until focused.
    sheet += QStringLiteral(
                 "QLineEdit, QTextEdit, QPlainTextEdit {"
                 " background: %1; color: %2; border: 1px solid transparent; border-radius: %3px;"
                 " padding: %4px %5px; selection-background-color: %6; selection-color: %2; }\n"
                 "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 1px solid %7; }\n"
                 "QLineEdit[error=\"true\"] { border: 1px solid %8; }\n"
                 "QLineEdit[error=\"true\"]:focus { border: 1px solid %9; }\n")
                 .arg(css(f.fill), css(s.onSurface), QString::number(f.radius))
                 .arg(f.contentPadding.top() - 4)
                 .arg(f.contentPadding.left())
                 .arg(css(selection), css(f.focusedBorder), css(f.errorBorder),
                      css(f.focusedErrorBorder));
    // Replaces the padding from the rule above for multi-line editors; single-line fields keep
    // 14px and 20px. It must stay after that rule to win.
    sheet += QStringLiteral("QTextEdit, QPlainTextEdit { padding: 8px 12px; }\n");
    // Scroll bars: slim rounded handles in the muted text colour.
    sheet += QStringLiteral(
                 "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
                 "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }\n"
                 "QScrollBar::handle { background: %1; border-radius: 3px; min-height: 28px; min-width: 28px; }\n"
                 "QScrollBar::handle:hover { background: %2; }\n"
                 "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
                 "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n"
                 "QScrollArea { background: transparent; border: none; }\n"
                 "QScrollArea > QWidget > QWidget { background: transparent; }\n")
                 .arg(css(withAlpha(s.onSurfaceVariant, 0.32)), css(withAlpha(s.onSurfaceVariant, 0.5)));
    // %5 serves both menus and labels. Radii are already reduced in the theme: daylight gives
    // tooltips 28 - 10 = 18px and menus 22px.
    sheet += QStringLiteral(
                 "QToolTip { background: %1; color: %2; border: none; border-radius: %3px; padding: 10px 12px; }\n"
                 "QMenu { background: %4; color: %5; border: 1px solid %6; border-radius: %7px; padding: 6px; }\n"
                 "QMenu::item { padding: 8px 16px; border-radius: 8px; }\n"
                 "QMenu::item:selected { background: %8; }\n"
                 "QLabel { color: %5; background: transparent; }\n")
                 .arg(css(tooltip.background), css(tooltip.foreground), QString::number(tooltip.radius),
                      css(popupMenu.color), css(s.onSurface), css(popupMenu.border),
                      QString::number(popupMenu.radius), css(withAlpha(s.primary, 0.12)));
    return sheet;
}

}  // namespace velmora
