/*
 * Decides which diary entries a calendar filter lets through, words its labels and prepares the
 * dates for the pickers. Entries are compared by local calendar day through entryDay, both when
 * filtering and when working out bounds. The filter methods mostly ask isDay() and isRange(), so a
 * mode whose value is missing behaves like no filter. For the pickers, resolveSelectableBounds
 * comes first and its result limits the initial day or range.
 */
#include "ui/models/home_filter.h"

#include "core/localization/app_strings.h"

namespace velmora {

QDate entryDay(const DiaryEntry& entry) {
    // Converting before taking the date matters near midnight: 23:30 UTC is already the next day
    // in a zone two hours ahead.
    return entry.createdAt.toLocalTime().date();
}

std::optional<QDate> CalendarFilter::singleDay() const {
    if (isDay()) return day;
    if (isRange() && range->start == range->end) return range->start;
    return std::nullopt;
}

std::vector<int> CalendarFilter::positionsIn(const QList<DiaryEntry>& entries) const {
    std::vector<int> positions;
    positions.reserve(entries.size());
    const bool day_ = isDay();
    const bool range_ = isRange();
    for (int i = 0; i < entries.size(); ++i) {
        if (day_ || range_) {
            const QDate d = entryDay(entries.at(i));
            // Both ends of a range are included. The flags guarantee that the optional being read
            // has a value.
            if (day_ ? d != *day : (d < range->start || d > range->end)) continue;
        }
        positions.push_back(i);
    }
    return positions;
}

QList<DiaryEntry> CalendarFilter::apply(const QList<DiaryEntry>& entries) const {
    // Without an active filter the list is returned as it is; QList shares its data, so no entries
    // are copied.
    if (!isDay() && !isRange()) return entries;
    QList<DiaryEntry> result;
    for (int at : positionsIn(entries)) result.append(entries.at(at));
    return result;
}

CalendarQuickPreset CalendarFilter::activePreset(QDate today) const {
    // Only day mode lights this chip. On the 1st, a range from today to today is reported as
    // thisMonth instead.
    if (mode == CalendarFilterMode::day && day && *day == today) return CalendarQuickPreset::today;
    if (!isRange()) return CalendarQuickPreset::none;
    // Six days back plus today makes seven: on the 20th the range has to start on the 14th.
    if (range->end == today && range->start == today.addDays(-6)) {
        return CalendarQuickPreset::last7Days;
    }
    if (range->end == today && range->start == QDate(today.year(), today.month(), 1)) {
        return CalendarQuickPreset::thisMonth;
    }
    return CalendarQuickPreset::none;
}

QString CalendarFilter::formatSelectionDate(QDate date, QDate today) {
    return date.toString(date.year() == today.year() ? QStringLiteral("MM-dd")
                                                     : QStringLiteral("yyyy-MM-dd"));
}

QString CalendarFilter::selectionLabel(const AppStrings& strings, QDate today) const {
    if (isDay()) return formatSelectionDate(*day, today);
    if (isRange()) {
        if (range->start == range->end) return formatSelectionDate(range->start, today);
        return formatSelectionDate(range->start, today) + QStringLiteral(" - ") +
               formatSelectionDate(range->end, today);
    }
    return strings.allDatesLabel();
}

QString CalendarFilter::modeLabel(const AppStrings& strings) const {
    // Goes by the mode alone, unlike selectionLabel, so a range mode without a range still gets
    // the range label.
    switch (mode) {
        case CalendarFilterMode::range:
            return strings.rangeFilter();
        case CalendarFilterMode::day:
            return strings.singleDateFilter();
        case CalendarFilterMode::all:
            break;
    }
    return strings.allDatesLabel();
}

QString CalendarFilter::sectionTitle(const AppStrings& strings) const {
    if (isDay()) return strings.entriesForDate(day->startOfDay());
    if (isRange())
        return strings.entriesForRange(range->start.startOfDay(), range->end.startOfDay());
    return {};
}

QString CalendarFilter::emptyStateTitle(const AppStrings& strings) const {
    if (isDay()) return strings.noEntriesForDate(day->startOfDay());
    if (isRange()) {
        return strings.noEntriesForRange(range->start.startOfDay(), range->end.startOfDay());
    }
    return strings.noEntriesYet();
}

SelectableDateBounds resolveSelectableBounds(const QList<DiaryEntry>& entries, QDate today) {
    // For a today in 2024 this gives 2014-01-01 to 2025-12-31; the loop can only widen it.
    SelectableDateBounds bounds{QDate(today.year() - 10, 1, 1), QDate(today.year() + 1, 12, 31)};
    for (const auto& entry : entries) {
        const QDate d = entryDay(entry);
        if (d < bounds.first) bounds.first = d;
        if (d > bounds.last) bounds.last = d;
    }
    return bounds;
}

QDate clampDate(QDate date, const SelectableDateBounds& bounds) {
    if (date < bounds.first) return bounds.first;
    if (date > bounds.last) return bounds.last;
    return date;
}

QDate initialPickerDay(const CalendarFilter& filter, const QList<DiaryEntry>& entries, QDate today,
                       const SelectableDateBounds& bounds) {
    QDate initial = today;
    // Looks at the stored values, not the mode, and a day wins over a range.
    if (filter.day) {
        initial = *filter.day;
    } else if (filter.range) {
        initial = filter.range->start;
    } else if (!entries.isEmpty()) {
        // Takes the first entry in list order, so it is the newest only if the caller's list
        // starts with the newest.
        initial = entryDay(entries.first());
    }
    return clampDate(initial, bounds);
}

DateRange initialPickerRange(const CalendarFilter& filter, const QList<DiaryEntry>& entries,
                             QDate today, const SelectableDateBounds& bounds) {
    if (filter.range) {
        // Clamping both ends to the same bounds cannot swap their order.
        return {clampDate(filter.range->start, bounds), clampDate(filter.range->end, bounds)};
    }
    QDate anchor = today;
    if (filter.day) {
        anchor = *filter.day;
    } else if (!entries.isEmpty()) {
        anchor = entryDay(entries.first());
    }
    anchor = clampDate(anchor, bounds);
    // Offers seven days ending at the anchor, fewer near the lower bound: an anchor three days
    // after the first day gives four.
    QDate start = anchor.addDays(-6);
    if (start < bounds.first) start = bounds.first;
    return {start, anchor};
}

DateRange adjustRange(DateRange range, bool editingStart, QDate chosen) {
    if (editingStart) {
        range.start = chosen;
        // With 5 to 10 and a new start of 12, the result is 12 to 12, so the range never ends up
        // reversed.
        if (range.start > range.end) range.end = chosen;
    } else {
        range.end = chosen;
        if (range.end < range.start) range.start = chosen;
    }
    return range;
}

}  // namespace velmora
