/*
 * Turns the raw body of a chat answer into a diary analysis in three steps: take the message text
 * out of the envelope, find the JSON inside that text, and read the fields from it. Each step
 * returns nothing when its input has the wrong shape, and parseDiaryAiSuggestion() stops at the
 * first that does. Once an object is found, missing or mistyped fields become empty values and do
 * not fail the whole answer.
 */
#include "core/ai/diary_ai_response_parser.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace velmora {
namespace {

using Json = nlohmann::json;

// The system prompt asks for 3-6 tags, and this enforces the upper end.
constexpr qsizetype maxSuggestedTags = 6;

// Never throws: a syntax error (or invalid UTF-8) gives a discarded value.
Json decode(const std::string& text) {
    return Json::parse(text, nullptr, false);
}

// The value must be a string, as get_ref throws for any other type; callers test is_string()
// first.
QString fromUtf8(const Json& string) {
    return QString::fromStdString(string.get_ref<const std::string&>());
}

// The first name's value unless it is missing or null, then the second's.
const Json* member(const Json& object, const char* name, const char* alias = nullptr) {
    auto found = object.find(name);
    if (found != object.end() && !found->is_null()) return &*found;
    if (!alias) return nullptr;
    found = object.find(alias);
    if (found != object.end() && !found->is_null()) return &*found;
    return nullptr;
}

// Only strings count; they are trimmed.
QString text(const Json& object, const char* name, const char* alias = nullptr) {
    // The alias is tried only when the first name is missing or null. A first name holding a
    // number or blank text still hides it, and the result is empty.
    const Json* value = member(object, name, alias);
    if (!value || !value->is_string()) return QString();
    return fromUtf8(*value).trimmed();
}

QString resolveOverviewText(const Json& object) {
    const QString overview = text(object, "overview_text", "overviewText");
    if (!overview.isEmpty()) return overview;
    // Without an overview, a separate title and summary are put together in the same layout, title
    // on the first line: "Rain" and "Stayed in." give "Rain\nStayed in.".
    const QString title = text(object, "title");
    const QString summary = text(object, "summary");
    if (title.isEmpty()) return summary;
    if (summary.isEmpty()) return title;
    return title + QLatin1Char('\n') + summary;
}

QStringList readTags(const Json& object) {
    QStringList candidates;
    const auto found = object.find("tags");
    if (found != object.end()) {
        if (found->is_array()) {
            for (const Json& item : *found) {
                if (item.is_string()) candidates << fromUtf8(item);
            }
        } else if (found->is_string()) {
            // Tags sent as one string are split here, so "work,run/read" gives three. Items of an
            // array are not split, and "run/read" stays one tag there.
            static const QRegularExpression separators(QStringLiteral("[,\\n/|]+"));
            candidates = fromUtf8(*found).split(separators);
        }
    }
    QStringList tags;
    QSet<QString> seen;
    for (const QString& candidate : std::as_const(candidates)) {
        QString tag = candidate.trimmed();
        // Only leading hashes go, so "##C#" becomes "C#", and a tag made of hashes alone ends up
        // empty and is skipped.
        qsizetype hashes = 0;
        while (hashes < tag.size() && tag.at(hashes) == QLatin1Char('#')) ++hashes;
        tag.remove(0, hashes);
        if (tag.isEmpty()) continue;
        // Tags that differ only in case count as one, and the first spelling is kept: "Work",
        // "work" gives "Work".
        const QString key = tag.toLower();
        if (seen.contains(key)) continue;
        seen.insert(key);
        tags << tag;
        // The limit counts tags that were kept, so blanks and duplicates do not use up places.
        if (tags.size() == maxSuggestedTags) break;
    }
    return tags;
}

using NamePair = std::pair<const char*, const char*>;

// The primary field wins when it has text. Otherwise the fallback fields that have text are joined
// as paragraphs in the order listed, and nothing is returned when all are blank.
std::optional<QString> resolveSectionText(const Json& object, NamePair primary,
                                          std::initializer_list<NamePair> fallbacks) {
    QString result = text(object, primary.first, primary.second);
    if (result.isEmpty()) {
        QStringList parts;
        for (const auto& [name, alias] : fallbacks) {
            const QString part = text(object, name, alias);
            if (!part.isEmpty()) parts << part;
        }
        result = parts.join(QStringLiteral("\n\n"));
    }
    if (result.isEmpty()) return std::nullopt;
    return result;
}

}  // namespace

