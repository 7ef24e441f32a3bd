/*
 * Builds an edited copy of an entry and leaves the original as it was.
 */
#include "core/domain/diary_entry.h"

namespace velmora {

DiaryEntry DiaryEntry::copyWith(QList<DiaryMedia> newMedia, const Changes& changes) const {
    DiaryEntry entry = *this;
    if (changes.title) entry.title = *changes.title;
    if (changes.content) entry.content = *changes.content;
    if (changes.mood) entry.mood = *changes.mood;
    if (changes.tags) entry.tags = *changes.tags;
    // A plain optional could not tell "keep" from "clear", so these three go through Field with
    // the old value.
    entry.location = changes.location.applyTo(location);
    entry.trashedAt = changes.trashedAt.applyTo(trashedAt);
    entry.aiAnalysis = changes.aiAnalysis.applyTo(aiAnalysis);
    // The new list replaces the old one whole; an empty list drops every attachment.
    entry.media = std::move(newMedia);
    return entry;
}

}  // namespace velmora
