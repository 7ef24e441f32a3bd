#include "core/recovery/startup_recovery.h"

#include "core/recovery/file_change_journal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <SQLiteCpp/SQLiteCpp.h>

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

using namespace Qt::StringLiterals;

namespace velmora {
namespace {

namespace fs = std::filesystem;

// What the database says about files.
struct StoredFiles {
    // Every attachment's path, clean, in UTF-8: compared with the names the
    // file system lists as they come, tens of thousands of them.
    QSet<QByteArray> allPaths;
    // Only for the entries that pending records name: those that still have
    // a row, each with its paths.
    QHash<QString, QSet<QString>> pathsByEntry;
};

QString clean(const QString& path) {
    return QDir::cleanPath(path);
}

// Whether QDir::cleanPath would give the path back unchanged: no empty, "."
// or ".." part, no "/" at the end. Most stored paths are, and are then taken
// as they are.
bool looksClean(const char* path, int size) {
    if (size == 0) return false;
    int start = 0;
    for (int i = 0; i <= size; ++i) {
        if (i < size && path[i] != '/') continue;
        const int length = i - start;
        if (length == 0 && start != 0) return false;
        if (path[start] == '.' && (length == 1 || (length == 2 && path[start + 1] == '.')))
            return false;
        start = i + 1;
    }
    return true;
}

QByteArray cleanUtf8(const char* path, int size) {
    if (looksClean(path, size)) return QByteArray(path, size);
    return QDir::cleanPath(QString::fromUtf8(path, size)).toUtf8();
}

QByteArray cleanUtf8(const QString& path) {
    return QDir::cleanPath(path).toUtf8();
}

QString textOf(const SQLite::Column& column) {
    return QString::fromUtf8(column.getText(), column.getBytes());
}

bool isFile(const QString& path) {
    std::error_code error;
    const auto status = fs::symlink_status(fs::path(path.toStdU16String()), error);
    return fs::is_regular_file(status) || fs::is_symlink(status);
}

// Nothing when there is no database or it cannot be read; then nothing that
// depends on it is repaired, and the next start tries again. Only the entries
// the records name are looked up one by one: a start with nothing pending
// reads one column of the attachments and nothing of the entries.
std::optional<StoredFiles> readStoredFiles(const QString& root, const QSet<QString>& recordEntries,
                                           QStringList& problems) {
    const QString path = root + u"/db/diary.db"_s;
    if (!QFileInfo(path).isFile()) return std::nullopt;
    try {
        // Read-write without creating: a hot journal left by a stop inside a
        // transaction is rolled back here, as any later open would.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        db.setBusyTimeout(2000);
        StoredFiles stored;
        SQLite::Statement media(db, "SELECT path FROM diary_media;");
        while (media.executeStep()) {
            const SQLite::Column column = media.getColumn(0);
            stored.allPaths.insert(cleanUtf8(column.getText(), column.getBytes()));
        }
        SQLite::Statement entry(db, "SELECT 1 FROM diary_entries WHERE id = ?;");
        SQLite::Statement entryMedia(db, "SELECT path FROM diary_media WHERE diary_id = ?;");
        for (const QString& id : recordEntries) {
            const std::string key = id.toStdString();
            entry.reset();
            entry.bind(1, key);
            bool known = entry.executeStep();
            QSet<QString> paths;
            entryMedia.reset();
            entryMedia.bind(1, key);
            while (entryMedia.executeStep()) {
                paths.insert(clean(textOf(entryMedia.getColumn(0))));
                known = true;
            }
            if (known) stored.pathsByEntry.insert(id, paths);
        }
        return stored;
    } catch (const std::exception& error) {
        problems << u"The diary database could not be read for the start-up check: "_s +
                        QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

void moveFile(const fs::path& from, const QString& to) {
    fs::create_directories(fs::path(to.toStdU16String()).parent_path());
    fs::rename(from, fs::path(to.toStdU16String()));
}

void moveFile(const QString& from, const QString& to) {
    moveFile(fs::path(from.toStdU16String()), to);
}

// The row is the truth: a file that moved while its row did not is moved back.
// A record whose row was written (or whose entry is gone) needs nothing.
bool repairRecord(const FileChangeRecord& record, const StoredFiles& stored,
                  StartupRecoveryReport& report) {
    const auto row = stored.pathsByEntry.constFind(record.entryId);
    if (record.kind == FileChangeRecord::Kind::deletion) {
        if (row != stored.pathsByEntry.cend()) return true;  // the row stayed: so do its files
        for (const MediaFileMove& file : record.files) {
            if (isFile(file.before.path) &&
                !stored.allPaths.contains(cleanUtf8(file.before.path))) {
                std::error_code error;
                if (!fs::remove(fs::path(file.before.path.toStdU16String()), error) || error) {
                    report.problems << u"Cannot delete "_s + file.before.path;
                    return false;
                }
                ++report.filesDeleted;
            }
        }
        return true;
    }
    if (row == stored.pathsByEntry.cend()) return true;
    bool whole = true;
    for (const MediaFileMove& move : record.files) {
        const QString from = clean(move.before.path);
        const QString to = clean(move.after.path);
        if (from == to || !row->contains(from) || isFile(from) || !isFile(to)) continue;
        try {
            moveFile(to, from);
            ++report.filesMovedBack;
        } catch (const std::exception& error) {
            report.problems << u"Cannot move "_s + to + u" back to "_s + from + u": "_s +
                                   QString::fromUtf8(error.what());
            whole = false;
        }
    }
    return whole;
}

// Adds every regular file and symbolic link below folder (links are not
// followed). The names come with the listing, so a file costs no call of its
// own unless the file system does not say what a name is.
void addFilesUnder(const QByteArray& folder, QList<QByteArray>& files) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        const QByteArray path = folder + '/' + name;
        unsigned char type = item->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (::lstat(path.constData(), &status) != 0) continue;
            type = S_ISDIR(status.st_mode)   ? DT_DIR
                   : S_ISREG(status.st_mode) ? DT_REG
                   : S_ISLNK(status.st_mode) ? DT_LNK
                                             : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            addFilesUnder(path, files);
        } else if (type == DT_REG || type == DT_LNK) {
            files << path;
        }
    }
    ::closedir(dir);
}

// Every file below the folder, each path clean as the folder's is.
QList<QByteArray> filesUnder(const QString& folder) {
    QList<QByteArray> files;
    const QString base = clean(folder);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(fs::path(base.toStdU16String()), error))) return files;
    addFilesUnder(base.toUtf8(), files);
    return files;
}

