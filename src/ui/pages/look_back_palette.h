#pragma once

#include "core/domain/diary_mood.h"
#include "core/lookback/look_back.h"
#include "kit/diary_theme.h"

#include <QColor>
#include <QList>
#include <QString>

class QWidget;
class QPoint;

namespace velmora {

// The colour of the mood at index in the mood library: the theme's primary
// colour for the first, then hues turned from it by a fixed step, so a mood
// keeps its colour as long as it keeps its place and the theme stays.
QColor lookBackMoodColor(const DiaryTheme& theme, int index);

// The mood library as the Look back page draws it.
class LookBackPalette {
public:
    struct Mood {
        QString id;
        QString emoji;
        QColor color;
    };

    LookBackPalette() = default;
    LookBackPalette(const QList<DiaryMood>& library, const DiaryTheme& theme);

    const QList<Mood>& moods() const { return m_moods; }
    // Moods outside the library (removed since) take the outline colour.
    QColor color(const QString& moodId) const;
    QString emoji(const QString& moodId) const;
    // The counted moods in library order, others after.
    QStringList ordered(const MoodCounts& counts) const;
    // "😄 2  😔 1".
    QString countsText(const MoodCounts& counts) const;

private:
    QList<Mood> m_moods;
    QColor m_fallback;
};

// Shows text as a tooltip exactly as written (never as rich text).
void showPlainToolTip(QWidget* widget, const QPoint& globalPos, const QString& text);

}  // namespace velmora
