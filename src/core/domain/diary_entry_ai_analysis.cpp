/*
 * Reads an analysis from JSON, tolerating odd shapes, and writes it back in its stored form. Both
 * fromJson overloads share the read template, which looks up each value under two keys and hands
 * the result to a reader for its kind; a null pointer stands for a value that was not found. Times
 * given as numbers or digits all end in one range check, while other text is parsed as an ISO
 * date.
 */
#include "core/domain/diary_entry_ai_analysis.h"

#include "core/domain/diary_time.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <cstdint>
#include <limits>

namespace velmora {
namespace {

// The alias is tried when the first key is missing or null, so a null under the first key does not
// hide a value under the second. The returned pointer leads into json and is valid only while that
// object lives unchanged.
template <class Json>
const Json* lookup(const Json& json, const char* key, const char* alias) {
    if (!json.is_object()) return nullptr;
    auto it = json.find(key);
    if (it != json.end() && !it->is_null()) return &*it;
    it = json.find(alias);
    if (it != json.end() && !it->is_null()) return &*it;
    return nullptr;
}

// A value that is not a string becomes its JSON text, so 42 reads as "42" instead of being lost.
template <class Json>
QString asText(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.template get<std::string>());
    return QString::fromStdString(value.dump());
}

// seen holds lower-case keys while tags keeps the first spelling: "Work" followed by " work "
// leaves only "Work".
void addTag(QStringList& tags, QSet<QString>& seen, const QString& raw) {
    const QString tag = raw.trimmed();
    if (tag.isEmpty()) return;
    const QString key = tag.toLower();
    if (seen.contains(key)) return;
    seen.insert(key);
    tags.append(tag);
}

// Array elements are taken whole, so "a,b" inside an array stays one tag; only a single string is
// split.
template <class Json>
QStringList readTags(const Json* value) {
    QStringList tags;
    QSet<QString> seen;
    if (!value) return tags;
    if (value->is_array()) {
        for (const auto& item : *value) {
            if (item.is_string())
                addTag(tags, seen, QString::fromStdString(item.template get<std::string>()));
        }
    } else if (value->is_string()) {
        // A run of separators splits once, so "a,,b|c" gives a, b and c. Empty pieces at the ends
        // are dropped by addTag.
        static const QRegularExpression separators(QStringLiteral("[,\\n/|]+"));
        const auto pieces =
            QString::fromStdString(value->template get<std::string>()).split(separators);
        for (const auto& piece : pieces) addTag(tags, seen, piece);
    }
    return tags;
}

template <class Json>
std::optional<QString> readOptionalText(const Json* value) {
    if (!value) return std::nullopt;
    const QString text = asText(*value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QDateTime> parseIsoDateTime(QString text) {
    text = text.trimmed();
    // Index 10 is the place right after a yyyy-MM-dd date: "2024-05-01 08:30" becomes
    // "2024-05-01T08:30", the ISO form.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' ')) text[10] = QLatin1Char('T');
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // When no date-time can be read, a readable date counts as the start of that day in local
    // time.
    if (!time.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid()) time = date.startOfDay();
    }
    if (!time.isValid()) return std::nullopt;
    return time.toLocalTime();
}

// 100 million days either side of the epoch: the span other diary clients
// accept. Beyond it a date-time may be invalid, or valid yet impossible to
// format, and would read as present while breaking whatever shows it.
constexpr qint64 kMaxEpochMillis = 8'640'000'000'000'000;

// The limits themselves are accepted, and the range is checked before any conversion.
std::optional<QDateTime> timeAtMillis(qint64 millis) {
    if (millis > kMaxEpochMillis || millis < -kMaxEpochMillis) return std::nullopt;
    const QDateTime time = fromEpochMillis(millis);
    if (!time.isValid()) return std::nullopt;
    return time;
}

template <class Json>
std::optional<QDateTime> readDateTime(const Json* value) {
    if (!value) return std::nullopt;
    // Unsigned numbers must be handled first, because is_number_integer is true for them too, and
    // one above the qint64 maximum would turn into a different number there.
    if (value->is_number_unsigned()) {
        const auto millis = value->template get<std::uint64_t>();
        if (millis > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return timeAtMillis(static_cast<qint64>(millis));
    }
    if (value->is_number_integer()) {
        return timeAtMillis(value->template get<qint64>());
    }
    if (value->is_number_float()) {
        const double number = value->template get<double>();
        // Casting a double outside the qint64 range is undefined, so NaN, infinity and huge values
        // are turned away first. A value one millisecond past the limit still gets through here
        // and is refused by timeAtMillis, which holds the exact bound.
        if (!std::isfinite(number) ||
            std::fabs(number) > static_cast<double>(kMaxEpochMillis) + 1.0) {
            return std::nullopt;
        }
        return timeAtMillis(static_cast<qint64>(std::trunc(number)));
    }
    if (value->is_string()) {
        const QString text = QString::fromStdString(value->template get<std::string>());
        bool ok = false;
        // Plain digits are taken as milliseconds before any date is tried, so "1700" means 1.7
        // seconds after the epoch, not a year.
        const qint64 millis = text.trimmed().toLongLong(&ok);
        if (ok) return timeAtMillis(millis);
        return parseIsoDateTime(text);
    }
    return std::nullopt;
}

template <class Json>
DiaryEntryAiAnalysis read(const Json& json) {
    DiaryEntryAiAnalysis analysis;
    // A missing overview leaves an empty string, whereas the two optional texts below become
    // absent when missing or blank.
    if (const auto* overview = lookup(json, "overview_text", "overviewText")) {
        analysis.overviewText = asText(*overview).trimmed();
    }
    analysis.suggestedTags = readTags(lookup(json, "suggested_tags", "tags"));
    analysis.emotionalSupportText =
        readOptionalText(lookup(json, "emotional_support_text", "emotionalSupportText"));
    analysis.questionSuggestionText =
        readOptionalText(lookup(json, "question_suggestion_text", "questionSuggestionText"));
    analysis.analyzedAt = readDateTime(lookup(json, "analyzed_at", "analyzedAt"));
    return analysis;
}

bool isBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

}  // namespace

// Passing no time clears the old one; it does not keep it.
DiaryEntryAiAnalysis DiaryEntryAiAnalysis::copyWith(
    const std::optional<QDateTime>& newAnalyzedAt) const {
    DiaryEntryAiAnalysis analysis = *this;
    analysis.analyzedAt = newAnalyzedAt;
    return analysis;
}

// The time does not count: an analysis holding only analyzedAt is empty, and decodeStoredAnalysis
// then returns nothing for it.
bool DiaryEntryAiAnalysis::isEmpty() const {
    return overviewText.trimmed().isEmpty() && suggestedTags.isEmpty() &&
           isBlank(emotionalSupportText) && isBlank(questionSuggestionText);
}

// ordered_json keeps insertion order, so the order of these assignments is the order of the stored
// keys. Absent values are written as null, which lookup treats as missing when they are read back.
nlohmann::ordered_json DiaryEntryAiAnalysis::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["overview_text"] = overviewText.toStdString();
    auto tags = nlohmann::ordered_json::array();
    for (const auto& tag : suggestedTags) tags.push_back(tag.toStdString());
    json["suggested_tags"] = std::move(tags);
    json["emotional_support_text"] =
        emotionalSupportText ? nlohmann::ordered_json(emotionalSupportText->toStdString())
                             : nullptr;
    json["question_suggestion_text"] =
        questionSuggestionText ? nlohmann::ordered_json(questionSuggestionText->toStdString())
                               : nullptr;
    json["analyzed_at"] = analyzedAt ? nlohmann::ordered_json(toEpochMillis(*analyzedAt)) : nullptr;
    return json;
}

DiaryEntryAiAnalysis DiaryEntryAiAnalysis::fromJson(const nlohmann::json& json) {
    return read(json);
}

DiaryEntryAiAnalysis DiaryEntryAiAnalysis::fromJson(const nlohmann::ordered_json& json) {
    return read(json);
}

}  // namespace velmora
