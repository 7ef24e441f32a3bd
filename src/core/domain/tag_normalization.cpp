/*
 * Cleans a list of tags in one pass, using a set of lower-case keys to spot repeats.
 */
#include "core/domain/tag_normalization.h"

#include <QSet>

namespace velmora {

QStringList normalizeTags(const QStringList& tags) {
    QStringList result;
    QSet<QString> seen;
    for (const auto& raw : tags) {
        QString tag = raw.trimmed();
        if (tag.isEmpty()) continue;
        if (!tag.startsWith(QLatin1Char('#'))) tag.prepend(QLatin1Char('#'));
        // Taken after the "#" is added, so "Work" and " #work" share the key "#work" and only
        // "#Work" is kept.
        const QString key = tag.toLower();
        if (seen.contains(key)) continue;
        seen.insert(key);
        result.append(tag);
    }
    return result;
}

}  // namespace velmora
