#pragma once

#include "core/localization/app_strings.h"

class QWidget;

namespace velmora {

// The texts for a screen: its own locale when one was set on it explicitly,
// else the application's.
AppStrings stringsOf(const QWidget* widget = nullptr);

}  // namespace velmora
