#pragma once

#include "core/domain/diary_entry.h"
#include "core/domain/diary_media.h"

#include <QList>
#include <QString>

namespace velmora {

class AppStrings;

// One media file copied into an export.
struct ExportedMediaFile {
    DiaryMedia media;
    // The copy's file name.
    QString fileName;
    // The copy's path inside the export folder, "media/<subfolder>/<name>".
    QString relativePath;
};

// The texts of "entry.md" and "entry.txt" for an entry whose media were
// copied as files lists (in copy order), in the language of strings. Neither
// ends with a line break.
QString buildExportMarkdown(const DiaryEntry& entry, const QList<ExportedMediaFile>& files,
                            const AppStrings& strings);
QString buildExportPlainText(const DiaryEntry& entry, const QList<ExportedMediaFile>& files,
                             const AppStrings& strings);

// A relative path as a Markdown link destination: wrapped in angle brackets
// when it holds a character that ends or breaks a bare destination.
QString markdownLinkDestination(const QString& path);

}  // namespace velmora
