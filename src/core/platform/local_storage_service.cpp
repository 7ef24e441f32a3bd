/*
 * Keeps attachment files in folders under the user's documents folder and copies, moves, restores
 * and deletes them there. Whatever needs the service itself, such as choosing a folder and a fresh
 * name, happens before a coroutine first waits; after that a job on the thread pool does the disk
 * work with values it captured. The coroutines that change files wait for MediaFolderGate before
 * they hand over their job. A move has two steps, a plan of old and new paths and then its
 * execution, and a failure sends the files already moved back through moveBack.
 */
#include "core/platform/local_storage_service.h"

#include "core/container/pool_job.h"
#include "core/platform/media_folder_gate.h"
#include "core/platform/platform_services.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <qcoro/qcorofuture.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Note for every co_await in this codebase's compiler (GCC 12): a lambda
// written inside a co_await expression is destroyed twice. Jobs are therefore
// named before they are awaited.

fs::path toPath(const QString& path) {
    // Passes Qt's UTF-16 text on as it is, so that std::filesystem converts it to the platform's
    // path encoding.
    return fs::path(path.toStdU16String());
}

// A folder gives false, and so does a path that cannot be examined, because the error code
// overload reports instead of throwing. Callers treat both like a missing file.
bool fileExists(const QString& path) {
    std::error_code error;
    return fs::is_regular_file(toPath(path), error);
}

// Takes what follows the last dot and lowers it: "Photo.JPG" gives ".jpg", "a.tar.gz" gives ".gz".
// For ".hidden" the suffix has 6 characters and the name 7, so the size test gives an empty
// string.
QString lowerExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    const QString name = QFileInfo(path).fileName();
    // A leading dot alone (".hidden") is a name, not an extension.
    if (suffix.isEmpty() || suffix.size() + 1 == name.size()) return {};
    return QLatin1Char('.') + suffix.toLower();
}

// A copy that fails part way would leave a file that looks like an
// attachment but holds only its beginning: it is removed, unless it was
// there before the copy began.
void copyWhole(const fs::path& source, const fs::path& destination, fs::copy_options options) {
    std::error_code ignored;
    // Asked before the copy, because afterwards a partial file cannot be told from an earlier one.
    // With copy_options::none a name already taken makes copy_file throw, and the file under that
    // name stays.
    const bool existed = fs::exists(destination, ignored);
    try {
        fs::copy_file(source, destination, options);
    } catch (...) {
        // The error code overload keeps a failed clean-up from replacing the copy's own exception,
        // which is the one rethrown.
        if (!existed) fs::remove(destination, ignored);
        throw;
    }
}

// Rename, or copy then delete where a rename cannot work (another volume).
void moveFile(const QString& from, const QString& to) {
    if (from == to) return;
    const fs::path source = toPath(from);
    const fs::path destination = toPath(to);
    // Matters for both directions: a file going back may find that its old folder has been removed
    // since. A failure throws here, before the file is touched.
    fs::create_directories(destination.parent_path());
    std::error_code error;
    // A failure is an expected outcome here, so it is taken as a code and leads to the copy below
    // instead of an exception.
    fs::rename(source, destination, error);
    if (!error) return;
    // Overwriting gives the fallback the same effect as a rename, which also replaces an existing
    // file.
    copyWhole(source, destination, fs::copy_options::overwrite_existing);
    // The source goes only once copyWhole has returned, so a copy that throws leaves the original
    // in place.
    fs::remove(source);
}

// Undoes moves newest first. One file that cannot go back must not keep the
// others from going back, so each is tried; gives those that stayed.
QList<MediaFileMove> moveBack(const QList<MediaFileMove>& moves) {
    QList<MediaFileMove> stranded;
    for (auto it = moves.crbegin(); it != moves.crend(); ++it) {
        // Entries with equal paths stand for files that were missing when planned, and a file no
        // longer at its after path has nothing to bring back. Neither counts as stranded.
        if (it->before.path == it->after.path || !fileExists(it->after.path)) continue;
        try {
            moveFile(it->after.path, it->before.path);
        } catch (...) {
            // Prepending undoes the reversed walk: with moves A, B, C, where C and then A fail,
            // the list ends as A, C, the order the caller gave.
            stranded.prepend(*it);
        }
    }
    return stranded;
}

// Rethrows inside its own try block, since that is how the exception held by an exception_ptr can
// be reached. Something not derived from std::exception has no text and gets a fixed one.
QString describeFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString strandedText(const QString& cause, const QList<MediaFileMove>& stranded) {
    QStringList names;
    names.reserve(stranded.size());
    for (const auto& move : stranded) {
        // The two-argument arg() fills both places in one pass, so a path that itself contains
        // "%2" is not substituted again.
        names << QStringLiteral("%1 (belongs at %2)").arg(move.after.path, move.before.path);
    }
    QString text = cause.trimmed();
    // Joins the cause as a sentence of its own: "Disk full" becomes "Disk full. These files ...".
    // An empty cause, as revertMediaMoves passes, leaves the second sentence alone.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    if (!text.isEmpty()) text += QLatin1Char(' ');
    return text + QStringLiteral("These files could not be moved back: ") +
           names.join(QStringLiteral(", "));
}

}  // namespace

