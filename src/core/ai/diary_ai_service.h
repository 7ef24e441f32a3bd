#pragma once

#include "core/ai/diary_ai_result.h"
#include "core/domain/diary_entry.h"
#include "core/settings/diary_ai_provider_config.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace velmora {

class AppContainer;

// Sends one entry to the user's chat-completions provider and reads the
// suggested overview, tags and optional texts from the answer. Every outcome
// is a DiaryAiResult; nothing is thrown and nothing is logged.
class DiaryAiService {
public:
    // The whole exchange, from sending to the last byte of the answer.
    static constexpr std::chrono::milliseconds defaultTimeLimit{45'000};
    // Answers are text of at most a few thousand tokens; anything far beyond
    // that is not a chat completion and is not read into memory.
    static constexpr qint64 maxResponseBytes = 2 * 1024 * 1024;

    // launchApiKey is used when the configuration has no key of its own.
    DiaryAiService(AppContainer& container, std::optional<QString> launchApiKey,
                   std::chrono::milliseconds timeLimit = defaultTimeLimit);
    virtual ~DiaryAiService();

    DiaryAiService(const DiaryAiService&) = delete;
    DiaryAiService& operator=(const DiaryAiService&) = delete;

    // Uses the entry's title, content, place and tags. A call still running
    // when the service goes away ends normally, within the time limit.
    virtual QCoro::Task<DiaryAiResult> analyzeEntry(DiaryEntry entry, bool includeEmotionalSupport,
                                            bool includeQuestionSuggestion, bool chineseInterface);

private:
    AppContainer& m_container;
    std::optional<QString> m_launchApiKey;
    std::chrono::milliseconds m_timeLimit;
    // Shared with running calls, so a call outlives the service safely.
    std::shared_ptr<QNetworkAccessManager> m_network;
};

// The configuration with the launch key filled in when it has no key.
DiaryAiProviderConfig withDiaryAiLaunchKey(const DiaryAiProviderConfig& config,
                                           const std::optional<QString>& launchApiKey);

}  // namespace velmora
