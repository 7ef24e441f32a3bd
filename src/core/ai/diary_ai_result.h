#pragma once

#include "core/domain/diary_entry_ai_analysis.h"

#include <QString>

#include <optional>

namespace velmora {

// Why an analysis gave no result. The editor turns each kind into a message.
enum class DiaryAiFailure {
    apiKeyMissing,
    configurationInvalid,
    insufficientInput,
    requestFailed,
    invalidResponse,
};

QString toName(DiaryAiFailure failure);

// The outcome of one analysis: an analysis on success, else a failure kind and,
// when the service answered with an error status, that status.
struct DiaryAiResult {
    bool success = false;
    std::optional<DiaryEntryAiAnalysis> analysis;
    std::optional<DiaryAiFailure> failure;
    std::optional<int> statusCode;

    static DiaryAiResult succeeded(DiaryEntryAiAnalysis analysis);
    static DiaryAiResult failed(DiaryAiFailure failure,
                                std::optional<int> statusCode = std::nullopt);
};

}  // namespace velmora
