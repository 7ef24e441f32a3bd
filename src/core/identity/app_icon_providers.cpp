/*
 * Defines how the icon storage and its controller are built, with the controller taking its
 * storage from the first provider.
 */
#include "core/identity/app_icon_providers.h"

namespace velmora {

const Provider<AppIconStorage> appIconStorageProvider("appIconStorageProvider", [](ProviderRef&) {
    return std::make_shared<AppIconStorage>();
});

const Provider<AppIconController> appIconControllerProvider("appIconControllerProvider", [](ProviderRef& ref) {
    return makeQObject<AppIconController>(ref.read(appIconStorageProvider));
});

}  // namespace velmora
