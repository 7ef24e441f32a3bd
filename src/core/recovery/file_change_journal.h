#pragma once

#include "core/platform/local_storage_service.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// A note written into the data folder before an entry's files change and
// removed once the entry's row agrees with them again. A process stopped in
// between leaves the note, and the next start repairs by it
// (repairFileChanges in startup_recovery.h).
struct FileChangeRecord {
    enum class Kind { move, deletion };
    Kind kind = Kind::move;
    QString entryId;
    // Moves: every planned move, before.path -> after.path. Deletions: the
    // files, in before (after equals before).
    QList<MediaFileMove> files;
};

class FileChangeJournal {
public:
    // <root>/pending_file_changes.
    static QString folder(const QString& root);

    // Writes the record to disk (flushed) and gives its file; throws
    // std::runtime_error when it cannot, before anything has changed.
    static QString write(const QString& root, const FileChangeRecord& record);
    // Removing a record that is gone is fine.
    static void remove(const QString& recordFile);

    // Every record file in the folder, oldest name first.
    static QStringList recordFiles(const QString& root);
    // Nothing for a file that is not a whole record.
    static std::optional<FileChangeRecord> read(const QString& recordFile);
};

}  // namespace velmora
