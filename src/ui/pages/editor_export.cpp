/*
 * Writes the current state of an editor draft to a folder the user picks and reports the result in
 * a snack bar. The coroutine waits twice, for the dialog and for the export, and after each wait
 * it checks again that draft and host widget still exist.
 */
#include "ui/pages/editor_export.h"

#include "core/container/app_container.h"
#include "core/container/async_value.h"
#include "core/editor/editor_draft.h"
#include "core/editor/editor_moods.h"
#include "core/export/diary_export_providers.h"
#include "core/export/diary_export_service.h"
#include "core/platform/platform_services.h"
#include "kit/app_snack_bar.h"
#include "ui/widgets/widget_strings.h"

namespace velmora {

QCoro::Task<void> exportEditorDraft(QPointer<EditorDraft> draft, AppContainer* container,
                                    QPointer<QWidget> feedbackHost) {
    if (!draft || !container || draft->isBlockingWrites()) co_return;
    auto pick =
        PlatformServices::filePicker().pickDirectory(stringsOf(feedbackHost).selectExportFolder());
    const std::optional<QString> folder = co_await std::move(pick);
    // The page went away while the dialog was open.
    if (!draft || !feedbackHost) co_return;
    if (!folder || folder->trimmed().isEmpty()) {
        showAppSnackBar(feedbackHost, stringsOf(feedbackHost).exportFolderNotSelected(),
                        AppSnackBarTone::warning);
        co_return;
    }
    // Checked a second time because another write may have begun while the dialog was open.
    if (draft->isBlockingWrites()) co_return;

    const std::shared_ptr<DiaryExportService> service = container->read(diaryExportServiceProvider);
    // Built before the export starts, so the entry holds the draft as it was at this moment.
    const DiaryEntry entry = draft->buildDraftEntry(moodsForResolving(*container));
    draft->setExporting(true);
    std::optional<QString> written;
    QString failure;
    try {
        auto run = service->exportEntry(*folder, entry, AppStrings::current());
        written = (co_await std::move(run)).path;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Reset after success and failure alike, and before the host is tested, so a closed page does
    // not leave the draft marked as exporting.
    if (draft) draft->setExporting(false);
    if (!draft || !feedbackHost) co_return;
    const AppStrings s = stringsOf(feedbackHost);
    if (written) {
        showAppSnackBar(feedbackHost, s.entryExported(*written), AppSnackBarTone::success);
    } else {
        showAppSnackBar(feedbackHost, s.entryExportFailed(failure), AppSnackBarTone::error);
    }
}

}  // namespace velmora
