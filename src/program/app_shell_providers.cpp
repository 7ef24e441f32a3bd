/*
 * Defines the providers for the router and the two build identity services. The router's builder
 * joins the container's address, the route table and the error page; the services are built
 * without arguments and ignore the ref.
 */
#include "program/app_shell_providers.h"

#include "program/app_routes.h"

namespace velmora {

const Provider<AppRouter> appRouterProvider("appRouterProvider", [](ProviderRef& ref) {
    return makeQObject<AppRouter>(&ref.container(), appRouteTable(), routeErrorPage);
});

const Provider<MacOSBuildIdentityService> macosBuildIdentityServiceProvider(
    "macosBuildIdentityServiceProvider",
    [](ProviderRef&) { return std::make_shared<MacOSBuildIdentityService>(); });

const Provider<LinuxBuildIdentityService> linuxBuildIdentityServiceProvider(
    "linuxBuildIdentityServiceProvider",
    [](ProviderRef&) { return std::make_shared<LinuxBuildIdentityService>(); });

}  // namespace velmora
