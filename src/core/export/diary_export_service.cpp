#include "core/export/diary_export_service.h"

#include "core/container/pool_job.h"
#include "core/export/export_documents.h"
#include "core/export/export_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QSet>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velmora {
namespace {

// Jobs are named before they are awaited: with GCC 12 a lambda written inside
// a co_await expression is destroyed twice.

QCoro::Task<ExportFolder> createFolderOnPool(QString targetDirectory, QString name) {
    std::function<ExportFolder()> job = [targetDirectory, name]() {
        return createExportFolder(targetDirectory, name);
    };
    auto future = runOnPool<ExportFolder>(std::move(job));
    co_return co_await future;
}

QCoro::Task<void> writeTextsOnPool(QString folder, QString markdown, QString plainText) {
    std::function<void()> job = [folder, markdown, plainText]() {
        const QDir dir(folder);
        writeExportTextFile(dir.filePath(u"entry.md"_s), markdown);
        writeExportTextFile(dir.filePath(u"entry.txt"_s), plainText);
    };
    auto future = runOnPool<void>(std::move(job));
    co_await future;
}

QCoro::Task<bool> removeOnPool(ExportFolder folder) {
    std::function<bool()> job = [folder]() { return removeExportFolder(folder); };
    auto future = runOnPool<bool>(std::move(job));
    co_return co_await future;
}

QString describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"Unknown error"_s;
    }
}

// Copies the media in the entry's order, all in one job off the calling
// thread: a trip to the pool and back for each file cost more than the copy of
// a photo. Names are decided one file after the other, because a missing file
// must not use up a name. Progress is told on the calling thread.
QCoro::Task<QList<ExportedMediaFile>> copyMedia(ExportFileCopier copier, QString exportPath,
                                                QList<DiaryMedia> media,
                                                DiaryExportService::Progress progress) {
    // Lives as long as this coroutine, which waits for the job: progress posted
    // to it arrives on this thread.
    QObject listener;
    QObject* const receiver = &listener;
    std::function<QList<ExportedMediaFile>()> job = [copier, exportPath, media, progress,
                                                     receiver]() {
        QList<ExportedMediaFile> copied;
        QSet<QString> usedPaths;
        const QDir exportDir(exportPath);
        const int total = static_cast<int>(media.size());
        for (int index = 0; index < total; ++index) {
            const DiaryMedia& item = media.at(index);
            if (isExistingFile(item.path)) {
                const QString subfolder = exportMediaSubfolder(item.type);
                const QString fileName = uniqueExportFileName(item.path, subfolder, usedPaths);
                const QString relativePath = exportRelativePath(subfolder, fileName);
                ensureFolder(exportDir.filePath(u"media/"_s + subfolder));
                copier(item.path, exportDir.filePath(relativePath));
                usedPaths.insert(relativePath);
                copied.append({item, fileName, relativePath});
            }
            if (progress) {
                QMetaObject::invokeMethod(
                    receiver, [progress, index, total] { progress(index + 1, total); },
                    Qt::QueuedConnection);
            }
        }
        return copied;
    };
    auto copying = runOnPool<QList<ExportedMediaFile>>(std::move(job));
    QList<ExportedMediaFile> copied = co_await copying;
    // A job that was done before the wait began resumes this at once, ahead of
    // the progress it posted, which would go with the listener untold.
    QCoreApplication::sendPostedEvents(receiver);
    co_return copied;
}

// The export itself; takes everything by value so that it does not depend on
// the service that started it.
QCoro::Task<DiaryExportResult> runExport(ExportFileCopier copier, QString targetDirectory,
                                         DiaryEntry entry, AppStrings strings,
                                         DiaryExportService::Progress progress) {
    const QString name = exportDirectoryName(entry.createdAt, entry.title, strings);
    auto creating = createFolderOnPool(targetDirectory, name);
    const ExportFolder folder = co_await std::move(creating);

    std::exception_ptr failure;
    try {
        auto copying = copyMedia(copier, folder.path, entry.media, progress);
        const QList<ExportedMediaFile> files = co_await std::move(copying);
        auto writing = writeTextsOnPool(folder.path, buildExportMarkdown(entry, files, strings),
                                        buildExportPlainText(entry, files, strings));
        co_await std::move(writing);
        co_return DiaryExportResult{folder.path};
    } catch (...) {
        failure = std::current_exception();
    }

    // A co_await cannot sit in a catch block, hence the second step here.
    auto removing = removeOnPool(folder);
    const bool removed = co_await std::move(removing);
    if (removed) std::rethrow_exception(failure);
    throw std::runtime_error((describe(failure) +
                              u" The unfinished export folder could not be removed: "_s +
                              folder.path)
                                 .toStdString());
}

}  // namespace

DiaryExportService::DiaryExportService(ExportFileCopier copier)
    : m_copier(copier ? std::move(copier) : ExportFileCopier(&copyExportFile)) {}

QCoro::Task<DiaryExportResult> DiaryExportService::exportEntry(QString targetDirectory,
                                                               DiaryEntry entry, AppStrings strings,
                                                               Progress progress) const {
    return runExport(m_copier, std::move(targetDirectory), std::move(entry), std::move(strings),
                     std::move(progress));
}

}  // namespace velmora
