/*
 * Checks the functions that look back over a diary: entries written on this day in earlier years,
 * writing streaks, the mood that colours a day, and the figures of one year. Each test builds
 * entries in memory with entryAt and passes today's date in, so results do not hang on the clock.
 * The functions take a plain list of entries and group it by local calendar day, which is why some
 * tests switch the process time zone through ZoneGuard first. Trashed entries are mixed in to show
 * that they are ignored.
 */
#include "core/lookback/look_back.h"

#include "core/domain/diary_time.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <ctime>

using namespace velmora;

namespace {

// Runs the test in a zone well away from UTC, so a day boundary taken from UTC
// would move entries written late in the evening or just after midnight.
class ZoneGuard {
public:
    // The old value is read in the initialiser list, before the body overwrites it. tzset() makes
    // the C library take up the new zone; setting the variable alone may leave the old one in use.
    explicit ZoneGuard(const char* zone)
        : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Unsets the variable if there was none before, since an empty TZ is a different setting from
    // a missing one.
    ~ZoneGuard() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// The title repeats the id, and the time defaults to noon, away from both day boundaries. Call it
// after ZoneGuard: the day and time become an instant in whatever local zone is in force.
DiaryEntry entryAt(const QString& id, QDate day, QTime time = QTime(12, 0),
                   const QString& mood = QStringLiteral("happy"), QStringList tags = {}) {
    DiaryEntry entry;
    entry.id = id;
    entry.title = id;
    entry.mood.id = mood;
    // As the database hands it back: epoch milliseconds read as local time.
    entry.createdAt = fromEpochMillis(QDateTime(day, time, Qt::LocalTime).toMSecsSinceEpoch());
    entry.tags = std::move(tags);
    return entry;
}

QStringList ids(const QList<DiaryEntry>& entries) {
    QStringList out;
    for (const DiaryEntry& e : entries) out << e.id;
    return out;
}

}  // namespace

TEST(LookBack, OnThisDayMatchesEarlierYearsNewestFirstAtLocalDayBoundaries) {
    // Shanghai is eight hours ahead of UTC, so "2023-early" at 00:00 on the 14th is 16:00 on the
    // 13th in UTC. Days taken from UTC would drop it and let in "2023-after", which is 16:00 on
    // the 14th.
    ZoneGuard zone("Asia/Shanghai");
    const QDate today(2025, 3, 14);
    QList<DiaryEntry> entries = {
        entryAt("2023-late", {2023, 3, 14}, {23, 59}),
        entryAt("2023-early", {2023, 3, 14}, {0, 0}),
        entryAt("2023-before", {2023, 3, 13}, {23, 59}),
        entryAt("2023-after", {2023, 3, 15}, {0, 0}),
        entryAt("2024", {2024, 3, 14}),
        entryAt("2025-today", {2025, 3, 14}),
        entryAt("2020", {2020, 3, 14}),
    };
    // Matches the day but is in the trash, so 2022 must be missing from the years: 2024, 2023 and
    // 2020 remain.
    DiaryEntry trashed = entryAt("2022-trashed", {2022, 3, 14});
    trashed.trashedAt = QDateTime::currentDateTime();
    entries << trashed;

    const QList<OnThisDayYear> years = onThisDay(entries, today);
    // An ASSERT, as the checks below index the list.
    ASSERT_EQ(years.size(), 3);
    EXPECT_EQ(years[0].year, 2024);
    EXPECT_EQ(years[0].yearsAgo, 1);
    EXPECT_EQ(years[1].year, 2023);
    EXPECT_EQ(years[1].yearsAgo, 2);
    EXPECT_EQ(ids(years[1].entries), (QStringList{"2023-late", "2023-early"}));
    EXPECT_EQ(years[1].firstDay, QDate(2023, 3, 14));
    EXPECT_EQ(years[2].yearsAgo, 5);
    // The flat list holds the same entries in the same order, newest first across the years.
    EXPECT_EQ(ids(onThisDayEntries(entries, today)),
              (QStringList{"2024", "2023-late", "2023-early", "2020"}));
}

TEST(LookBack, LeapDayComesBackOnLeapDaysAndOnTheTwentyEighthOfCommonYears) {
    struct Case {
        QDate day;
        QDate today;
        bool shown;
    };
    // The rule has two parts: the day must lie in an earlier year, and month and day must match,
    // with 29 February counted as the 28th when today's year has no 29th.
    const Case cases[] = {
        {{2020, 2, 29}, {2024, 2, 29}, true},   // leap year to leap year
        {{2020, 2, 28}, {2024, 2, 29}, false},  // the 29th shows only the 29th
        {{2020, 2, 29}, {2023, 2, 28}, true},   // no 29th this year: shown on the 28th
        {{2022, 2, 28}, {2023, 2, 28}, true},
        {{2020, 2, 29}, {2024, 2, 28}, false},  // a leap year has its own 29th
        {{2020, 2, 29}, {2023, 3, 1}, false},
        {{2023, 2, 28}, {2023, 2, 28}, false},  // this year's own entries are not looked back on
        {{2024, 2, 29}, {2023, 2, 28}, false},  // nor later years'
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOnThisDay(c.day, c.today), c.shown)
            << c.day.toString(Qt::ISODate).toStdString() << " on "
            << c.today.toString(Qt::ISODate).toStdString();
    }
    // On 28 February 2023 both days of 2020 match, so one year spans two days: firstDay is the
    // 28th and lastDay the 29th, while the entries still run newest first.
    const QList<DiaryEntry> entries = {entryAt("leap", {2020, 2, 29}),
                                       entryAt("common", {2020, 2, 28})};
    const QList<OnThisDayYear> years = onThisDay(entries, QDate(2023, 2, 28));
    ASSERT_EQ(years.size(), 1);
    EXPECT_EQ(years[0].firstDay, QDate(2020, 2, 28));
    EXPECT_EQ(years[0].lastDay, QDate(2020, 2, 29));
    EXPECT_EQ(ids(years[0].entries), (QStringList{"leap", "common"}));
}

