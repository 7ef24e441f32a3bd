/*
 * Defines two providers: the router, built with its provider container's address, and the shared
 * macOS build identity service.
 */
#include "app/app_shell_providers.h"

namespace velmora {

const Provider<AppRouter> appRouterProvider("appRouterProvider", [](ProviderRef& ref) {
    return makeQObject<AppRouter>(&ref.container());
});

const Provider<MacOSBuildIdentityService> macosBuildIdentityServiceProvider(
    "macosBuildIdentityServiceProvider", [](ProviderRef&) { return std::make_shared<MacOSBuildIdentityService>(); });

}  // namespace velmora