QString freeName(const QString& path) {
    if (!isFile(path) && !QFileInfo::exists(path)) return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = info.path() + u'/' + info.completeBaseName();
    for (int number = 2;; ++number) {
        const QString candidate = stem + u'_' + QString::number(number) + suffix;
        if (!isFile(candidate) && !QFileInfo::exists(candidate)) return candidate;
    }
}

// Both places of every file a record still pending names: the sweep leaves
// them where they are.
void addPendingPaths(const FileChangeRecord& record, QSet<QString>& pending) {
    for (const MediaFileMove& move : record.files)
        pending << clean(move.before.path) << clean(move.after.path);
}

void keepOrphans(const QString& root, const StoredFiles& stored, const QSet<QString>& pending,
                 StartupRecoveryReport& report) {
    const QString media = root + u"/user_data"_s;
    const QList<QByteArray> files = filesUnder(media);
    const QByteArray mediaPrefix = clean(media).toUtf8() + '/';
    // A data folder copied by hand while the old one stays keeps rows that
    // name the old one's files, which are there: the copy's files of the same
    // names below the media folder are theirs, not strays.
    QSet<QByteArray> namedElsewhere;
    const QByteArray mediaFolderName = "/user_data/";
    for (const QByteArray& path : stored.allPaths) {
        if (path.startsWith(mediaPrefix)) continue;
        const qsizetype at = path.lastIndexOf(mediaFolderName);
        if (at >= 0) namedElsewhere.insert(path.mid(at + mediaFolderName.size()));
    }
    // Each with the bytes the file system named it by: a name that is not
    // UTF-8 reads with replacement characters, and is moved by its bytes.
    QList<std::pair<QString, QByteArray>> orphans;
    qsizetype referenced = 0;
    for (const QByteArray& file : files) {
        if (stored.allPaths.contains(file)) {
            ++referenced;
            continue;
        }
        if (!namedElsewhere.isEmpty() && namedElsewhere.contains(file.mid(mediaPrefix.size())))
            continue;
        const QString path = QString::fromUtf8(file);
        if (!pending.contains(path)) orphans.append({path, file});
    }
    // A data folder copied to another place by hand keeps rows that name the
    // old place: then every file would look unreferenced, and none is moved.
    // The files found above are there; only the other paths are looked up.
    int missing = 0;
    if (referenced < stored.allPaths.size()) {
        const QSet<QByteArray> found(files.cbegin(), files.cend());
        for (const QByteArray& path : stored.allPaths) {
            if (!found.contains(path) && !isFile(QString::fromUtf8(path))) ++missing;
        }
    }
    // A few missing files are files deleted by hand, not a moved folder.
    if (stored.allPaths.size() >= 4 && missing * 2 > stored.allPaths.size()) {
        report.problems << u"Most attachment files are not where the diary expects them (%1 of "
                           u"%2); the check for unreferenced files was skipped."_s.arg(missing)
                               .arg(stored.allPaths.size());
        return;
    }
    std::sort(orphans.begin(), orphans.end());
    const QString found = lostAndFoundFolder(root);
    QStringList lines;
    for (const auto& [file, bytes] : orphans) {
        const QString target = freeName(found + u'/' + QDir(media).relativeFilePath(file));
        try {
            moveFile(fs::path(bytes.toStdString()), target);
            report.lostAndFound << target;
            lines << QDateTime::currentDateTime().toString(Qt::ISODate) + u'\t' + file + u'\t' +
                         target;
        } catch (const std::exception& error) {
            report.problems << u"Cannot move "_s + file + u" into "_s + found + u": "_s +
                                   QString::fromUtf8(error.what());
        }
    }
    if (lines.isEmpty()) return;
    QFile log(found + u"/found.txt"_s);
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((lines.join(u'\n') + u'\n').toUtf8());
}

}  // namespace

