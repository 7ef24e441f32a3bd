/*
 * Defines the provider that creates the search index controller and hands it an index stored at
 * the default path.
 */
#include "core/search/search_providers.h"

#include "core/search/search_index.h"
#include "core/search/search_index_controller.h"

namespace velmora {

const Provider<SearchIndexController> searchIndexControllerProvider(
    "searchIndexControllerProvider", [](ProviderRef& ref) {
        return makeQObject<SearchIndexController>(
            ref.container(), std::make_shared<SearchIndex>(SearchIndex::defaultPath()));
    });

}  // namespace velmora
