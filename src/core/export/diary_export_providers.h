/*
 * Declares the export service's provider; a forward declaration spares its users the service's
 * header.
 */
#pragma once

#include "core/container/app_container.h"

namespace velmora {

class DiaryExportService;

extern const Provider<DiaryExportService> diaryExportServiceProvider;

}  // namespace velmora
