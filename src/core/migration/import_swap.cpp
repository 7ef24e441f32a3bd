#include "core/migration/import_swap.h"

#include "core/migration/migration_manifest.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>

using namespace Qt::StringLiterals;

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::mutex g_hookMutex;
ImportStepHook g_hook;

// The removal started last; each one waits for the one before it. Destroyed
// before the hook above, so a process that ends waits for it while the hook
// still exists.
std::mutex g_removalMutex;
std::shared_future<void> g_removal;
bool g_waitsAtExit = false;

const std::array<const char*, kImportStepCount> kStepNames = {
    "stagingCreated",  "mediaStaged",  "databaseStaged", "markerWritten", "databaseRetired",
    "databaseSwapped", "mediaRetired", "mediaSwapped",   "markerRemoved", "leftoversRemoving"};

bool exists(const QString& path) {
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

void syncPath(const QString& path, bool folder) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void renameOrThrow(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        throw MigrationError(u"Cannot move "_s + from + u" to "_s + to + u": "_s +
                             QString::fromLocal8Bit(std::strerror(errno)));
    }
}

// Names of the swapped folders, the database first.
QStringList swappedNames() {
    return {u"db"_s, u"user_data"_s};
}

// A folder that takes the place of target (which must not be lost): a free
// name beside it.
QString freeNameFor(const QString& target) {
    QString candidate = target;
    for (int number = 2; exists(candidate); ++number) {
        candidate = target + u'.' + QString::number(number);
    }
    return candidate;
}

// Moves one staged folder in; the live one goes into retired first. Safe to
// run again after a stop at any point: a folder is only in staging until it
// has been moved in.
void swapOne(const ImportSwapFolders& swap, const QString& name, ImportStep retiredStep,
             ImportStep swappedStep) {
    const QString staged = swap.staging + u'/' + name;
    const QString live = swap.root + u'/' + name;
    if (!exists(staged)) return;
    if (exists(live)) {
        makeFolder(swap.retired);
        renameOrThrow(live, freeNameFor(swap.retired + u'/' + name));
        syncPath(swap.root, true);
    }
    reachImportStep(retiredStep);
    renameOrThrow(staged, live);
    syncPath(swap.root, true);
    reachImportStep(swappedStep);
}

void finishSwap(const ImportSwapFolders& swap) {
    swapOne(swap, u"db"_s, ImportStep::databaseRetired, ImportStep::databaseSwapped);
    swapOne(swap, u"user_data"_s, ImportStep::mediaRetired, ImportStep::mediaSwapped);
    if (!QFile::remove(swap.marker) && exists(swap.marker)) {
        throw MigrationError(u"Cannot delete "_s + swap.marker);
    }
    syncPath(swap.root, true);
    reachImportStep(ImportStep::markerRemoved);
}

void removeLeftoversNow(const ImportSwapFolders& swap) {
    for (const QString& folder : {swap.staging, swap.retired}) {
        try {
            removeTree(folder);
        } catch (const MigrationError&) {
        }
    }
    QFile::remove(swap.marker + u".tmp"_s);
}

// One flush of the whole file system that holds the staging folder writes
// every staged file and folder out in one pass; a flush a file waits for the
// disk once a file.
bool syncFileSystemOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

void syncEachStagedPath(const ImportSwapFolders& swap) {
    const fs::path base(swap.staging.toStdU16String());
    std::error_code error;
    for (fs::recursive_directory_iterator it(base, error), end; !error && it != end;
         it.increment(error)) {
        const auto status = it->symlink_status(error);
        if (fs::is_regular_file(status) || fs::is_directory(status)) {
            syncPath(QString::fromStdU16String(it->path().u16string()), fs::is_directory(status));
        }
    }
    syncPath(swap.staging, true);
    for (const QString& name : swappedNames()) syncPath(swap.staging + u'/' + name, true);
}

}  // namespace

ImportSwapFolders ImportSwapFolders::at(const QString& root) {
    const QString clean = QDir::cleanPath(root);
    return {clean, clean + u"/import_new"_s, clean + u"/import_old"_s,
            clean + u"/import_swap.marker"_s};
}

const char* importStepName(ImportStep step) {
    return kStepNames.at(static_cast<size_t>(step));
}

void setImportStepHook(ImportStepHook hook) {
    const std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

void reachImportStep(ImportStep step) {
    // Read each time: a removal thread may reach a step while the process
    // ends, after function statics are gone.
    const QByteArray killAt = qgetenv("VELMORA_TEST_KILL_IMPORT_AT");
    if (!killAt.isEmpty() && killAt == importStepName(step)) ::raise(SIGKILL);
    ImportStepHook hook;
    {
        const std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook) hook(step);
}

void createStaging(const ImportSwapFolders& swap) {
    waitForImportLeftovers();
    // Left over from an import that failed and could not clean up.
    removeTree(swap.staging);
    for (const QString& name : swappedNames()) makeFolder(swap.staging + u'/' + name);
}

void syncStaging(const ImportSwapFolders& swap) {
    if (!syncFileSystemOf(swap.staging)) syncEachStagedPath(swap);
}

void swapInStaging(const ImportSwapFolders& swap) {
    // Written beside, then renamed: a marker is either whole or absent.
    const QString unfinished = swap.marker + u".tmp"_s;
    QFile::remove(unfinished);
    writeNewFile(unfinished, "velmora import swap\n");
    renameOrThrow(unfinished, swap.marker);
    syncPath(swap.root, true);
    reachImportStep(ImportStep::markerWritten);
    finishSwap(swap);
}

void removeImportLeftovers(const ImportSwapFolders& swap) {
    waitForImportLeftovers();
    removeLeftoversNow(swap);
}

void removeImportLeftoversLater(const ImportSwapFolders& swap) {
    const std::lock_guard lock(g_removalMutex);
    // A program that ends waits while Qt is still whole, not among the
    // static destructors.
    if (!g_waitsAtExit && QCoreApplication::instance()) {
        qAddPostRoutine(&waitForImportLeftovers);
        g_waitsAtExit = true;
    }
    g_removal = std::async(std::launch::async, [swap, before = g_removal] {
                    if (before.valid()) before.wait();
                    try {
                        reachImportStep(ImportStep::leftoversRemoving);
                    } catch (...) {
                        return;  // stands for a kill: the next start removes them
                    }
                    removeLeftoversNow(swap);
                }).share();
}

void waitForImportLeftovers() {
    std::shared_future<void> removal;
    {
        const std::lock_guard lock(g_removalMutex);
        removal = g_removal;
    }
    if (removal.valid()) removal.wait();
}

ImportRecovery recoverInterruptedImport(const QString& root) {
    const ImportSwapFolders swap = ImportSwapFolders::at(root);
    waitForImportLeftovers();
    if (exists(swap.marker)) {
        // The staged data was whole before the marker was written.
        finishSwap(swap);
        removeLeftoversNow(swap);
        return ImportRecovery::finished;
    }
    const bool unfinished = exists(swap.staging);
    const bool leftovers = unfinished || exists(swap.retired) || exists(swap.marker + u".tmp"_s);
    if (!leftovers) return ImportRecovery::nothing;
    removeLeftoversNow(swap);
    return unfinished ? ImportRecovery::rolledBack : ImportRecovery::finished;
}

}  // namespace velmora
