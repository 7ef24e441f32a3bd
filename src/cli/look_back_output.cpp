/*
 * Turns the figures of one year into a JSON object or into lines of text in Chinese or English.
 * Both forms take their moods from orderedMoodIds(), so they agree on which moods appear and in
 * what order. The date parser at the end stands apart and shares no state with them.
 */
#include "cli/look_back_output.h"

#include <QRegularExpression>

namespace velmora::cli {

namespace {

// Takes the library's moods first, then counted ids the library lacks, and drops counts of zero.
// With a library of happy, calm and counts of calm 2, happy 0, old 1, the result is calm, old.
QStringList orderedMoodIds(const MoodCounts& counts, const QList<DiaryMood>& library) {
    QStringList ids;
    for (const DiaryMood& mood : library) {
        if (counts.value(mood.id) > 0) ids << mood.id;
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > 0 && !ids.contains(it.key())) ids << it.key();
    }
    return ids;
}

nlohmann::ordered_json moodsJson(const MoodCounts& counts, const QList<DiaryMood>& library) {
    // Starting from object() makes a month without moods come out as {} instead of null, and the
    // ordered type keeps the ids in the order they are added.
    nlohmann::ordered_json moods = nlohmann::ordered_json::object();
    for (const QString& id : orderedMoodIds(counts, library))
        moods[id.toStdString()] = counts.value(id);
    return moods;
}

QString moodsText(const MoodCounts& counts, const QList<DiaryMood>& library) {
    QStringList parts;
    for (const QString& id : orderedMoodIds(counts, library)) {
        // The id stands in for the emoji when the library no longer has the mood or gives it no
        // emoji.
        QString name = id;
        for (const DiaryMood& mood : library) {
            if (mood.id == id && !mood.emoji.isEmpty()) name = mood.emoji;
        }
        parts << name + QLatin1Char(' ') + QString::number(counts.value(id));
    }
    return parts.join(QStringLiteral("  "));
}

int total(const MoodCounts& counts) {
    int sum = 0;
    for (int count : counts) sum += count;
    return sum;
}

}  // namespace

nlohmann::ordered_json lookBackYearToJson(const LookBackYear& year,
                                          const QList<DiaryMood>& library) {
    nlohmann::ordered_json json;
    json["year"] = year.year;
    json["entries"] = year.entries;
    json["days_written"] = year.daysWritten;
    json["current_streak"] = year.streaks.current;
    json["longest_streak"] = year.streaks.longest;
    nlohmann::ordered_json months = nlohmann::ordered_json::array();
    for (int m = 0; m < 12; ++m) {
        const MoodCounts& counts = year.months[size_t(m)];
        // Each inner pair starts with a string, so nlohmann reads the outer braces as an object
        // and not as an array. Months count from 0 in the source and from 1 in the output.
        months.push_back(
            {{"month", m + 1}, {"entries", total(counts)}, {"moods", moodsJson(counts, library)}});
    }
    json["months"] = months;
    nlohmann::ordered_json tags = nlohmann::ordered_json::array();
    for (const LookBackTag& tag : year.topTags) {
        tags.push_back({{"tag", tag.tag.toStdString()},
                        {"entries", tag.entries},
                        {"moods", moodsJson(tag.moods, library)}});
    }
    json["top_tags"] = tags;
    return json;
}

QStringList lookBackYearLines(const LookBackYear& year, const QList<DiaryMood>& library,
                              bool chinese) {
    auto pick = [chinese](const char16_t* zh, const char16_t* en) {
        return QString::fromUtf16(chinese ? zh : en);
    };
    QStringList lines;
    lines << pick(u"年份：", u"Year: ") + QString::number(year.year);
    lines << pick(u"日记：", u"Entries: ") + QString::number(year.entries);
    lines << pick(u"写了日记的天数：", u"Days written: ") + QString::number(year.daysWritten);
    // Only English needs a singular: 1 gives "1 day", while 0 and 2 give "0 days" and "2 days".
    auto days = [&](int n) {
        return QString::number(n) + (chinese  ? QStringLiteral(" 天")
                                     : n == 1 ? QStringLiteral(" day")
                                              : QStringLiteral(" days"));
    };
    lines << pick(u"当前连续：", u"Current streak: ") + days(year.streaks.current);
    lines << pick(u"最长连续：", u"Longest streak: ") + days(year.streaks.longest);
    lines << pick(u"每月：", u"By month:");
    for (int m = 0; m < 12; ++m) {
        const MoodCounts& counts = year.months[size_t(m)];
        // The month is padded with a zero to two digits and the count with spaces to three, so the
        // columns line up: March 2024 with 5 entries gives "  2024-03    5".
        QString line = QStringLiteral("  %1-%2  %3")
                           .arg(year.year)
                           .arg(m + 1, 2, 10, QLatin1Char('0'))
                           .arg(total(counts), 3);
        const QString moods = moodsText(counts, library);
        if (!moods.isEmpty()) line += QStringLiteral("  ") + moods;
        lines << line;
    }
    lines << pick(u"常用标签：", u"Top tags:");
    for (const LookBackTag& tag : year.topTags) {
        lines << QStringLiteral("  %1  %2  %3")
                     .arg(tag.tag)
                     .arg(tag.entries)
                     .arg(moodsText(tag.moods, library));
    }
    return lines;
}

std::optional<QDate> parseIsoDay(const QString& text) {
    // The pattern insists on full four- and two-digit fields, so 2024-3-5 is turned away before
    // any date parsing.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch()) return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // The pattern alone would let 2023-02-30 through; the calendar check rejects it.
    if (!day.isValid()) return std::nullopt;
    return day;
}

}  // namespace velmora::cli
