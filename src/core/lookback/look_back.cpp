/*
 * Works out what a diary looks back on: entries from this date in earlier years, writing streaks,
 * and the calendar, mood and tag figures of one year. The functions that take the whole diary go
 * through datedActiveEntries, which drops trashed and undated entries and fixes the local day.
 * MoodTally picks the leading mood by one tie rule for calendar days and dominantMood alike, and
 * streaksOfDays serves both streak callers. Results depend on the arguments and the local time
 * zone, with no state kept between calls.
 */
#include "core/lookback/look_back.h"

#include <QSet>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

struct DatedEntry {
    QDate day;
    // Points into the caller's list, which must stay alive and unchanged while this is in use.
    const DiaryEntry* entry;
};

std::vector<DatedEntry> datedActiveEntries(const QList<DiaryEntry>& entries) {
    std::vector<DatedEntry> dated;
    dated.reserve(size_t(entries.size()));
    for (const DiaryEntry& entry : entries) {
        if (entry.isTrashed()) continue;
        const QDate day = lookBackDay(entry);
        if (day.isValid()) dated.push_back({day, &entry});
    }
    return dated;
}

// Mood tallies that remember when each mood was last used, for the tie rule.
// A day or a tag sees a handful of moods: a short list searched in order beats
// a map, and the result is sorted by id only once, when it is read.
class MoodTally {
public:
    // at: the entry's time since the epoch, worked out once per entry by the
    // caller (each conversion of a local time asks the C library).
    void add(const QString& moodId, qint64 at) {
        Slot* slot = nullptr;
        for (Slot& candidate : m_slots) {
            if (candidate.id == moodId) {
                slot = &candidate;
                break;
            }
        }
        if (!slot) slot = &m_slots.emplace_back(Slot{moodId, 0, at});
        ++slot->count;
        // Entries may come in any order, so an earlier time must not move the mark back.
        if (at >= slot->latest) slot->latest = at;
    }
    void add(const DiaryEntry& entry) { add(entry.mood.id, entry.createdAt.toMSecsSinceEpoch()); }
    QString winner() const {
        // Count decides first, then the latest use. With a used twice, last at 100, b twice, last
        // at 300, and c once at 500, b wins: c is out on count and b is later than a.
        const Slot* best = nullptr;
        for (const Slot& slot : m_slots) {
            // On equal counts and times the smaller id wins, as it did in id order.
            if (!best || slot.count > best->count ||
                (slot.count == best->count &&
                 (slot.latest > best->latest ||
                  (slot.latest == best->latest && slot.id < best->id)))) {
                best = &slot;
            }
        }
        return best ? best->id : QString();
    }
    MoodCounts counts() const {
        MoodCounts counts;
        for (const Slot& slot : m_slots) counts.insert(slot.id, slot.count);
        return counts;
    }

private:
    struct Slot {
        QString id;
        int count = 0;
        qint64 latest = 0;
    };
    std::vector<Slot> m_slots;
};

struct TagTally {
    int entries = 0;
    MoodTally moods;
};

// Tags are short and looked up once or twice per entry: a plain FNV-1a over
// their characters costs a fraction of Qt's seeded string hash.
struct TagHash {
    size_t operator()(const QString& tag) const noexcept {
        size_t hash = 14695981039346656037ull;
        for (const QChar c : tag) hash = (hash ^ c.unicode()) * 1099511628211ull;
        return hash;
    }
};

// Whether tags[index] already came earlier in the list; an entry's tags are few.
bool repeatsEarlierTag(const QStringList& tags, qsizetype index) {
    // For the tags x, y, x only index 2 gives true, so x is counted once for that entry.
    for (qsizetype i = 0; i < index; ++i) {
        if (tags[i] == tags[index]) return true;
    }
    return false;
}

int longestRun(const std::vector<QDate>& sortedDays) {
    int longest = 0, run = 0;
    QDate previous;
    for (const QDate& day : sortedDays) {
        // Needs ascending days without repeats: a repeat would be 0 days apart and restart the
        // run. For 1, 2, 3 and 5 March the runs are 1, 2, 3, 1, so the longest is 3.
        run = previous.isValid() && previous.daysTo(day) == 1 ? run + 1 : 1;
        longest = std::max(longest, run);
        previous = day;
    }
    return longest;
}

WritingStreaks streaksOfDays(const QSet<QDate>& written, QDate today) {
    std::vector<QDate> days(written.cbegin(), written.cend());
    std::sort(days.begin(), days.end());
    WritingStreaks streaks;
    streaks.longest = longestRun(days);
    // An unwritten today does not break the run yet: the day is not over.
    QDate cursor = written.contains(today) ? today : today.addDays(-1);
    // With 10 March as an unwritten today and 8 and 9 March written, the count starts at the 9th
    // and gives 2. Days after today can add to the longest run but not to this one.
    while (written.contains(cursor)) {
        ++streaks.current;
        cursor = cursor.addDays(-1);
    }
    return streaks;
}

}  // namespace

QDate lookBackDay(const DiaryEntry& entry) {
    // Where local time is two hours ahead of UTC, an entry made at 23:30 UTC on 4 May belongs to 5
    // May.
    return entry.createdAt.toLocalTime().date();
}