TEST(LookBack, StreaksRunAcrossMonthAndYearBoundariesAndBreakOnOneEmptyDay) {
    // Los Angeles is behind UTC, so 23:59 there already falls on the next UTC day, the opposite
    // shift from Shanghai's.
    ZoneGuard zone("America/Los_Angeles");
    struct Case {
        const char* name;
        QList<QDate> days;
        QDate today;
        // A day without an entry yet does not end the current streak: three days up to 1 February
        // still give 3 on the 2nd. With the last entry on 2 March and today the 4th, a whole day
        // was missed and the streak is 0.
        int current;
        // The best run anywhere in the diary, so it can exceed the current one: 1 to 3 March gives
        // 3, although 5 and 6 March make the current streak 2.
        int longest;
    };
    const Case cases[] = {
        {"across a year boundary",
         {{2024, 12, 30}, {2024, 12, 31}, {2025, 1, 1}, {2025, 1, 2}},
         {2025, 1, 2},
         4,
         4},
        {"across a month boundary, today not yet written",
         {{2025, 1, 30}, {2025, 1, 31}, {2025, 2, 1}},
         {2025, 2, 2},
         3,
         3},
        {"broken by one empty day",
         {{2025, 3, 1}, {2025, 3, 2}, {2025, 3, 3}, {2025, 3, 5}, {2025, 3, 6}},
         {2025, 3, 6},
         2,
         3},
        {"over once two days pass", {{2025, 3, 1}, {2025, 3, 2}}, {2025, 3, 4}, 0, 2},
        {"several entries on one day count once",
         {{2025, 3, 1}, {2025, 3, 1}, {2025, 3, 1}, {2025, 3, 2}},
         {2025, 3, 2},
         2,
         2},
        {"an empty diary", {}, {2025, 3, 2}, 0, 0},
    };
    for (const Case& c : cases) {
        QList<DiaryEntry> entries;
        int n = 0;
        for (const QDate& day : c.days) {
            // Written at both ends of the day, so a boundary off by a zone would show.
            entries << entryAt(QString::number(n), day, n % 2 ? QTime(23, 59) : QTime(0, 0));
            // Its parity switches between midnight and 23:59, and its value gives each entry its
            // own id, also for days that repeat.
            ++n;
        }
        const WritingStreaks streaks = writingStreaks(entries, c.today);
        EXPECT_EQ(streaks.current, c.current) << c.name;
        EXPECT_EQ(streaks.longest, c.longest) << c.name;
    }
}

TEST(LookBack, TrashedEntriesNeverCountTowardStreaksOrTheYear) {
    QList<DiaryEntry> entries = {entryAt("a", {2025, 3, 1}), entryAt("b", {2025, 3, 3})};
    // Would join 1 and 3 March into a streak of three if it counted. Its mood and tag occur in no
    // other entry, so a leak would also show in the month and tag figures.
    DiaryEntry gap = entryAt("gap", {2025, 3, 2}, {9, 0}, "sad", {"#x"});
    gap.trashedAt = QDateTime::currentDateTime();
    entries << gap;
    const LookBackYear year = computeLookBackYear(entries, 2025, QDate(2025, 3, 3));
    EXPECT_EQ(year.streaks.longest, 1);
    EXPECT_EQ(year.streaks.current, 1);
    EXPECT_EQ(year.entries, 2);
    EXPECT_EQ(year.daysWritten, 2);
    EXPECT_FALSE(year.days.contains(QDate(2025, 3, 2)));
    EXPECT_TRUE(year.topTags.isEmpty());
    // Months are indexed from zero, so 2 is March.
    EXPECT_EQ(year.months[2].value("sad"), 0);
}

