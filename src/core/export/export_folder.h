#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

// The file-system side of one export. Every function here blocks: they run on
// the thread pool, never on the UI thread. Failures are std::runtime_error
// with a text that names the path and the cause.

// Copies one media file; throws on failure. Tests put their own in its place.
using ExportFileCopier = std::function<void(const QString& source, const QString& destination)>;

// What an export created on disk, so that a failed export can take it away.
struct ExportFolder {
    // The new folder that holds the export.
    QString path;
    // Folders made on the way to the target folder, outermost first.
    QStringList createdParents;
};

// Creates the target folder (and missing parents) if needed, then a new folder
// named name, or name + " (2)", " (3)", ... when that name is taken by a folder
// or by anything else.
ExportFolder createExportFolder(const QString& targetDirectory, const QString& name);

// Removes the export folder with everything in it and the parents it made
// (those only while empty). Gives false when something could not be removed.
bool removeExportFolder(const ExportFolder& folder);

// True for an existing regular file (or a link to one).
bool isExistingFile(const QString& path);

// Creates folder with missing parents.
void ensureFolder(const QString& folder);

// Copies source to a destination that must not exist yet; a copy that stops
// part way leaves nothing behind.
void copyExportFile(const QString& source, const QString& destination);

// Writes text as UTF-8 into a new file and flushes it to disk; a write that
// stops part way leaves nothing behind.
void writeExportTextFile(const QString& path, const QString& text);

}  // namespace velmora
