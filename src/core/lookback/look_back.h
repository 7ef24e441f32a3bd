#pragma once

#include "core/domain/diary_entry.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <array>

namespace velmora {

// The local calendar day an entry was written on: the day boundaries are the
// reader's midnight, not UTC's.
QDate lookBackDay(const DiaryEntry& entry);

// Whether an entry written on day shows under "On this day" on today: the same
// month and day in an earlier year; on 28 February of a common year the
// 29 February of earlier leap years counts too, so leap-day entries still come
// back three years out of four.
bool isOnThisDay(QDate day, QDate today);

// The entries of one earlier year that fall on today's date.
struct OnThisDayYear {
    int year = 0;
    int yearsAgo = 0;
    // The days matched in that year: one, or 28 and 29 February together.
    QDate firstDay;
    QDate lastDay;
    // Newest first.
    QList<DiaryEntry> entries;
};

// Earlier years with entries on today's date, newest year first. Trashed
// entries never count.
QList<OnThisDayYear> onThisDay(const QList<DiaryEntry>& entries, QDate today);
// The same entries in one list, newest year first.
QList<DiaryEntry> onThisDayEntries(const QList<DiaryEntry>& entries, QDate today);

// Counts of moods by mood id.
using MoodCounts = QMap<QString, int>;

// One day of the year calendar.
struct LookBackDayCell {
    int entries = 0;
    // The day's colour: its most frequent mood; on a tie the mood of the
    // latest entry among the tied ones.
    QString moodId;
    MoodCounts moods;
};

struct LookBackTag {
    QString tag;
    int entries = 0;
    MoodCounts moods;
};

// Consecutive days with at least one entry.
struct WritingStreaks {
    // The run that reaches today, or yesterday while today is still unwritten.
    int current = 0;
    int longest = 0;
};

// Everything the Look back page and `velmora stats` show for one year.
struct LookBackYear {
    int year = 0;
    int entries = 0;
    int daysWritten = 0;
    QMap<QDate, LookBackDayCell> days;
    // January first.
    std::array<MoodCounts, 12> months;
    // Most used first; ties by name.
    QList<LookBackTag> topTags;
    // Over the whole diary, not only this year.
    WritingStreaks streaks;
    // Every year that has an entry, ascending.
    QList<int> yearsWithEntries;
};

// The day's colour by the rule above; empty for no entries.
QString dominantMood(const QList<DiaryEntry>& dayEntries);

WritingStreaks writingStreaks(const QList<DiaryEntry>& entries, QDate today);

// Pure: safe to run on a pool thread with a copy of the entries.
LookBackYear computeLookBackYear(const QList<DiaryEntry>& entries, int year, QDate today,
                                 int topTagCount = 8);

// From this many entries on, the page computes off the UI thread. Below it the
// figures take a few milliseconds (about 3 for 10,000 entries), less than the
// trip through the pool and the extra painting of a page without them.
inline constexpr int kLookBackPoolThreshold = 20000;

}  // namespace velmora
