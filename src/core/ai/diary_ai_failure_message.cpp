/*
 * Maps the failure kind of an AI result to its localized message, adding the status code to a
 * failed request when there is one.
 */
#include "core/ai/diary_ai_failure_message.h"

namespace velmora {

QString diaryAiFailureMessage(const AppStrings& strings, const DiaryAiResult& result) {
    // There is no default case, so a compiler that checks enum switches can point out a new kind
    // that has no text yet.
    switch (result.failure.value_or(DiaryAiFailure::invalidResponse)) {
        case DiaryAiFailure::apiKeyMissing:
            return strings.diaryAiApiKeyMissing();
        case DiaryAiFailure::configurationInvalid:
            return strings.diaryAiConfigInvalid();
        case DiaryAiFailure::insufficientInput:
            return strings.diaryAiInputRequired();
        case DiaryAiFailure::requestFailed:
            // QString::number ignores the locale, so the code stays plain digits.
            return strings.diaryAiRequestFailed(
                result.statusCode ? std::optional<QString>(QString::number(*result.statusCode))
                                  : std::nullopt);
        case DiaryAiFailure::invalidResponse:
            break;
    }
    return strings.diaryAiInvalidResponse();
}

}  // namespace velmora
