#include "core/platform/media_folder_gate.h"

#include <QFuture>
#include <QList>
#include <QMutex>

namespace velmora::MediaFolderGate {
namespace {

QMutex& gateMutex() {
    static QMutex mutex;
    return mutex;
}

QList<QFuture<void>>& closers() {
    static QList<QFuture<void>> list;
    return list;
}

}  // namespace

void closeUntil(QFuture<void> work) {
    // A failed work opens the folders as a finished one does: what waits here
    // is never handed its error.
    QFuture<void> ended = work.onFailed([] {});
    QMutexLocker lock(&gateMutex());
    closers().append(std::move(ended));
}

QFuture<void> opened() {
    QMutexLocker lock(&gateMutex());
    QList<QFuture<void>>& list = closers();
    list.removeIf([](const QFuture<void>& work) { return work.isFinished(); });
    if (list.isEmpty()) return QtFuture::makeReadyFuture();
    if (list.size() == 1) return list.first();
    return QtFuture::whenAll(list.begin(), list.end()).then([](const QList<QFuture<void>>&) {});
}

}  // namespace velmora::MediaFolderGate
