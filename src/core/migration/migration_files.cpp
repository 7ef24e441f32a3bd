#include "core/migration/migration_files.h"

#include "core/migration/migration_manifest.h"
#include "core/platform/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace velmora {
namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path) {
    return fs::path(path.toStdU16String());
}

QString fromPath(const fs::path& path) {
    return QString::fromStdU16String(path.u16string());
}

QString errorText(int code) {
    return QString::fromStdString(std::generic_category().message(code));
}

[[noreturn]] void fail(const QString& what, const QString& path, const std::error_code& error) {
    throw MigrationError(what + u' ' + path + u": "_s + QString::fromStdString(error.message()));
}

bool isInside(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    return path == folder || path.startsWith(folder + u'/');
}

// The canonical form of a path, or of its nearest existing ancestor joined
// with the rest, so that folders that do not exist yet compare too.
QString resolved(const QString& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(toPath(QDir::cleanPath(path)), error);
    return error ? QDir::cleanPath(path) : QDir::cleanPath(fromPath(canonical));
}

// A ".." between slashes or backslashes (a package written on Windows).
bool hasParentPart(const QString& relativePath) {
    qsizetype start = 0;
    for (qsizetype at = 0; at <= relativePath.size(); ++at) {
        if (at < relativePath.size() && relativePath[at] != u'/' && relativePath[at] != u'\\') {
            continue;
        }
        if (at - start == 2 && relativePath[start] == u'.' && relativePath[start + 1] == u'.') {
            return true;
        }
        start = at + 1;
    }
    return false;
}

bool isLink(const QString& path) {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(toPath(path), error));
}

// Threads that copy at once. Copying into fresh page cache is the kernel's
// work for each byte, so a few threads go faster than one; more than four
// gain nothing on a single disk.
int copyThreadCount() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
}

// Starts writing finished files to disk on a thread of its own: starting the
// write can wait for the disk's queue, which the copying threads must not.
// Only a hint: what it misses, the later sync writes.
class WriteBackStarter {
public:
    WriteBackStarter() : m_thread([this] { run(); }) {}
    WriteBackStarter(const WriteBackStarter&) = delete;
    WriteBackStarter& operator=(const WriteBackStarter&) = delete;
    ~WriteBackStarter() {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void add(const QString& path) {
        {
            const std::lock_guard lock(m_mutex);
            m_paths.push_back(QFile::encodeName(path));
        }
        m_wake.notify_one();
    }

    // After a failure the files are about to go: none needs writing.
    void drop() {
        const std::lock_guard lock(m_mutex);
        m_paths.clear();
    }

private:
    void run() {
        for (;;) {
            QByteArray name;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_closed || !m_paths.empty(); });
                if (m_paths.empty()) return;
                name = std::move(m_paths.front());
                m_paths.pop_front();
            }
#ifdef __linux__
            const int file = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            if (file < 0) continue;
            ::sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(file);
#endif
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_paths;
    bool m_closed = false;
    std::thread m_thread;  // last: it starts once the rest is there
};

