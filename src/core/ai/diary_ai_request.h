#pragma once

#include "core/domain/diary_entry.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace velmora {

// The parts of one chat-completions request, kept apart from the network code
// so that their exact text can be checked.

// The address to post to: a base URL that already names the endpoint is kept,
// any other gets "chat/completions" appended after one "/". Nothing for a blank
// base URL.
std::optional<QString> resolveDiaryAiRequestUrl(const QString& baseUrl);

// True when the entry offers nothing to analyse: blank title, content and
// place, and no tags.
bool isDiaryAiInputEmpty(const DiaryEntry& entry);

QString buildDiaryAiSystemPrompt(bool includeEmotionalSupport, bool includeQuestionSuggestion,
                                 bool chineseInterface);
// Compact JSON holding the task and the entry's title, content, place and tags.
QString buildDiaryAiUserPrompt(const DiaryEntry& entry);

// The compact UTF-8 JSON body: model, temperature, max_tokens and the system
// and user messages, in that order.
QByteArray buildDiaryAiRequestBody(const QString& model, const QString& systemPrompt,
                                   const QString& userPrompt);

// The key handed to the program at launch: DIARY_AI_API_KEY, or the older
// DASHSCOPE_API_KEY when the newer one is unset or blank. Trimmed; nothing when
// neither holds text.
std::optional<QString> diaryAiLaunchApiKey(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

}  // namespace velmora
