#pragma once

#include "core/domain/diary_entry.h"
#include "core/export/export_folder.h"
#include "core/localization/app_strings.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace velmora {

struct DiaryExportResult {
    // The folder the export created.
    QString path;
};

// Exports one entry into a new folder inside a folder the user picked:
// "entry.md", "entry.txt" and copies of the entry's media sorted into
// media/images, media/audio and media/video. Nothing is read back from an
// export. Keeps no state; the caller asks for the target folder.
class DiaryExportService {
public:
    // Called on the caller's thread after each media item: how many of the
    // entry's media items are done (copied or skipped as missing), of how many.
    using Progress = std::function<void(int done, int total)>;

    // Without a copier, files are copied through the file system.
    explicit DiaryExportService(ExportFileCopier copier = {});

    // Media files that no longer exist are left out of the export silently.
    // Any other file-system failure raises std::runtime_error with the cause;
    // what the export had created by then is removed first, so no unfinished
    // folder is left that looks like a finished export. The file work runs on
    // the thread pool; the service may be destroyed while an export runs.
    QCoro::Task<DiaryExportResult> exportEntry(QString targetDirectory, DiaryEntry entry,
                                               AppStrings strings, Progress progress = {}) const;

private:
    ExportFileCopier m_copier;
};

}  // namespace velmora
