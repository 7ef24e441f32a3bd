#pragma once

#include <QDateTime>

#include <optional>

namespace velmora {

// Times are kept as integer milliseconds since the Unix epoch and read back
// as local date-times.
inline qint64 toEpochMillis(const QDateTime& time) { return time.toMSecsSinceEpoch(); }

inline QDateTime fromEpochMillis(qint64 millis) {
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
}

inline std::optional<qint64> toEpochMillis(const std::optional<QDateTime>& time) {
    if (!time) return std::nullopt;
    return time->toMSecsSinceEpoch();
}

}  // namespace velmora
