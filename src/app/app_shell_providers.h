#pragma once

#include "app/app_container.h"
#include "app/app_router.h"

namespace velmora {

// The route table and the page stack it drives.
extern const Provider<AppRouter> appRouterProvider;

}  // namespace velmora
