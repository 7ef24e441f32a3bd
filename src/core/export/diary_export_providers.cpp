/*
 * Defines the provider that creates the export service, which needs nothing from other providers.
 */
#include "core/export/diary_export_providers.h"

#include "core/export/diary_export_service.h"

namespace velmora {

const Provider<DiaryExportService> diaryExportServiceProvider(
    "diaryExportServiceProvider",
    [](ProviderRef&) { return std::make_shared<DiaryExportService>(); });

}  // namespace velmora
