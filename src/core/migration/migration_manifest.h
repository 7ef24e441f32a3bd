#pragma once

#include "core/domain/diary_entry.h"
#include "core/domain/diary_mood.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace velmora {

// A failure of the migration with the text a page shows after its prefix.
class MigrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit MigrationError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// One attachment as a package lists it.
struct MigrationMedia {
    QString id;
    MediaType type = MediaType::image;
    // "/"-separated, relative to the package folder.
    QString relativePath;
    std::optional<QString> durationLabel;
    std::optional<qint64> capturedAt;
    std::optional<qint64> addedAt;
    std::optional<QString> location;
    MediaOrigin origin = MediaOrigin::unknown;
    // Where the import put the copy; empty until then.
    QString localPath;
};

// One entry as a package lists it; times in milliseconds since the epoch.
struct MigrationEntry {
    QString id;
    QString title;
    QString content;
    QString moodId = DiaryMood::neutralId();
    qint64 createdAt = 0;
    std::optional<QString> location;
    std::optional<qint64> trashedAt;
    QStringList tags;
    std::optional<DiaryEntryAiAnalysis> aiAnalysis;
    QList<MigrationMedia> media;

    bool isTrashed() const { return trashedAt.has_value(); }
};

struct MigrationManifest {
    QStringList tagLibrary;
    QList<DiaryMood> moodLibrary;
    QList<MigrationEntry> entries;

    int mediaCount() const;
};

inline constexpr int kMigrationFormatVersion = 1;
// A manifest larger than this is not read into memory.
inline constexpr qint64 kMaxManifestBytes = 512LL * 1024 * 1024;

// Reads the text of manifest.json. Every failure is a MigrationError with the
// text the page shows: not JSON (the JSON reader's own message), not an
// object, a version other than the integer 1, no "entries" array, a count
// that does not match what is listed, a value of the wrong kind. null is
// taken as absent for every optional key.
MigrationManifest readMigrationManifest(const QByteArray& text);
// The same, with one parser from the first byte to the last: the way any text
// that is not a plain manifest is read.
MigrationManifest readWholeManifest(const QByteArray& text);

// The manifest as written: keys in their fixed order, two-space indentation.
QByteArray writeMigrationManifest(const MigrationManifest& manifest, const QDateTime& exportedAt);

// The package's view of an entry and back; media paths are left to the caller.
MigrationEntry toMigrationEntry(const DiaryEntry& entry);
// The mood is the library's mood with that id, else the built-in one, else
// the built-in neutral mood; each attachment takes its localPath.
DiaryEntry toDiaryEntry(const MigrationEntry& entry, const QList<DiaryMood>& moodLibrary);

}  // namespace velmora
