/*
 * Checks the calendar filter as plain values: which entries it keeps, which quick preset it
 * matches, which dates a picker may offer or start from, and how the selection reads in English
 * and Chinese. Calls that depend on the current day take it as an argument, so the results do not
 * change with the clock. Entry times are built without a time zone and are therefore local, which
 * is also how the filter compares days.
 */
#include "ui/models/home_filter.h"

#include "core/localization/app_strings.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

DiaryEntry entryAt(const QString& id, QDateTime createdAt) {
    DiaryEntry entry;
    entry.id = id;
    entry.title = id;
    entry.createdAt = createdAt;
    return entry;
}

// Keeps the order of the list, so comparing ids also checks the order in which apply returns
// entries.
QStringList ids(const QList<DiaryEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.id;
    return out;
}

}  // namespace

TEST(HomeFilter, DaysCompareByLocalCalendarDayWithInclusiveRanges) {
    // "late" and "midnight" are one minute apart but on different days, so a comparison by elapsed
    // time would wrongly group them.
    const QList<DiaryEntry> entries = {
        entryAt(QStringLiteral("late"), QDateTime(QDate(2026, 5, 3), QTime(23, 59))),
        entryAt(QStringLiteral("midnight"), QDateTime(QDate(2026, 5, 4), QTime(0, 0))),
        entryAt(QStringLiteral("april"), QDateTime(QDate(2026, 4, 30), QTime(12, 0))),
    };
    EXPECT_EQ(ids(CalendarFilter::forDay(QDate(2026, 5, 3)).apply(entries)),
              QStringList{QStringLiteral("late")});
    // The last day counts in full: 23:59 on May 3 is still inside a range that ends on May 3.
    EXPECT_EQ(ids(CalendarFilter::forRange(QDate(2026, 5, 1), QDate(2026, 5, 3)).apply(entries)),
              QStringList{QStringLiteral("late")});
    // Both ends belong to the range. The entries come back in the order given, with "april" last
    // although it is the oldest, so apply filters without sorting.
    EXPECT_EQ(ids(CalendarFilter::forRange(QDate(2026, 4, 30), QDate(2026, 5, 4)).apply(entries)),
              (QStringList{QStringLiteral("late"), QStringLiteral("midnight"), QStringLiteral("april")}));
    EXPECT_EQ(CalendarFilter::all().apply(entries).size(), 3);
}

TEST(HomeFilter, QuickPresetHighlights) {
    struct Case {
        const char* name;
        QDate today;
        CalendarFilter filter;
        CalendarQuickPreset expected;
    };
    const QDate may20(2026, 5, 20);
    const QDate may7(2026, 5, 7);
    // The preset is worked out from the filter and today's date, not remembered from the button:
    // May 14 to May 20 picked by hand is seven days including today and matches last7Days. May 13
    // to May 19 is as long but does not end today, so it matches nothing. Dates alone do not
    // settle it either, as a one-day range of today is not the today preset.
    const std::vector<Case> cases = {
        {"all", may20, CalendarFilter::all(), CalendarQuickPreset::none},
        {"today", may20, CalendarFilter::today(may20), CalendarQuickPreset::today},
        {"another day", may20, CalendarFilter::forDay(QDate(2026, 5, 19)), CalendarQuickPreset::none},
        {"last 7", may20, CalendarFilter::last7Days(may20), CalendarQuickPreset::last7Days},
        {"hand-picked last 7", may20, CalendarFilter::forRange(QDate(2026, 5, 14), may20),
         CalendarQuickPreset::last7Days},
        {"this month", may20, CalendarFilter::thisMonth(may20), CalendarQuickPreset::thisMonth},
        // On the 7th both ranges are the 1st to the 7th: last 7 days wins.
        {"7th of month", may7, CalendarFilter::thisMonth(may7), CalendarQuickPreset::last7Days},
        {"range ending yesterday", may20, CalendarFilter::forRange(QDate(2026, 5, 13), QDate(2026, 5, 19)),
         CalendarQuickPreset::none},
        {"one-day range of today", may20, CalendarFilter::forRange(may20, may20), CalendarQuickPreset::none},
    };
    for (const auto& c : cases) EXPECT_EQ(c.filter.activePreset(c.today), c.expected) << c.name;
    EXPECT_EQ(CalendarFilter::thisMonth(may7).range->start, QDate(2026, 5, 1));
}

