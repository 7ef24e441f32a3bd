#pragma once

#include "core/ai/diary_ai_service.h"
#include "core/container/app_container.h"

namespace velmora {

// The analysis client, with the key the program was launched with.
extern const Provider<DiaryAiService> diaryAiServiceProvider;

}  // namespace velmora
