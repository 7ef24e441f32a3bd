#pragma once

#include "core/domain/diary_entry_ai_analysis.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

// Reads a chat-completions answer. The body is untrusted: anything that is not
// the expected shape gives nothing, never an exception.

// The text of the first choice's message: a string, or the joined "text" parts
// of a list. Nothing when absent or blank.
std::optional<QString> extractDiaryAiMessageContent(const QByteArray& body);

// The JSON inside a message: the whole text when it is JSON, else the span
// from the first "{" to the last "}" when that is JSON (prose or code fences
// around the object).
std::optional<QString> extractDiaryAiJsonText(const QString& content);

// The analysis in an answer body, without its analysis time; nothing when the
// body cannot be read. The analysis may still be empty.
std::optional<DiaryEntryAiAnalysis> parseDiaryAiSuggestion(const QByteArray& body);

}  // namespace velmora
