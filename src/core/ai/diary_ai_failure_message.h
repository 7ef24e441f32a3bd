#pragma once

#include "core/ai/diary_ai_result.h"
#include "core/localization/app_strings.h"

namespace velmora {

// The text an error toast shows for a result that is not a success; a result
// without a failure kind reads as an unreadable answer. Only the status code
// of the answer ever enters the text.
QString diaryAiFailureMessage(const AppStrings& strings, const DiaryAiResult& result);

}  // namespace velmora
