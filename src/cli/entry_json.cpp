#include "cli/entry_json.h"

#include "core/domain/diary_time.h"
#include "core/domain/media_type.h"

#include <QRegularExpression>

namespace velmora::cli {
namespace {

using Json = nlohmann::ordered_json;

Json text(const QString& value) {
    return value.toStdString();
}

Json optionalText(const std::optional<QString>& value) {
    return value ? text(*value) : Json(nullptr);
}

Json optionalMillis(const std::optional<QDateTime>& time) {
    return time ? Json(toEpochMillis(*time)) : Json(nullptr);
}

}  // namespace

Json entryToJson(const DiaryEntry& entry) {
    Json json = Json::object();
    json["id"] = text(entry.id);
    json["title"] = text(entry.title);
    json["content"] = text(entry.content);
    json["mood"] = text(entry.mood.id);
    json["created_at"] = toEpochMillis(entry.createdAt);
    json["location"] = optionalText(entry.location);
    json["trashed_at"] = optionalMillis(entry.trashedAt);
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

QString entryListLine(const DiaryEntry& entry) {
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]+"));
    QString title = entry.title;
    title.replace(breaks, QStringLiteral(" "));
    return entry.id + QLatin1Char('\t') +
           entry.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1Char('\t') + title;
}

}  // namespace velmora::cli