std::optional<QString> extractDiaryAiMessageContent(const QByteArray& body) {
    const Json root = decode(body.toStdString());
    // A body that failed to decode is a discarded value, not an object, so it leaves here too.
    if (!root.is_object()) return std::nullopt;
    const auto choices = root.find("choices");
    if (choices == root.end() || !choices->is_array() || choices->empty()) return std::nullopt;
    // Only the first choice is read; any others are ignored.
    const Json& first = choices->front();
    if (!first.is_object()) return std::nullopt;
    const auto message = first.find("message");
    if (message == first.end() || !message->is_object()) return std::nullopt;
    const auto content = message->find("content");
    if (content == message->end()) return std::nullopt;

    QString result;
    if (content->is_string()) {
        result = fromUtf8(*content);
    } else if (content->is_array()) {
        // Parts may split one JSON object anywhere, so they are joined as they are.
        for (const Json& part : *content) {
            // Parts without a text string are passed over, so other kinds of content can stand
            // among the text parts.
            if (!part.is_object()) continue;
            const auto partText = part.find("text");
            if (partText == part.end() || !partText->is_string()) continue;
            result += fromUtf8(*partText);
        }
        result = result.trimmed();
    } else {
        return std::nullopt;
    }
    if (result.trimmed().isEmpty()) return std::nullopt;
    return result;
}

std::optional<QString> extractDiaryAiJsonText(const QString& content) {
    const QString trimmed = content.trimmed();
    // Text that is valid JSON as a whole is taken unchanged, whatever its type; an array or a
    // number gets through here and is turned away by parseDiaryAiSuggestion().
    if (!decode(trimmed.toStdString()).is_discarded()) return trimmed;
    // Models may wrap the object in prose or a code fence, so the span from the first { to the
    // last } is tried next: Result: {"tags":[]} done gives {"tags":[]}.
    const qsizetype start = trimmed.indexOf(QLatin1Char('{'));
    const qsizetype end = trimmed.lastIndexOf(QLatin1Char('}'));
    // This covers a missing brace on either side, where indexOf or lastIndexOf gives -1, and a }
    // that comes before the first {.
    if (start < 0 || start >= end) return std::nullopt;
    const QString candidate = trimmed.mid(start, end - start + 1);
    if (decode(candidate.toStdString()).is_discarded()) return std::nullopt;
    return candidate;
}

std::optional<DiaryEntryAiAnalysis> parseDiaryAiSuggestion(const QByteArray& body) {
    const auto content = extractDiaryAiMessageContent(body);
    if (!content) return std::nullopt;
    const auto jsonText = extractDiaryAiJsonText(*content);
    if (!jsonText) return std::nullopt;
    const Json object = decode(jsonText->toStdString());
    if (!object.is_object()) return std::nullopt;

    // From here on a result is always returned; an answer of {} gives an empty overview, no tags
    // and neither optional section.
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = resolveOverviewText(object);
    analysis.suggestedTags = readTags(object);
    analysis.emotionalSupportText =
        resolveSectionText(object, {"emotional_support_text", "emotionalSupportText"},
                           {{"emotion_category", "emotionCategory"},
                            {"companion_style", "companionStyle"},
                            {"comfort_reply", "comfortReply"},
                            {"priority_feedback", "priorityFeedback"}});
    analysis.questionSuggestionText =
        resolveSectionText(object, {"question_suggestion_text", "questionSuggestionText"},
                           {{"distress_identification", "distressIdentification"},
                            {"problem_analysis", "problemAnalysis"}});
    return analysis;
}

}  // namespace velmora
