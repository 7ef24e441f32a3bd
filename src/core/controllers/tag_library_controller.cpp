/*
 * Loads the tag list for whoever watches this controller: build() takes the diary repository from
 * the container and awaits its listing, so a failed read surfaces there.
 */
#include "core/controllers/tag_library_controller.h"

#include "core/container/app_container.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_repository.h"

namespace velmora {

TagLibraryController::TagLibraryController(AppContainer& container) : m_container(&container) {}

QCoro::Task<QStringList> TagLibraryController::build() {
    auto repository = containerOrThrow(m_container).read(diaryRepositoryProvider);
    co_return co_await repository->listTagLibrary();
}

}  // namespace velmora
