#include "core/domain/diary_media.h"

namespace velmora {

QString formatDurationLabel(qint64 totalSeconds) {
    if (totalSeconds < 0) totalSeconds = 0;
    return QStringLiteral("%1:%2")
        .arg(totalSeconds / 60, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace velmora
