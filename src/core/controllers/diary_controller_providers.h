#pragma once

#include "core/container/app_container.h"
#include "core/container/state_holder.h"

#include <QPointer>
#include <QStringList>

namespace velmora {

class DiaryController;
class TrashDiaryController;
class MoodLibraryController;
class TagLibraryController;

extern const Provider<DiaryController> diaryControllerProvider;
extern const Provider<TrashDiaryController> trashDiaryControllerProvider;
extern const Provider<MoodLibraryController> moodLibraryControllerProvider;
extern const Provider<TagLibraryController> tagLibraryControllerProvider;
extern const Provider<StateValue<QStringList>> selectedTagFilterProvider;

// The container a controller was made in, while it lives. Controllers hold it
// through a QPointer: an operation still waiting may outlive it.
AppContainer& containerOrThrow(const QPointer<AppContainer>& container);

// After a migration import: drops the data layer in dependency order so the
// next use opens the replaced files, and clears the tag filter.
void invalidateDataLayer(AppContainer& container);

}  // namespace velmora
