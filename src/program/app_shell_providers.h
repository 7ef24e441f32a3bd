#pragma once

#include "core/container/app_container.h"
#include "kit/app_router.h"
#include "core/identity/macos_build_identity_service.h"

namespace velmora {

// The route table and the page stack it drives.
extern const Provider<AppRouter> appRouterProvider;
// Writes the chosen icon into the macOS project's icon set on developer builds.
extern const Provider<MacOSBuildIdentityService> macosBuildIdentityServiceProvider;

}  // namespace velmora
