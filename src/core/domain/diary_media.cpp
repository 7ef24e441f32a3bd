/*
 * Writes an attachment as JSON and formats a length in seconds as a label.
 */
#include "core/domain/diary_media.h"

#include "core/domain/diary_time.h"

namespace velmora {

nlohmann::ordered_json diaryMediaToJson(const DiaryMedia& media) {
    using Json = nlohmann::ordered_json;
    // Both helpers turn an absent value into null, so its key stays in the object.
    const auto text = [](const std::optional<QString>& value) {
        return value ? Json(value->toStdString()) : Json(nullptr);
    };
    const auto millis = [](const std::optional<QDateTime>& time) {
        return time ? Json(toEpochMillis(*time)) : Json(nullptr);
    };
    Json json = Json::object();
    json["id"] = media.id.toStdString();
    json["type"] = toName(media.type).toStdString();
    json["path"] = media.path.toStdString();
    json["duration_label"] = text(media.durationLabel);
    json["captured_at"] = millis(media.capturedAt);
    json["added_at"] = millis(media.addedAt);
    json["location"] = text(media.location);
    json["origin"] = toName(media.origin).toStdString();
    return json;
}

// 125 gives "02:05". Minutes never roll over into hours and two digits are only the minimum width:
// 3600 gives "60:00", 6000 gives "100:00". A negative length counts as zero.
QString formatDurationLabel(qint64 totalSeconds) {
    if (totalSeconds < 0) totalSeconds = 0;
    return QStringLiteral("%1:%2")
        .arg(totalSeconds / 60, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace velmora