StartupRecoveryReport sweepUnreferencedFiles(const QString& root) {
    StartupRecoveryReport report;
    try {
        // A swap left half done: the next start finishes it before anything
        // else is touched.
        if (QFileInfo::exists(ImportSwapFolders::at(root).marker)) return report;
        // The records still here are those the start could not repair.
        QSet<QString> pending;
        for (const QString& file : FileChangeJournal::recordFiles(root)) {
            if (const auto record = FileChangeJournal::read(file)) {
                addPendingPaths(*record, pending);
            }
        }
        const auto stored = readStoredFiles(root, {}, report.problems);
        if (stored) keepOrphans(root, *stored, pending, report);
    } catch (const std::exception& error) {
        report.problems << u"The check for unreferenced files stopped: "_s +
                               QString::fromUtf8(error.what());
    }
    return report;
}

bool StartupRecoveryReport::changedAnything() const {
    return import != ImportRecovery::nothing || filesMovedBack > 0 || filesDeleted > 0 ||
           !lostAndFound.isEmpty();
}

QString StartupRecoveryReport::summary() const {
    QStringList lines;
    if (import == ImportRecovery::finished) lines << u"An interrupted import was finished."_s;
    if (import == ImportRecovery::rolledBack) {
        lines << u"An interrupted import was undone; the diary is as it was before it."_s;
    }
    if (filesMovedBack > 0) {
        lines << u"%1 attachment file(s) were put back where their entry expects them."_s.arg(
            filesMovedBack);
    }
    if (filesDeleted > 0) {
        lines << u"%1 file(s) of entries deleted for good were removed."_s.arg(filesDeleted);
    }
    for (const QString& path : lostAndFound) {
        lines << u"A file that no entry refers to was kept in lost and found: "_s + path;
    }
    lines += problems;
    return lines.join(u'\n');
}

QString lostAndFoundFolder(const QString& root) {
    return clean(root + u"/lost_and_found"_s);
}

StartupRecoveryReport runStartupRecovery(const QString& root, StartupSweep sweep) {
    StartupRecoveryReport report;
    try {
        report.import = recoverInterruptedImport(root);
    } catch (const std::exception& error) {
        report.problems << u"An interrupted import could not be finished: "_s +
                               QString::fromUtf8(error.what());
        // The folders are half swapped: nothing else is touched until it is.
        return report;
    }
    QList<std::pair<QString, std::optional<FileChangeRecord>>> records;
    QSet<QString> recordEntries;
    for (const QString& file : FileChangeJournal::recordFiles(root)) {
        records.append({file, FileChangeJournal::read(file)});
        if (records.last().second) recordEntries.insert(records.last().second->entryId);
    }
    // Nothing pending and no sweep: nothing here needs the rows.
    if (records.isEmpty() && sweep == StartupSweep::none) return report;
    const auto stored = readStoredFiles(root, recordEntries, report.problems);
    if (!stored) return report;

    QSet<QString> pending;
    for (const auto& [file, record] : records) {
        if (!record) {
            // Cut short while it was written: nothing had changed yet.
            FileChangeJournal::remove(file);
            continue;
        }
        if (repairRecord(*record, *stored, report)) {
            FileChangeJournal::remove(file);
        } else {
            addPendingPaths(*record, pending);
        }
    }
    if (sweep == StartupSweep::unreferencedFiles) keepOrphans(root, *stored, pending, report);
    return report;
}

}  // namespace velmora
