/*
 * Declares the providers through which other code reaches the icon storage and the icon
 * controller.
 */
#pragma once

#include "core/container/app_container.h"
#include "core/identity/app_icon_controller.h"
#include "core/identity/app_icon_storage.h"

namespace velmora {

extern const Provider<AppIconStorage> appIconStorageProvider;
extern const Provider<AppIconController> appIconControllerProvider;

}  // namespace velmora