// In the last case sad and happy have two entries each and calm has one. Calm is the latest of the
// day but not among the leaders, so the tie is settled between sad at 10:00 and happy at 11:00,
// and happy wins.
TEST(LookBack, DayColourIsTheMostFrequentMoodAndTiesGoToTheLatestEntry) {
    const QDate d(2025, 5, 4);
    struct Case {
        const char* name;
        QList<std::pair<QTime, QString>> entries;
        QString colour;
    };
    const Case cases[] = {
        {"one entry", {{{9, 0}, "sad"}}, "sad"},
        {"a majority", {{{9, 0}, "sad"}, {{10, 0}, "happy"}, {{11, 0}, "sad"}}, "sad"},
        {"a tie: the latest wins", {{{9, 0}, "sad"}, {{21, 0}, "happy"}}, "happy"},
        {"a tie given out of order", {{{21, 0}, "calm"}, {{9, 0}, "angry"}}, "calm"},
        {"a tie among the leaders only",
         {{{8, 0}, "sad"},
          {{9, 0}, "happy"},
          {{10, 0}, "sad"},
          {{11, 0}, "happy"},
          {{23, 0}, "calm"}},
         "happy"},
    };
    for (const Case& c : cases) {
        QList<DiaryEntry> entries;
        for (const auto& [time, mood] : c.entries)
            entries << entryAt(mood + time.toString(), d, time, mood);
        EXPECT_EQ(dominantMood(entries), c.colour) << c.name;
        // The same list goes through the year's figures, which must give the day the same mood as
        // the direct call.
        const LookBackYear year = computeLookBackYear(entries, 2025, d);
        EXPECT_EQ(year.days.value(d).moodId, c.colour) << c.name;
        EXPECT_EQ(year.days.value(d).entries, c.entries.size()) << c.name;
    }
}

TEST(LookBack, YearCountsMonthsByMoodAndRanksTagsWithTheirMoodMix) {
    // Entries 1 and 2 lie one minute apart across a month boundary. Entry 3 repeats a tag within
    // itself, entry 5 falls in the year before, and entry 6 brings a third tag.
    const QList<DiaryEntry> entries = {
        entryAt("1", {2025, 1, 31}, {23, 59}, "happy", {"#work", "#rain"}),
        entryAt("2", {2025, 2, 1}, {0, 0}, "sad", {"#work"}),
        entryAt("3", {2025, 2, 1}, {12, 0}, "sad", {"#work", "#work"}),
        entryAt("4", {2025, 12, 31}, {12, 0}, "calm", {"#rain"}),
        entryAt("5", {2024, 12, 31}, {12, 0}, "calm", {"#old"}),
        entryAt("6", {2025, 7, 1}, {12, 0}, "happy", {"#a"}),
    };
    // The last argument caps the tags at two: #work with 3 entries and #rain with 2 stay, #a with
    // 1 is cut. #old has no entry in 2025 to count.
    const LookBackYear year = computeLookBackYear(entries, 2025, QDate(2026, 1, 1), 2);
    EXPECT_EQ(year.entries, 5);
    // Five entries on four days, since 1 February has two of them.
    EXPECT_EQ(year.daysWritten, 4);
    EXPECT_EQ(year.months[0], (MoodCounts{{"happy", 1}}));
    EXPECT_EQ(year.months[1], (MoodCounts{{"sad", 2}}));
    EXPECT_EQ(year.months[11], (MoodCounts{{"calm", 1}}));
    EXPECT_TRUE(year.months[2].isEmpty());
    ASSERT_EQ(year.topTags.size(), 2);
    EXPECT_EQ(year.topTags[0].tag, "#work");
    // Counts entries, not occurrences: entry 3 carries #work twice and adds one.
    EXPECT_EQ(year.topTags[0].entries, 3);
    EXPECT_EQ(year.topTags[0].moods, (MoodCounts{{"happy", 1}, {"sad", 2}}));
    EXPECT_EQ(year.topTags[1].tag, "#rain");
    EXPECT_EQ(year.topTags[1].moods, (MoodCounts{{"happy", 1}, {"calm", 1}}));
    // Covers the whole diary in ascending order, not just the year asked for.
    EXPECT_EQ(year.yearsWithEntries, (QList<int>{2024, 2025}));
    // 31 December 2024 and 2025 are a year apart; 31 December 2025 to today is one day.
    EXPECT_EQ(year.streaks.current, 1);
    // From 31 January and 1 February.
    EXPECT_EQ(year.streaks.longest, 2);
}

// An empty list must yield zeros, empty lists and an empty mood, with no failure on a missing
// first or last entry.
TEST(LookBack, AnEmptyDiaryGivesEmptyFigures) {
    const LookBackYear year = computeLookBackYear({}, 2025, QDate(2025, 6, 1));
    EXPECT_EQ(year.entries, 0);
    EXPECT_EQ(year.daysWritten, 0);
    EXPECT_TRUE(year.days.isEmpty());
    EXPECT_TRUE(year.topTags.isEmpty());
    EXPECT_TRUE(year.yearsWithEntries.isEmpty());
    EXPECT_EQ(year.streaks.current, 0);
    EXPECT_EQ(year.streaks.longest, 0);
    for (const MoodCounts& month : year.months) EXPECT_TRUE(month.isEmpty());
    EXPECT_TRUE(onThisDay({}, QDate(2025, 6, 1)).isEmpty());
    EXPECT_EQ(dominantMood({}), QString());
}