// Calls job(0) to job(count - 1), each but the first on a thread of its own,
// and returns once all have ended. A job whose thread cannot be started runs
// here, after the first.
void onThreads(int count, const std::function<void(int)>& job) {
    std::vector<std::thread> helpers;
    int started = 1;
    for (; started < count; ++started) {
        try {
            helpers.emplace_back(job, started);
        } catch (const std::system_error&) {
            break;
        }
    }
    job(0);
    for (int index = started; index < count; ++index) job(index);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace

void copyFilesAtOnce(const QList<FileCopy>& copies, const MigrationFileCopier& copier,
                     const FileCountCallback& progress, int alreadyDone, int total,
                     bool startWriteBack) {
    if (total < 0) total = alreadyDone + static_cast<int>(copies.size());
    std::optional<WriteBackStarter> writeBack;
    try {
        if (startWriteBack && !copies.isEmpty()) writeBack.emplace();
    } catch (const std::system_error&) {
        // No thread for it: the sync afterwards writes everything.
    }
    std::atomic<qsizetype> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;  // guards failure and done, so that counts go out in order
    std::exception_ptr failure;
    int done = alreadyDone;
    const auto work = [&] {
        while (!failed.load()) {
            const qsizetype index = next.fetch_add(1);
            if (index >= copies.size()) return;
            const FileCopy& copy = copies.at(index);
            try {
                copier(copy.source, copy.destination);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                failed = true;
                return;
            }
            if (writeBack) writeBack->add(copy.destination);
            const std::lock_guard lock(mutex);
            ++done;
            if (progress && !failed) progress(done, total);
        }
    };
    // A thread that could not be started leaves its files to the others.
    onThreads(std::clamp(static_cast<int>(copies.size()), 1, copyThreadCount()),
              [&](int) { work(); });
    if (failure) {
        if (writeBack) writeBack->drop();
        writeBack.reset();
        std::rethrow_exception(failure);
    }
}

void forEachRunAtOnce(qsizetype count, const std::function<void(qsizetype, qsizetype)>& work) {
    // Below this a run costs more to start than it saves.
    constexpr qsizetype kSmallestRun = 256;
    const int runs = static_cast<int>(
        std::clamp<qsizetype>(count / kSmallestRun, 1, static_cast<qsizetype>(copyThreadCount())));
    if (runs <= 1) {
        work(0, count);
        return;
    }
    std::vector<std::exception_ptr> failures(static_cast<size_t>(runs));
    onThreads(runs, [&](int index) {
        try {
            work(count * index / runs, count * (index + 1) / runs);
        } catch (...) {
            failures[static_cast<size_t>(index)] = std::current_exception();
        }
    });
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

void copyMigrationFile(const QString& source, const QString& destination) {
    const auto failWith = [&](int code) {
        throw MigrationError(u"Cannot copy "_s + source + u" to "_s + destination + u": "_s +
                             errorText(code));
    };
    const int input = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0) failWith(errno);
    const QByteArray to = QFile::encodeName(destination);
    const int output = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (output < 0) {
        const int code = errno;
        ::close(input);
        failWith(code);
    }
    int code = copyFileContents(input, output);
    if (::close(output) != 0 && code == 0) code = errno;
    ::close(input);
    if (code == 0) return;
    ::unlink(to.constData());
    failWith(code);
}

MigrationDataFolders MigrationDataFolders::at(const QString& root) {
    const QString clean = QDir::cleanPath(root);
    return {clean, clean + u"/db"_s, clean + u"/user_data"_s};
}

void checkImportFolders(const MigrationDataFolders& folders, const QString& packageFolder) {
    for (const QString& folder : folders.replaced()) {
        if (isLink(folder)) {
            throw MigrationError(
                u"The folder "_s + folder + u" is a symbolic link (to "_s +
                QFileInfo(folder).symLinkTarget() +
                u"). An import replaces this folder and would either delete the data behind "
                u"the link or cut the link; move the data back into the folder, or remove "
                u"the link, and import again."_s);
        }
    }
    const QString package = resolved(packageFolder);
    for (const QString& folder : folders.replaced()) {
        if (isInside(package, resolved(folder))) {
            throw MigrationError(
                u"The migration package lies inside the diary's own data "
                u"folder, which the import replaces: "_s +
                packageFolder);
        }
    }
}

QString resolvePackageMedia(const QString& packageFolder, const QString& relativePath,
                            const MigrationDataFolders& folders) {
    return PackageMediaResolver(packageFolder, folders).resolve(relativePath);
}

PackageMediaResolver::PackageMediaResolver(const QString& packageFolder,
                                           const MigrationDataFolders& folders)
    : m_packageFolder(packageFolder), m_realPackage(resolved(packageFolder)) {
    for (const QString& folder : folders.replaced()) m_realReplaced << resolved(folder);
}

QString PackageMediaResolver::resolve(const QString& relativePath) {
    const auto invalidPath = [&] {
        return MigrationError(u"Invalid media path in migration package: "_s + relativePath);
    };
    if (relativePath.isEmpty() || relativePath.startsWith(u'/') || relativePath.startsWith(u'\\') ||
        QDir::isAbsolutePath(relativePath)) {
        throw invalidPath();
    }
    if (hasParentPart(relativePath)) throw invalidPath();
    const QString source = QDir::cleanPath(m_packageFolder + u'/' + relativePath);
    struct stat status {};
    const bool found = ::lstat(QFile::encodeName(source).constData(), &status) == 0;
    if (found && S_ISLNK(status.st_mode)) throw invalidPath();
    // A folder on the way may be a link; where it leads decides. The name
    // itself is no link, so the real path is the real folder's plus the name.
    const qsizetype slash = source.lastIndexOf(u'/');
    const QString folder = slash <= 0 ? u"/"_s : source.left(slash);
    auto known = m_realFolders.constFind(folder);
    if (known == m_realFolders.constEnd()) known = m_realFolders.insert(folder, resolved(folder));
    const QString real = (*known == u"/"_s ? QString() : *known) + source.mid(slash);
    if (!isInside(real, m_realPackage) || real == m_realPackage) throw invalidPath();
    for (const QString& replaced : m_realReplaced) {
        if (isInside(real, replaced)) throw invalidPath();
    }
    if (!found || !S_ISREG(status.st_mode)) {
        throw MigrationError(u"Missing media file in migration package: "_s + source);
    }
    return source;
}

void removeTree(const QString& path) {
    std::error_code error;
    fs::remove_all(toPath(path), error);
    if (error) fail(u"Cannot delete"_s, path, error);
}

void makeFolder(const QString& folder) {
    std::error_code error;
    fs::create_directories(toPath(folder), error);
    if (!error && !fs::is_directory(toPath(folder), error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) fail(u"Cannot create the folder"_s, folder, error);
}

void writeNewFile(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    int code = file < 0 ? errno : writeAllBytes(file, bytes.constData(), bytes.size());
    if (file >= 0) {
        if (code == 0 && ::fsync(file) != 0) code = errno;
        if (::close(file) != 0 && code == 0) code = errno;
    }
    if (code == 0) return;
    if (file >= 0) ::unlink(name.constData());
    throw MigrationError(u"Cannot write "_s + path + u": "_s + errorText(code));
}

}  // namespace velmora
