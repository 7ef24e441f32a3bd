/*
 * Writes the selected icon into the project tree that holds the running program, one PNG per theme
 * size. applyBuildIcon() finds the root, checks the picture file, renders on the thread pool and
 * then saves the files one after another. The root is searched for on disk at each call, not
 * cached. Failures use the exception type declared with the macOS service.
 */
#include "core/identity/linux_build_identity_service.h"

#include "core/identity/build_icon_files.h"
#include "core/identity/build_project_root.h"
#include "core/identity/macos_build_identity_service.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace velmora {

LinuxBuildIdentityService::LinuxBuildIdentityService(std::optional<QStringList> candidates)
    : m_candidates(std::move(candidates)) {}

QStringList LinuxBuildIdentityService::candidates() const {
    // A given list replaces the default even when it is empty, and then no root is found.
    if (m_candidates) return *m_candidates;
    return QStringList{runningExecutableFolder()};
}

std::optional<QString> LinuxBuildIdentityService::findProjectRoot() const {
    for (const QString& candidate : candidates()) {
        // Candidates are tried in order and the first root wins; an empty candidate, as when there
        // is no application object, yields none.
        if (auto root = findBuildProjectRoot(candidate, QLatin1String(packagingFolder)))
            return root;
    }
    return std::nullopt;
}

QString LinuxBuildIdentityService::iconFilePath(const QString& root, int size) {
    // Size 48 gives packaging/linux/icons/hicolor/48x48/apps/velmora.png below the root.
    return QDir(root).filePath(
        QStringLiteral("%1/%2x%2/apps/velmora.png").arg(QLatin1String(iconThemeFolder)).arg(size));
}

QCoro::Task<void> LinuxBuildIdentityService::applyBuildIcon(AppIconSelection selection) const {
    const std::optional<QString> root = findProjectRoot();
    if (!root) throw BuildIdentityException("Linux build resources were not found.");
    const QString path = selection.iconFilePath;
    if (!QFileInfo(path).isFile()) {
        throw BuildIdentityException("The selected app icon image no longer exists.");
    }
    // Kept in a local: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<BuildIconFiles> rendering = QtConcurrent::run([path] {
        return renderBuildIconFiles(path, QList<int>(iconSizes.begin(), iconSizes.end()));
    });
    // Nothing after this await reads the service's members: the root and the rendered files are
    // locals of the coroutine.
    const BuildIconFiles files = co_await rendering;
    if (!files.decoded) throw BuildIdentityException("Unsupported image format.");
    for (const auto& [size, bytes] : files.pngs) {
        const QString target = iconFilePath(*root, size);
        // QSaveFile does not create folders, so a size's folder must exist before its file is
        // opened; mkpath also succeeds when it already does.
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            throw BuildIdentityException("Could not create the icon theme folder.");
        }
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            throw BuildIdentityException(out.errorString().toStdString());
        }
    }
}

}  // namespace velmora
