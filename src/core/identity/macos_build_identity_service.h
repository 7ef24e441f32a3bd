#pragma once

#include "core/identity/app_icon.h"

#include <QImage>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>
#include <stdexcept>

namespace velmora {

// A failure of writing the build's icon files; what() says which step.
class BuildIdentityException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// When the program runs from inside its source project (a developer's build),
// writes the chosen icon into the macOS project's icon set, so the next build
// of the app carries it too. Elsewhere it finds no project and does nothing.
class MacOSBuildIdentityService {
public:
    static constexpr const char* assetFolder = "macos/Runner/Assets.xcassets/AppIcon.appiconset";
    static constexpr const char* projectManifest = "CMakeLists.txt";
    static constexpr std::array<int, 7> iconSizes = {16, 32, 64, 128, 256, 512, 1024};

    // Without candidates, the walk starts only from the running executable's folder.
    explicit MacOSBuildIdentityService(std::optional<QStringList> candidates = std::nullopt);

    std::optional<QString> findProjectRoot() const;
    bool canSyncBuildIcon() const { return findProjectRoot().has_value(); }
    // Writes app_icon_<size>.png for every size, rounded; throws
    // BuildIdentityException. Files written before a failure stay.
    QCoro::Task<void> applyBuildIcon(AppIconSelection selection) const;

    // Fraction of a pixel inside the rounded rectangle of the picture (16 samples).
    static double roundedRectCoverage(int x, int y, int width, int height);
    static QImage applyRoundedRectMask(const QImage& picture);

private:
    QStringList candidates() const;
    std::optional<QStringList> m_candidates;
};

}  // namespace velmora