TEST(HomeFilter, BoundsWidenToOldEntriesAndClamp) {
    const QDate today(2026, 12, 15);
    // Without entries the bounds run from January 1 ten years back to December 31 of next year:
    // 2026 gives 2016 and 2027.
    const auto plain = resolveSelectableBounds({}, today);
    EXPECT_EQ(plain.first, QDate(2016, 1, 1));
    EXPECT_EQ(plain.last, QDate(2027, 12, 31));
    // An older entry moves the first bound to its own day, not to the start of its year, so that
    // the entry can still be picked. The last bound stays, as the clamp of a 2030 date shows.
    const auto widened = resolveSelectableBounds(
        {entryAt(QStringLiteral("old"), QDateTime(QDate(1990, 3, 4), QTime(8, 0)))}, today);
    EXPECT_EQ(widened.first, QDate(1990, 3, 4));
    EXPECT_EQ(clampDate(QDate(1980, 1, 1), widened), QDate(1990, 3, 4));
    EXPECT_EQ(clampDate(QDate(2030, 1, 1), widened), QDate(2027, 12, 31));
}

TEST(HomeFilter, PickerStartsAndRangeAdjustment) {
    const QDate today(2026, 12, 15);
    const QList<DiaryEntry> entries = {entryAt(QStringLiteral("n"), QDateTime(QDate(2026, 6, 1), QTime(9, 0)))};
    const auto bounds = resolveSelectableBounds(entries, today);
    // The filter's own dates come first, and a range gives its start. Without them the picker
    // opens on the entry's day, and with no entries on today.
    EXPECT_EQ(initialPickerDay(CalendarFilter::all(), entries, today, bounds), QDate(2026, 6, 1));
    EXPECT_EQ(initialPickerDay(CalendarFilter::all(), {}, today, bounds), today);
    EXPECT_EQ(initialPickerDay(CalendarFilter::forRange(QDate(2026, 2, 1), QDate(2026, 2, 5)), entries, today, bounds),
              QDate(2026, 2, 1));
    // Seven days ending on the entry's day, both ends counted: June 1 less six days is May 26.
    const DateRange r = initialPickerRange(CalendarFilter::all(), entries, today, bounds);
    EXPECT_EQ(r.start, QDate(2026, 5, 26));
    EXPECT_EQ(r.end, QDate(2026, 6, 1));

    const DateRange base{QDate(2026, 5, 1), QDate(2026, 5, 3)};
    // The flag says which end moves. An end that would be overtaken is dragged along, so the range
    // stays in order: moving the start of May 1 to May 3 to May 9 gives May 9 to May 9.
    const DateRange startAfterEnd = adjustRange(base, true, QDate(2026, 5, 9));
    EXPECT_EQ(startAfterEnd.start, QDate(2026, 5, 9));
    EXPECT_EQ(startAfterEnd.end, QDate(2026, 5, 9));
    const DateRange endBeforeStart = adjustRange(base, false, QDate(2026, 4, 20));
    EXPECT_EQ(endBeforeStart.start, QDate(2026, 4, 20));
    EXPECT_EQ(endBeforeStart.end, QDate(2026, 4, 20));
}

TEST(HomeFilter, LabelsInBothLanguages) {
    const QDate today(2026, 12, 15);
    const AppStrings en(QLocale(QLocale::English));
    const AppStrings zh(QLocale(QLocale::Chinese));
    const auto day = CalendarFilter::forDay(QDate(2026, 5, 3));
    // The short label drops the year when it is today's year and keeps it otherwise, as the 2025
    // case shows. Section titles carry the full date and need no today.
    EXPECT_EQ(day.selectionLabel(en, today), QStringLiteral("05-03"));
    EXPECT_EQ(CalendarFilter::forDay(QDate(2025, 5, 3)).selectionLabel(en, today),
              QStringLiteral("2025-05-03"));
    EXPECT_EQ(day.sectionTitle(en), QStringLiteral("Entries on 2026-05-03"));
    EXPECT_EQ(day.sectionTitle(zh), QStringLiteral("2026-05-03 的日记"));
    // A one-day range reads as that day.
    const auto oneDay = CalendarFilter::forRange(QDate(2026, 5, 3), QDate(2026, 5, 3));
    EXPECT_EQ(oneDay.sectionTitle(en), QStringLiteral("Entries on 2026-05-03"));
    EXPECT_EQ(oneDay.emptyStateTitle(en), QStringLiteral("No diary entries on 2026-05-03 yet."));
    EXPECT_EQ(oneDay.selectionLabel(en, today), QStringLiteral("05-03"));
    const auto range = CalendarFilter::forRange(QDate(2026, 5, 1), QDate(2026, 5, 3));
    EXPECT_EQ(range.sectionTitle(en), QStringLiteral("Entries from 2026-05-01 - 2026-05-03"));
    EXPECT_EQ(range.emptyStateTitle(zh), QStringLiteral("2026-05-01 - 2026-05-03 还没有日记。"));
    EXPECT_EQ(range.selectionLabel(en, today), QStringLiteral("05-01 - 05-03"));
    // An unfiltered selection has a label but an empty section title, so a caller must cope with
    // the empty string.
    EXPECT_EQ(CalendarFilter::all().selectionLabel(zh, today), QStringLiteral("全部日期"));
    EXPECT_TRUE(CalendarFilter::all().sectionTitle(en).isEmpty());
}
