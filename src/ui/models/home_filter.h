#pragma once

#include "core/domain/diary_entry.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class AppStrings;

enum class CalendarFilterMode { all, day, range };
enum class CalendarQuickPreset { none, today, last7Days, thisMonth };

struct DateRange {
    QDate start;
    QDate end;
};

// First and last day the pickers may show.
struct SelectableDateBounds {
    QDate first;
    QDate last;
};

// The home list's day filter. Every change sets mode, day and range together.
struct CalendarFilter {
    CalendarFilterMode mode = CalendarFilterMode::all;
    std::optional<QDate> day;
    std::optional<DateRange> range;

    static CalendarFilter all() { return {}; }
    static CalendarFilter forDay(QDate day) { return {CalendarFilterMode::day, day, std::nullopt}; }
    static CalendarFilter forRange(QDate start, QDate end) {
        return {CalendarFilterMode::range, std::nullopt, DateRange{start, end}};
    }
    static CalendarFilter today(QDate today) { return forDay(today); }
    // Today and the six days before it.
    static CalendarFilter last7Days(QDate today) { return forRange(today.addDays(-6), today); }
    static CalendarFilter thisMonth(QDate today) {
        return forRange(QDate(today.year(), today.month(), 1), today);
    }

    bool isDay() const { return mode == CalendarFilterMode::day && day.has_value(); }
    bool isRange() const { return mode == CalendarFilterMode::range && range.has_value(); }
    // A range whose ends are the same day reads as that day.
    std::optional<QDate> singleDay() const;

    // The entries the filter lets through, order kept.
    QList<DiaryEntry> apply(const QList<DiaryEntry>& entries) const;
    // Where those entries are in the list, in its order.
    std::vector<int> positionsIn(const QList<DiaryEntry>& entries) const;
    // Which quick chip lights; last7Days wins over thisMonth on the 7th.
    CalendarQuickPreset activePreset(QDate today) const;

    // "MM-dd" within the current year, else "yyyy-MM-dd".
    static QString formatSelectionDate(QDate date, QDate today);
    QString selectionLabel(const AppStrings& strings, QDate today) const;
    QString modeLabel(const AppStrings& strings) const;
    // Title above the list; empty in mode all.
    QString sectionTitle(const AppStrings& strings) const;
    QString emptyStateTitle(const AppStrings& strings) const;
};

// Local calendar day of an entry.
QDate entryDay(const DiaryEntry& entry);

// From ten years back to next year, widened to every entry's day.
SelectableDateBounds resolveSelectableBounds(const QList<DiaryEntry>& entries, QDate today);
QDate clampDate(QDate date, const SelectableDateBounds& bounds);

// Where the day picker starts: the chosen day, the range start, the newest
// entry's day, else today; clamped.
QDate initialPickerDay(const CalendarFilter& filter, const QList<DiaryEntry>& entries, QDate today,
                       const SelectableDateBounds& bounds);
// What the range picker starts with.
DateRange initialPickerRange(const CalendarFilter& filter, const QList<DiaryEntry>& entries,
                             QDate today, const SelectableDateBounds& bounds);

// The range picker's rule: a start after the end drags the end along, an end
// before the start drags the start.
DateRange adjustRange(DateRange range, bool editingStart, QDate chosen);

}  // namespace velmora
