/*
 * Turns diary entries into JSON or into one-line list rows. The JSON has two routes with the same
 * fields in the same order: entryToJson builds a tree in memory, while writeEntriesJson sends
 * entries one by one through a JsonTextWriter to a sink. A field added, renamed or moved in one
 * route has to change in the other too. Absent optional values are written as null instead of
 * being left out, so an entry has the same keys whatever it holds.
 */
#include "cli/entry_json.h"

#include "cli/json_text_writer.h"
#include "core/domain/diary_time.h"
#include "core/domain/media_type.h"

#include <QRegularExpression>

namespace velmora::cli {
namespace {

using Json = nlohmann::ordered_json;

// nlohmann's strings must be UTF-8, which toStdString() produces.
Json text(const QString& value) {
    return value.toStdString();
}

// Keeps "not set" apart from "set but empty": no value gives null, an empty text gives "".
Json optionalText(const std::optional<QString>& value) {
    return value ? text(*value) : Json(nullptr);
}

Json optionalMillis(const std::optional<QDateTime>& time) {
    return time ? Json(toEpochMillis(*time)) : Json(nullptr);
}

}  // namespace

// ordered_json keeps keys in the order they are added, so the order of these statements is the
// order in the output.
Json entryToJson(const DiaryEntry& entry) {
    Json json = Json::object();
    json["id"] = text(entry.id);
    json["title"] = text(entry.title);
    json["content"] = text(entry.content);
    json["mood"] = text(entry.mood.id);
    json["created_at"] = toEpochMillis(entry.createdAt);
    json["location"] = optionalText(entry.location);
    json["trashed_at"] = optionalMillis(entry.trashedAt);
    // Starts as an explicit array because a default Json is null; an entry without tags then gives
    // [] and not null. The media list below relies on the same.
    Json tags = Json::array();
    for (const QString& tag : entry.tags) tags.push_back(text(tag));
    json["tags"] = std::move(tags);
    json["ai_analysis"] = entry.aiAnalysis ? entry.aiAnalysis->toJson() : Json(nullptr);
    Json media = Json::array();
    for (const DiaryMedia& item : entry.media) media.push_back(diaryMediaToJson(item));
    json["media"] = std::move(media);
    return json;
}

Json entriesToJson(const QList<DiaryEntry>& entries) {
    Json array = Json::array();
    for (const DiaryEntry& entry : entries) array.push_back(entryToJson(entry));
    return array;
}

namespace {

void writeText(JsonTextWriter& out, const std::optional<QString>& text) {
    if (text)
        out.value(QStringView(*text));
    else
        out.null();
}

void writeMillis(JsonTextWriter& out, const std::optional<QDateTime>& time) {
    if (time)
        out.value(toEpochMillis(*time));
    else
        out.null();
}

// Field for field as diaryMediaToJson.
void writeMedia(JsonTextWriter& out, const DiaryMedia& media) {
    out.beginObject();
    // Each key is followed by exactly one value, be it a text, a number, null, an array or an
    // object. Inserting or removing one call of a pair would break the output.
    out.key("id");
    out.value(QStringView(media.id));
    out.key("type");
    out.value(QStringView(toName(media.type)));
    out.key("path");
    out.value(QStringView(media.path));
    out.key("duration_label");
    writeText(out, media.durationLabel);
    out.key("captured_at");
    writeMillis(out, media.capturedAt);
    out.key("added_at");
    writeMillis(out, media.addedAt);
    out.key("location");
    writeText(out, media.location);
    out.key("origin");
    out.value(QStringView(toName(media.origin)));
    out.endObject();
}

// Field for field as entryToJson.
void writeEntry(JsonTextWriter& out, const DiaryEntry& entry) {
    out.beginObject();
    out.key("id");
    out.value(QStringView(entry.id));
    out.key("title");
    out.value(QStringView(entry.title));
    out.key("content");
    out.value(QStringView(entry.content));
    out.key("mood");
    out.value(QStringView(entry.mood.id));
    out.key("created_at");
    out.value(toEpochMillis(entry.createdAt));
    out.key("location");
    writeText(out, entry.location);
    out.key("trashed_at");
    writeMillis(out, entry.trashedAt);
    out.key("tags");
    out.beginArray();
    for (const QString& tag : entry.tags) out.value(QStringView(tag));
    out.endArray();
    out.key("ai_analysis");
    // The analysis is the one part built as a tree here; it is handed over as a single value, like
    // the one entryToJson stores.
    if (entry.aiAnalysis)
        out.value(entry.aiAnalysis->toJson());
    else
        out.null();
    out.key("media");
    out.beginArray();
    for (const DiaryMedia& item : entry.media) writeMedia(out, item);
    out.endArray();
    out.endObject();
}

}  // namespace

void writeEntriesJson(const QList<DiaryEntry>& entries,
                      const std::function<void(std::string_view)>& sink) {
    // Writing entry by entry avoids holding a tree of the whole list in memory. An empty list
    // still opens and closes the array.
    JsonTextWriter out(sink);
    out.beginArray();
    for (const DiaryEntry& entry : entries) writeEntry(out, entry);
    out.endArray();
    out.finish();
}

// Gives id, local form of the creation time as stored, and title, separated by tabs so that
// scripts can split the row.
QString entryListLine(const DiaryEntry& entry) {
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]+"));
    QString title = entry.title;
    // Each run of tabs and line breaks becomes one space, so "a\r\n\tb" turns into "a b" and the
    // title can neither add a column nor start a new row. The change is made on a copy; the entry
    // keeps its title.
    title.replace(breaks, QStringLiteral(" "));
    return entry.id + QLatin1Char('\t') +
           entry.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1Char('\t') + title;
}

}  // namespace velmora::cli
