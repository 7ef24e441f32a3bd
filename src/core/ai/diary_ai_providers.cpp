#include "core/ai/diary_ai_providers.h"

#include "core/ai/diary_ai_request.h"

namespace velmora {

const Provider<DiaryAiService> diaryAiServiceProvider(
    "diaryAiServiceProvider", [](ProviderRef& ref) {
        // Read once: the launch environment does not change while the program runs.
        static const std::optional<QString> launchApiKey = diaryAiLaunchApiKey();
        return std::make_shared<DiaryAiService>(ref.container(), launchApiKey);
    });

}  // namespace velmora
