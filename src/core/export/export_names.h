#pragma once

#include "core/domain/media_type.h"

#include <QDateTime>
#include <QSet>
#include <QString>

namespace velmora {

class AppStrings;

// The characters that file systems or shells refuse (< > : " / \ | ? *) become
// spaces, runs of white space one space, and the ends are trimmed.
QString sanitizeFileName(const QString& name);

// "yyyy-MM-dd_Title_words": the creation day, then the cleaned title (or the
// untitled text) with spaces as underscores, at most 48 UTF-16 units long and
// never ending inside a surrogate pair.
QString exportDirectoryName(const QDateTime& createdAt, const QString& title,
                            const AppStrings& strings);

// "images", "audio" or "video".
QString exportMediaSubfolder(MediaType type);

// Where a copy goes inside the export folder, always with "/" separators.
QString exportRelativePath(const QString& subfolder, const QString& fileName);

// The name for a copy of sourcePath in subfolder: the cleaned stem (or "file")
// with the original extension, then "_2", "_3", ... before the extension until
// its relative path is not among those already used.
QString uniqueExportFileName(const QString& sourcePath, const QString& subfolder,
                             const QSet<QString>& usedRelativePaths);

}  // namespace velmora
