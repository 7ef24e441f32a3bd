#pragma once

#include "core/container/app_container.h"

namespace velmora {

class SearchIndexController;

// Made on first use (the home page); lives for the run. The index file stays
// open across a replaced data layer: the lists it follows are rebuilt then,
// and so is what it holds.
extern const Provider<SearchIndexController> searchIndexControllerProvider;

}  // namespace velmora