bool isOnThisDay(QDate day, QDate today) {
    if (!day.isValid() || !today.isValid() || day.year() >= today.year()) return false;
    if (day.month() == today.month() && day.day() == today.day()) return true;
    // On 28 February 2025 an entry of 29 February 2024 matches. In 2028 it does not match on the
    // 28th, because the 29th follows and matches by the plain test above.
    const bool leapDayMissing =
        today.month() == 2 && today.day() == 28 && !QDate::isLeapYear(today.year());
    return leapDayMissing && day.month() == 2 && day.day() == 29;
}

QList<OnThisDayYear> onThisDay(const QList<DiaryEntry>& entries, QDate today) {
    QMap<int, OnThisDayYear> byYear;
    for (const DatedEntry& dated : datedActiveEntries(entries)) {
        if (!isOnThisDay(dated.day, today)) continue;
        OnThisDayYear& year = byYear[dated.day.year()];
        year.year = dated.day.year();
        year.yearsAgo = today.year() - year.year;
        if (!year.firstDay.isValid() || dated.day < year.firstDay) year.firstDay = dated.day;
        if (!year.lastDay.isValid() || dated.day > year.lastDay) year.lastDay = dated.day;
        year.entries << *dated.entry;
    }
    QList<OnThisDayYear> years;
    for (auto it = byYear.begin(); it != byYear.end(); ++it) {
        std::stable_sort(
            it->entries.begin(), it->entries.end(),
            [](const DiaryEntry& a, const DiaryEntry& b) { return a.createdAt > b.createdAt; });
        years.prepend(*it);
    }
    return years;
}

QList<DiaryEntry> onThisDayEntries(const QList<DiaryEntry>& entries, QDate today) {
    QList<DiaryEntry> flat;
    for (const OnThisDayYear& year : onThisDay(entries, today)) flat << year.entries;
    return flat;
}

QString dominantMood(const QList<DiaryEntry>& dayEntries) {
    // Counts every entry it is given, trashed ones included, so the caller must pass only those
    // that should colour the day.
    MoodTally tally;
    for (const DiaryEntry& entry : dayEntries) tally.add(entry);
    return tally.winner();
}

WritingStreaks writingStreaks(const QList<DiaryEntry>& entries, QDate today) {
    QSet<QDate> written;
    for (const DatedEntry& dated : datedActiveEntries(entries)) written.insert(dated.day);
    return streaksOfDays(written, today);
}

LookBackYear computeLookBackYear(const QList<DiaryEntry>& entries, int year, QDate today,
                                 int topTagCount) {
    LookBackYear result;
    result.year = year;
    QSet<QDate> written;
    QSet<int> years;
    QMap<QDate, MoodTally> dayTallies;
    std::unordered_map<QString, TagTally, TagHash> tags;
    for (const DatedEntry& dated : datedActiveEntries(entries)) {
        // Gathered before the year filter, since streaks and the list of years span the whole
        // diary.
        written.insert(dated.day);
        years.insert(dated.day.year());
        if (dated.day.year() != year) continue;
        const DiaryEntry& entry = *dated.entry;
        const qint64 at = entry.createdAt.toMSecsSinceEpoch();
        ++result.entries;
        dayTallies[dated.day].add(entry.mood.id, at);
        // Months count from 1 and the array from 0, so March lands in slot 2; a mood new to the
        // month starts at 0.
        ++result.months[size_t(dated.day.month() - 1)][entry.mood.id];
        for (qsizetype i = 0; i < entry.tags.size(); ++i) {
            const QString& tag = entry.tags[i];
            if (tag.isEmpty() || repeatsEarlierTag(entry.tags, i)) continue;
            TagTally& tally = tags[tag];
            ++tally.entries;
            tally.moods.add(entry.mood.id, at);
        }
    }
    for (auto it = dayTallies.cbegin(); it != dayTallies.cend(); ++it) {
        LookBackDayCell cell;
        cell.moods = it.value().counts();
        for (int count : cell.moods) cell.entries += count;
        cell.moodId = it.value().winner();
        result.days.insert(it.key(), cell);
    }
    result.daysWritten = int(result.days.size());
    result.topTags.reserve(qsizetype(tags.size()));
    for (const auto& [tag, tally] : tags)
        result.topTags << LookBackTag{tag, tally.entries, tally.moods.counts()};
    // The hash map's order is arbitrary; comparing names on equal counts gives one fixed order, as
    // no two tags here share a name.
    std::sort(result.topTags.begin(), result.topTags.end(),
              [](const LookBackTag& a, const LookBackTag& b) {
                  return a.entries != b.entries ? a.entries > b.entries : a.tag < b.tag;
              });
    // A negative limit is treated as 0 and empties the list; a list shorter than the limit stays
    // whole.
    if (result.topTags.size() > topTagCount) result.topTags.resize(std::max(0, topTagCount));
    result.streaks = streaksOfDays(written, today);
    result.yearsWithEntries = QList<int>(years.cbegin(), years.cend());
    std::sort(result.yearsWithEntries.begin(), result.yearsWithEntries.end());
    return result;
}

}  // namespace velmora
