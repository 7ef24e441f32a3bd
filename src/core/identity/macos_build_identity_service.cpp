/*
 * Writes the selected icon into the macOS asset catalog of the project that holds the running
 * program. applyBuildIcon() makes its checks first, renders the sizes on the thread pool and, once
 * that is awaited, saves them into the catalog folder. The rounding is shared with the other icon
 * code, and the mask methods here only forward to it.
 */
#include "core/identity/macos_build_identity_service.h"

#include "core/identity/build_icon_files.h"
#include "core/identity/build_project_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace velmora {

MacOSBuildIdentityService::MacOSBuildIdentityService(std::optional<QStringList> candidates)
    : m_candidates(std::move(candidates)) {}

QStringList MacOSBuildIdentityService::candidates() const {
    // A list passed to the constructor is used as it stands, so an empty one turns the search off.
    if (m_candidates) return *m_candidates;
    // Only the program's own folder: the working directory may lie inside
    // another project that happens to have the same layout.
    return QStringList{runningExecutableFolder()};
}

std::optional<QString> MacOSBuildIdentityService::findProjectRoot() const {
    for (const QString& candidate : candidates()) {
        // The asset folder doubles as the mark of the right tree: a folder that declares the
        // project but lacks it is passed over and the walk goes on upwards.
        if (auto root = findBuildProjectRoot(candidate, QLatin1String(assetFolder))) return root;
    }
    return std::nullopt;
}

double MacOSBuildIdentityService::roundedRectCoverage(int x, int y, int width, int height) {
    return roundedIconCoverage(x, y, width, height);
}

QImage MacOSBuildIdentityService::applyRoundedRectMask(const QImage& picture) {
    return applyRoundedIconMask(picture);
}

QCoro::Task<void> MacOSBuildIdentityService::applyBuildIcon(AppIconSelection selection) const {
    const std::optional<QString> root = findProjectRoot();
    if (!root) throw BuildIdentityException("macOS build resources were not found.");
    const QDir assets(QDir(*root).filePath(QLatin1String(assetFolder)));
    // The root search has already required this folder, so this catches one that disappears in
    // between; it is not created here.
    if (!assets.exists())
        throw BuildIdentityException("The macOS app icon asset catalog is missing.");
    const QString path = selection.iconFilePath;
    if (!QFileInfo(path).isFile())
        throw BuildIdentityException("The selected app icon image no longer exists.");
    // Kept in a local: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<BuildIconFiles> rendering = QtConcurrent::run([path] {
        // The sizes are a static constant, so the task needs only its own copy of the path and
        // does not touch the service.
        return renderBuildIconFiles(path, QList<int>(iconSizes.begin(), iconSizes.end()));
    });
    const BuildIconFiles files = co_await rendering;
    // Tested before the first file is opened, so a picture that cannot be decoded leaves the
    // existing icons unchanged.
    if (!files.decoded) throw BuildIdentityException("Unsupported image format.");
    for (const auto& [size, bytes] : files.pngs) {
        QSaveFile out(assets.filePath(QStringLiteral("app_icon_%1.png").arg(size)));
        // The target is replaced only by commit(); if an earlier step fails, the throw discards
        // the temporary file and the old icon of that size remains.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            throw BuildIdentityException(out.errorString().toStdString());
        }
    }
}

}  // namespace velmora
