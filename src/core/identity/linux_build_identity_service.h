#pragma once

#include "core/identity/app_icon.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

namespace velmora {

// When the program runs from inside its source tree (a developer's build),
// writes the chosen icon, rounded as on the window, into the tree's hicolor
// theme folder, so a launcher pointed at the tree shows it. Elsewhere it
// finds no tree and does nothing. Failures raise BuildIdentityException.
class LinuxBuildIdentityService {
public:
    // Committed with the desktop file; its presence marks the tree as ours.
    static constexpr const char* packagingFolder = "packaging/linux";
    static constexpr const char* iconThemeFolder = "packaging/linux/icons/hicolor";
    static constexpr std::array<int, 7> iconSizes = {16, 32, 48, 64, 128, 256, 512};

    // Without candidates, the walk starts only from the running executable's folder.
    explicit LinuxBuildIdentityService(std::optional<QStringList> candidates = std::nullopt);

    std::optional<QString> findProjectRoot() const;
    bool canSyncBuildIcon() const { return findProjectRoot().has_value(); }
    // Writes <n>x<n>/apps/velmora.png for every size. Files written before a
    // failure stay.
    QCoro::Task<void> applyBuildIcon(AppIconSelection selection) const;

    // Where the icon of one size goes below a project root.
    static QString iconFilePath(const QString& root, int size);

private:
    QStringList candidates() const;
    std::optional<QStringList> m_candidates;
};

}  // namespace velmora