// The base class is built before the member, so the text is made from stranded while the list is
// still whole; only then is it moved away.
MediaMoveBackError::MediaMoveBackError(const QString& cause, QList<MediaFileMove> stranded)
    : std::runtime_error(strandedText(cause, stranded).toStdString()),
      m_stranded(std::move(stranded)) {}

LocalStorageService::LocalStorageService(UuidGenerator* uuid) : m_uuid(uuid) {}

QString LocalStorageService::ensureDirectory(const QString& path) {
    // mkpath also succeeds for a folder that already exists, so this can be called on every
    // access.
    if (!QDir().mkpath(path)) {
        throw std::runtime_error(
            QStringLiteral("Cannot create the folder %1").arg(path).toStdString());
    }
    return path;
}

QString LocalStorageService::baseDirectory() {
    // The documents folder is asked for once per service and the result kept, so a directory
    // service installed later does not change a path already found.
    if (m_baseDirectory.isEmpty()) {
        const QString documents = PlatformServices::directories().documentsDirectory();
        m_baseDirectory =
            ensureDirectory(QDir(documents).filePath(QStringLiteral("velmora/user_data")));
    }
    return m_baseDirectory;
}

QString LocalStorageService::appRootDirectory() {
    // Drops the last part of the base folder: ".../velmora/user_data" gives ".../velmora".
    return QFileInfo(baseDirectory()).absolutePath();
}

QString LocalStorageService::imagesDirectory() {
    return ensureDirectory(baseDirectory() + QStringLiteral("/diary/images"));
}
QString LocalStorageService::videoDirectory() {
    return ensureDirectory(baseDirectory() + QStringLiteral("/diary/video"));
}
QString LocalStorageService::audioDirectory() {
    return ensureDirectory(baseDirectory() + QStringLiteral("/diary/audio"));
}
QString LocalStorageService::trashDirectory() {
    return ensureDirectory(baseDirectory() + QStringLiteral("/trash"));
}
QString LocalStorageService::trashImagesDirectory() {
    return ensureDirectory(trashDirectory() + QStringLiteral("/images"));
}
QString LocalStorageService::trashAudioDirectory() {
    return ensureDirectory(trashDirectory() + QStringLiteral("/audio"));
}
QString LocalStorageService::trashVideoDirectory() {
    return ensureDirectory(trashDirectory() + QStringLiteral("/video"));
}

QString LocalStorageService::directoryForType(MediaType type, bool trash) {
    switch (type) {
        case MediaType::image:
            return trash ? trashImagesDirectory() : imagesDirectory();
        case MediaType::audio:
            return trash ? trashAudioDirectory() : audioDirectory();
        case MediaType::video:
            return trash ? trashVideoDirectory() : videoDirectory();
    }
    // Reached only by a value outside the three cases; it is filed with the images.
    return trash ? trashImagesDirectory() : imagesDirectory();
}

QString LocalStorageService::newName(const QString& extension) {
    // The platform's generator is looked up at each call, so a replacement registered later is
    // picked up.
    UuidGenerator& uuid = m_uuid ? *m_uuid : PlatformServices::uuid();
    return uuid.v4() + extension;
}

QCoro::Task<QString> LocalStorageService::copyIn(QString sourcePath, QString folder) {
    // Named first: the service may be gone once the folders open.
    const QString destination = QDir(folder).filePath(newName(lowerExtension(sourcePath)));
    // Nothing below uses a member: the job holds its own copies of both paths, so it does not
    // depend on the service's lifetime.
    co_await MediaFolderGate::opened();
    std::function<QString()> job = [sourcePath, destination]() {
        // With no overwrite option, a destination that already exists makes the copy throw instead
        // of being replaced.
        copyWhole(toPath(sourcePath), toPath(destination), fs::copy_options::none);
        return destination;
    };
    auto future = runOnPool<QString>(std::move(job));
    co_return co_await future;
}

QCoro::Task<QString> LocalStorageService::copyImageToAppStorage(QString sourcePath) {
    // A missing source raises logic_error before any folder is created, while failures of the disk
    // work arrive as runtime_error types.
    if (!fileExists(sourcePath)) {
        throw std::logic_error(("Image file does not exist: " + sourcePath).toStdString());
    }
    co_return co_await copyIn(sourcePath, imagesDirectory());
}

QCoro::Task<QString> LocalStorageService::copyVideoToAppStorage(QString sourcePath) {
    if (!fileExists(sourcePath)) {
        throw std::logic_error(("Video file does not exist: " + sourcePath).toStdString());
    }
    co_return co_await copyIn(sourcePath, videoDirectory());
}

