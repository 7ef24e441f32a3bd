#pragma once

#include "core/domain/diary_mood.h"

#include <QList>

namespace velmora {

class AppContainer;

// The moods a draft resolves against: the library as loaded, or the five
// built-in moods while it loads or after it failed.
QList<DiaryMood> moodsForResolving(AppContainer& container);

}  // namespace velmora
