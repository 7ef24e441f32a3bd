/*
 * Gives moods a colour by their place in the library and turns mood counts into ordered ids and
 * short text. The constructor works the colours out once and the lookups scan that list by id, so
 * a changed library or theme needs a new palette. An id outside the list still gets an answer: the
 * fallback colour, a built-in emoji or the id itself.
 */
#include "ui/pages/look_back_palette.h"

#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace velmora {

QColor lookBackMoodColor(const DiaryTheme& theme, int index) {
    const QColor base = theme.scheme.primary.toHsl();
    // Further on the hue turns: from hue 200, index 3 adds int(412.5) = 412, and 612 % 360 = 252.
    // A grey primary has hue -1, which counts as 0.
    if (index <= 0) return theme.scheme.primary;
    // 137.5°: the golden angle, so neighbours in the library stay far apart.
    const int hue = (std::max(0, base.hslHue()) + int(index * 137.5)) % 360;
    // A grey primary has saturation 0, which would make the turned hues look alike; it is raised
    // to 120.
    const int saturation = std::clamp(base.hslSaturation(), 120, 210);
    const int lightness = theme.isDark() ? 150 : 120;
    return QColor::fromHsl(hue, saturation, lightness);
}

LookBackPalette::LookBackPalette(const QList<DiaryMood>& library, const DiaryTheme& theme)
    : m_fallback(theme.scheme.outline) {
    for (int i = 0; i < library.size(); ++i)
        m_moods << Mood{library[i].id, library[i].emoji, lookBackMoodColor(theme, i)};
}

QColor LookBackPalette::color(const QString& moodId) const {
    for (const Mood& mood : m_moods) {
        if (mood.id == moodId) return mood.color;
    }
    return m_fallback;
}

QString LookBackPalette::emoji(const QString& moodId) const {
    for (const Mood& mood : m_moods) {
        // A library mood with an empty emoji falls through to the built-in one.
        if (mood.id == moodId && !mood.emoji.isEmpty()) return mood.emoji;
    }
    if (const auto builtIn = DiaryMood::byId(moodId)) return builtIn->emoji;
    return moodId;
}

QStringList LookBackPalette::ordered(const MoodCounts& counts) const {
    QStringList ids;
    for (const Mood& mood : m_moods) {
        if (counts.value(mood.id) > 0) ids << mood.id;
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Skips ids the library loop has already added.
        if (it.value() > 0 && !ids.contains(it.key())) ids << it.key();
    }
    return ids;
}

QString LookBackPalette::countsText(const MoodCounts& counts) const {
    QStringList parts;
    for (const QString& id : ordered(counts))
        parts << emoji(id) + QLatin1Char(' ') + QString::number(counts.value(id));
    return parts.join(QStringLiteral("  "));
}

void showPlainToolTip(QWidget* widget, const QPoint& globalPos, const QString& text) {
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Escaped, so a mood's emoji or a tag that looks like markup stays text.
    const QString html =
        QStringLiteral("<p style='white-space:pre'>%1</p>")
            .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    QToolTip::showText(globalPos, html, widget);
}

}  // namespace velmora
