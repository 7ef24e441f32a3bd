#pragma once

#include "kit/app_router.h"

#include <vector>

namespace velmora {

// Every location of the program and the page it builds.
std::vector<RouteDefinition> appRouteTable();
// Shown for a location the table does not know, with a way back home.
QWidget* routeErrorPage(const PageContext& context);

}  // namespace velmora