QCoro::Task<QString> LocalStorageService::saveImageBytesToAppStorage(QByteArray bytes) {
    // Named first: the service may be gone once the folders open.
    const QString destination = QDir(imagesDirectory()).filePath(newName(QStringLiteral(".jpg")));
    co_await MediaFolderGate::opened();
    std::function<QString()> job = [bytes, destination]() {
        // The photo appears under its name only once all of it is on disk; a
        // failed write leaves nothing behind.
        QSaveFile file(destination);
        // The order counts: nothing is written unless the file opened, and commit() is reached
        // only when write() took the full size. After a failure the uncommitted QSaveFile discards
        // its temporary file as it is destroyed.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                         .arg(destination, file.errorString())
                                         .toStdString());
        }
        return destination;
    };
    auto future = runOnPool<QString>(std::move(job));
    co_return co_await future;
}

QString LocalStorageService::createAudioRecordingPath() {
    // The recorder writes there at once; the first start's check of the
    // folders takes a few tens of milliseconds at most.
    MediaFolderGate::opened().waitForFinished();
    return QDir(audioDirectory()).filePath(newName(QStringLiteral(".m4a")));
}

// Gives one entry per item in the same order, so a caller can match them by position. Target
// folders may be created, but no attachment moves.
QList<MediaFileMove> LocalStorageService::planMediaMoves(const QList<DiaryMedia>& media,
                                                         bool toTrash) {
    QList<MediaFileMove> planned;
    planned.reserve(media.size());
    for (const auto& item : media) {
        if (!fileExists(item.path)) {
            // Equal paths mark the file as missing; performMediaMoves and moveBack both pass over
            // such an entry.
            planned.append({item, item});
            continue;
        }
        const QString destination =
            QDir(directoryForType(item.type, toTrash)).filePath(newName(lowerExtension(item.path)));
        planned.append({item, item.withPath(destination)});
    }
    return planned;
}

// Moves in list order and returns the plan itself on success. If the third of A, B, C fails, done
// holds A and B, and moveBack returns B and then A before the error goes to the awaiter.
QCoro::Task<QList<MediaFileMove>> LocalStorageService::performMediaMoves(
    QList<MediaFileMove> planned) {
    co_await MediaFolderGate::opened();
    std::function<QList<MediaFileMove>()> job = [planned]() {
        QList<MediaFileMove> done;
        std::exception_ptr failure;
        try {
            for (const auto& move : planned) {
                // The file is looked for again because it may have gone since the plan was made;
                // that is passed over without an error.
                if (move.before.path != move.after.path && fileExists(move.before.path)) {
                    moveFile(move.before.path, move.after.path);
                }
                // Appended after the move, so the entry whose move threw is not among those moved
                // back.
                done.append(move);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) return planned;
        // The caller's records still hold the old paths: put back what
        // already moved so they stay true.
        const QList<MediaFileMove> stranded = moveBack(done);
        // The original exception's type is lost in this case; its text survives as the cause. When
        // all files went back, the original is rethrown unchanged.
        if (!stranded.isEmpty()) throw MediaMoveBackError(describeFailure(failure), stranded);
        std::rethrow_exception(failure);
    };
    auto future = runOnPool<QList<MediaFileMove>>(std::move(job));
    co_return co_await future;
}

QCoro::Task<QList<MediaFileMove>> LocalStorageService::moveAll(QList<DiaryMedia> media,
                                                               bool toTrash) {
    // Names and folders are decided here, the file work runs on the pool.
    auto moving = performMediaMoves(planMediaMoves(media, toTrash));
    co_return co_await std::move(moving);
}

QCoro::Task<QList<MediaFileMove>> LocalStorageService::moveMediaFilesToTrash(
    QList<DiaryMedia> media) {
    co_return co_await moveAll(std::move(media), true);
}

QCoro::Task<QList<MediaFileMove>> LocalStorageService::restoreMediaFilesFromTrash(
    QList<DiaryMedia> media) {
    co_return co_await moveAll(std::move(media), false);
}

QCoro::Task<void> LocalStorageService::revertMediaMoves(QList<MediaFileMove> moves) {
    co_await MediaFolderGate::opened();
    std::function<void()> job = [moves]() {
        const QList<MediaFileMove> stranded = moveBack(moves);
        // No earlier error led here, so the cause stays empty and the text begins with the file
        // names.
        if (!stranded.isEmpty()) throw MediaMoveBackError(QString(), stranded);
    };
    auto future = runOnPool<void>(std::move(job));
    co_await future;
}

QCoro::Task<void> LocalStorageService::deleteMediaFiles(QList<DiaryMedia> media) {
    co_await MediaFolderGate::opened();
    std::function<void()> job = [media]() {
        for (const auto& item : media) {
            // A file that is already gone counts as deleted, so deleting the same items twice is
            // no error.
            if (fileExists(item.path)) fs::remove(toPath(item.path));
        }
    };
    auto future = runOnPool<void>(std::move(job));
    co_await future;
}

}  // namespace velmora
