#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

// The file-system side of a migration. Every function here blocks: they run
// on the thread pool, never on the UI thread. Failures are MigrationError
// with a text that names the path and the cause.

// Copies one file to a destination that must not exist yet; a copy that stops
// part way leaves nothing behind. Tests put their own in its place; it is
// called from several threads at once.
using MigrationFileCopier = std::function<void(const QString& source, const QString& destination)>;
void copyMigrationFile(const QString& source, const QString& destination);

// Called after each file with the number of files done so far, of how many.
using FileCountCallback = std::function<void(int done, int total)>;

// The folders of the app data folder that an import replaces.
struct MigrationDataFolders {
    QString root;
    QString database;  // root + "/db"
    QString media;     // root + "/user_data"

    static MigrationDataFolders at(const QString& root);
    QStringList replaced() const { return {database, media}; }
};

// Refuses, before anything is touched, a package folder that lies inside the
// folders the import deletes, and a database or media folder that is a
// symbolic link (deleting it would either cut the link or delete through it
// on the other disk).
void checkImportFolders(const MigrationDataFolders& folders, const QString& packageFolder);

// The absolute path of a media file that a package lists under relativePath.
// Refuses with "Invalid media path in migration package: " + relativePath a
// path that is absolute, has a ".." part, is itself a link, or resolves
// outside the package or into the folders the import replaces; and with
// "Missing media file in migration package: " + the path one that is not a
// regular file.
QString resolvePackageMedia(const QString& packageFolder, const QString& relativePath,
                            const MigrationDataFolders& folders);

// resolvePackageMedia for every file of one package: where the package, the
// replaced folders and each folder of the package really are is looked up
// once, so a file costs one lstat instead of a walk up its path.
class PackageMediaResolver {
public:
    PackageMediaResolver(const QString& packageFolder, const MigrationDataFolders& folders);
    QString resolve(const QString& relativePath);

private:
    QString m_packageFolder;
    QString m_realPackage;
    QStringList m_realReplaced;
    QHash<QString, QString> m_realFolders;  // a folder's path to its real path
};

// One file to copy, and where to.
struct FileCopy {
    QString source;
    QString destination;
};

// Copies on a few threads at once, into folders that exist already; the
// copier is called from all of them. The first failure keeps the threads from
// starting further files and is rethrown once every copy under way has ended,
// so nothing writes into the destinations afterwards. Counts for progress
// start after alreadyDone, of total, and arrive in order. With startWriteBack
// each copied file is handed to the disk while the others are copied, so a
// sync of the file system afterwards has less left to wait for.
void copyFilesAtOnce(const QList<FileCopy>& copies, const MigrationFileCopier& copier,
                     const FileCountCallback& progress, int alreadyDone, int total,
                     bool startWriteBack);

// Splits [0, count) into runs, one a thread (a few threads), and calls
// work(begin, end) for each, returning once all have ended. A run stops at its
// first failure; the failure of the earliest run that failed is rethrown, so
// work that goes through its part in order fails as it would on one thread.
void forEachRunAtOnce(qsizetype count, const std::function<void(qsizetype, qsizetype)>& work);

// Removes path with everything below it, never following links; nothing
// there is fine.
void removeTree(const QString& path);

// Creates folder with missing parents.
void makeFolder(const QString& folder);

// Writes bytes into a new file and flushes them to disk; nothing is left
// behind on failure.
void writeNewFile(const QString& path, const QByteArray& bytes);

}  // namespace velmora
