/*
 * Loads the tag library as a list of strings from the diary repository. The repository is looked
 * up at each build, so a rebuild after invalidateDataLayer does not keep using the old one.
 */
#include "features/diary/application/tag_library_controller.h"

#include "app/app_container.h"
#include "features/diary/data/diary_providers.h"
#include "features/diary/data/diary_repository.h"

namespace velmora {

TagLibraryController::TagLibraryController(AppContainer& container) : m_container(&container) {}

QCoro::Task<QStringList> TagLibraryController::build() {
    auto repository = m_container->read(diaryRepositoryProvider);
    co_return co_await repository->listTagLibrary();
}

}  // namespace velmora
