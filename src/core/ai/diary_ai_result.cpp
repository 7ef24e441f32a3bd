/*
 * Maps failure kinds to text and builds results in their two shapes: success with an analysis, or
 * a failure kind with an optional status.
 */
#include "core/ai/diary_ai_result.h"

namespace velmora {

QString toName(DiaryAiFailure failure) {
    switch (failure) {
        case DiaryAiFailure::apiKeyMissing:
            return QStringLiteral("apiKeyMissing");
        case DiaryAiFailure::configurationInvalid:
            return QStringLiteral("configurationInvalid");
        case DiaryAiFailure::insufficientInput:
            return QStringLiteral("insufficientInput");
        case DiaryAiFailure::requestFailed:
            return QStringLiteral("requestFailed");
        case DiaryAiFailure::invalidResponse:
            return QStringLiteral("invalidResponse");
    }
    // Reached only by a value that is no enumerator; without a default case, compilers can warn
    // when a new kind is left out.
    return QString();
}

DiaryAiResult DiaryAiResult::succeeded(DiaryEntryAiAnalysis analysis) {
    DiaryAiResult result;
    result.success = true;
    result.analysis = std::move(analysis);
    return result;
}

DiaryAiResult DiaryAiResult::failed(DiaryAiFailure failure, std::optional<int> statusCode) {
    DiaryAiResult result;
    result.failure = failure;
    result.statusCode = statusCode;
    return result;
}

}  // namespace velmora
