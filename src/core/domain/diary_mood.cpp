/*
 * Keeps the table of built-in moods and the lookups over it. The table and the neutral id are
 * function-local statics, built on first use and handed out by reference, while byId() returns a
 * copy that the caller may change.
 */
#include "core/domain/diary_mood.h"

namespace velmora {

DiaryMood DiaryMood::copyWith(const QString& newEmoji, const QString& newLabel) const {
    DiaryMood mood = *this;
    mood.emoji = newEmoji;
    mood.label = newLabel;
    return mood;
}

const QList<DiaryMood>& DiaryMood::defaults() {
    // The labels are left empty so that display names come from AppStrings. Each sortOrder repeats
    // the position in the list, so a reordering has to change both.
    static const QList<DiaryMood> moods = {
        {QStringLiteral("happy"), QStringLiteral("😄"), QString(), true, 0},
        {QStringLiteral("calm"), QStringLiteral("😌"), QString(), true, 1},
        {QStringLiteral("neutral"), QStringLiteral("🙂"), QString(), true, 2},
        {QStringLiteral("sad"), QStringLiteral("😔"), QString(), true, 3},
        {QStringLiteral("angry"), QStringLiteral("😤"), QString(), true, 4},
    };
    return moods;
}

std::optional<DiaryMood> DiaryMood::byId(const QString& id) {
    for (const auto& mood : defaults()) {
        if (mood.id == id) return mood;
    }
    return std::nullopt;
}

const QString& DiaryMood::neutralId() {
    static const QString id = QStringLiteral("neutral");
    return id;
}

}  // namespace velmora
