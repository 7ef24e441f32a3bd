/*
 * Declares the container entries for the app icon's storage and its controller, defined once
 * elsewhere and shared.
 */
#pragma once

#include "app/app_container.h"
#include "features/diary/services/app_icon_controller.h"
#include "features/diary/services/app_icon_storage.h"

namespace velmora {

extern const Provider<AppIconStorage> appIconStorageProvider;
extern const Provider<AppIconController> appIconControllerProvider;

}  // namespace velmora
