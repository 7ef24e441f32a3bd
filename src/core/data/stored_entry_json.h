#pragma once

#include "core/domain/diary_entry_ai_analysis.h"

#include <QStringList>

#include <optional>
#include <string>

namespace velmora {

// The JSON columns of an entry's row. What the database holds is read as
// untrusted text: anything that is not the expected shape reads as nothing.

std::string encodeStoredTags(const QStringList& tags);
// String elements of a JSON array; anything else is no tags.
QStringList decodeStoredTags(const char* text, int size);
// Nothing for blank text, text that is not a JSON object, or an empty analysis.
std::optional<DiaryEntryAiAnalysis> decodeStoredAnalysis(const char* text, int size);

}  // namespace velmora
