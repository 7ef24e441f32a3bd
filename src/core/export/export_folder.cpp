#include "core/export/export_folder.h"

#include "core/platform/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

using namespace Qt::StringLiterals;

namespace velmora {
namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path) {
    return fs::path(path.toStdU16String());
}

[[noreturn]] void fail(const QString& what, const QString& path, const std::error_code& error) {
    throw std::runtime_error(
        (what + u' ' + path + u": "_s + QString::fromStdString(error.message())).toStdString());
}

bool existsInAnyForm(const fs::path& path) {
    std::error_code error;
    // A dangling link still takes the name.
    return fs::exists(fs::symlink_status(path, error));
}

// Creates folder and its missing parents; gives those it made, outermost
// first.
QStringList createWithParents(const QString& folder) {
    QStringList missing;
    for (QString current = QDir::cleanPath(QDir(folder).absolutePath());
         !existsInAnyForm(toPath(current));) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current) break;
        current = parent;
    }
    std::error_code error;
    fs::create_directories(toPath(folder), error);
    if (!error && !fs::is_directory(toPath(folder))) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (!error) return missing;
    // Parents made before a deeper one failed are taken away again.
    for (auto it = missing.crbegin(); it != missing.crend(); ++it) {
        if (!existsInAnyForm(toPath(*it))) continue;
        if (!QDir().rmdir(*it)) break;
    }
    fail(u"Cannot create the folder"_s, folder, error);
}

QString errorText(int code) {
    return QString::fromStdString(std::generic_category().message(code));
}

// A file that did not exist before; -1 (errno set) otherwise.
int createNewFile(const QByteArray& name) {
    return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

}  // namespace

ExportFolder createExportFolder(const QString& targetDirectory, const QString& name) {
    ExportFolder folder;
    folder.createdParents = createWithParents(targetDirectory);
    const QDir target(targetDirectory);
    for (int number = 1;; ++number) {
        const QString candidate =
            target.filePath(number == 1 ? name : name + u" ("_s + QString::number(number) + u')');
        if (existsInAnyForm(toPath(candidate))) continue;
        std::error_code error;
        // Another export may take the name between the check and here; the
        // folder is ours only if this call made it.
        if (fs::create_directory(toPath(candidate), error)) {
            folder.path = candidate;
            return folder;
        }
        if (error && error != std::errc::file_exists) {
            removeExportFolder(folder);
            fail(u"Cannot create the export folder"_s, candidate, error);
        }
    }
}

bool removeExportFolder(const ExportFolder& folder) {
    std::error_code error;
    if (!folder.path.isEmpty()) fs::remove_all(toPath(folder.path), error);
    // Something else may have been put into a parent meanwhile: a parent goes
    // only while empty, and the first one that stays keeps its own parents.
    for (auto it = folder.createdParents.crbegin(); it != folder.createdParents.crend(); ++it) {
        if (!QDir().rmdir(*it)) break;
    }
    return !error;
}

bool isExistingFile(const QString& path) {
    if (path.isEmpty()) return false;
    std::error_code error;
    return fs::is_regular_file(toPath(path), error);
}

void ensureFolder(const QString& folder) {
    std::error_code error;
    fs::create_directories(toPath(folder), error);
    if (error) fail(u"Cannot create the folder"_s, folder, error);
}

void copyExportFile(const QString& source, const QString& destination) {
    // By hand rather than std::filesystem::copy_file: the latter reports a
    // full disk as an "Input/output error" once its fast path gives up, and
    // the user should read the real cause.
    const auto failWith = [&](int code) {
        throw std::runtime_error(
            (u"Cannot copy "_s + source + u" to "_s + destination + u": "_s + errorText(code))
                .toStdString());
    };
    const int input = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0) failWith(errno);
    const QByteArray to = QFile::encodeName(destination);
    const int output = createNewFile(to);
    if (output < 0) {
        const int code = errno;
        ::close(input);
        failWith(code);
    }
    int code = copyFileContents(input, output);
    if (::close(output) != 0 && code == 0) code = errno;
    ::close(input);
    if (code == 0) return;
    // The destination was made by this call: what is there is only the
    // beginning of the copy.
    ::unlink(to.constData());
    failWith(code);
}

void writeExportTextFile(const QString& path, const QString& text) {
    // Written by hand for the same reason as the copies: QSaveFile reports a
    // write cut short by a full disk as "Unknown error", or not at all when
    // the cut happens while its buffer is flushed on commit.
    const QByteArray bytes = text.toUtf8();
    const QByteArray name = QFile::encodeName(path);
    const int file = createNewFile(name);
    int code = file < 0 ? errno : writeAllBytes(file, bytes.constData(), bytes.size());
    if (file >= 0) {
        if (code == 0 && ::fsync(file) != 0) code = errno;
        if (::close(file) != 0 && code == 0) code = errno;
    }
    if (code == 0) return;
    if (file >= 0) ::unlink(name.constData());
    throw std::runtime_error((u"Cannot write "_s + path + u": "_s + errorText(code)).toStdString());
}

}  // namespace velmora
