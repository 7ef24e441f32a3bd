#pragma once

#include "core/container/app_container.h"
#include "core/identity/linux_build_identity_service.h"
#include "core/identity/macos_build_identity_service.h"
#include "kit/app_router.h"

namespace velmora {

// The route table and the page stack it drives.
extern const Provider<AppRouter> appRouterProvider;
// Write the chosen icon into the source tree's macOS icon set and Linux icon
// theme folder on developer builds.
extern const Provider<MacOSBuildIdentityService> macosBuildIdentityServiceProvider;
extern const Provider<LinuxBuildIdentityService> linuxBuildIdentityServiceProvider;

}  // namespace velmora
