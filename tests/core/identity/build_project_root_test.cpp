#include "core/identity/macos_build_identity_service.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace velmora;

namespace {

// A folder laid out like a source tree with the macOS icon set, whose top
// CMakeLists.txt holds the given text.
QString makeProjectTree(const QString& name, const QByteArray& manifest) {
    const QString root = test::homePath() + QStringLiteral("/") + name;
    QDir().mkpath(root + QStringLiteral("/") +
                  QLatin1String(MacOSBuildIdentityService::assetFolder));
    QDir().mkpath(root + QStringLiteral("/build/dev"));
    QFile file(root + QStringLiteral("/CMakeLists.txt"));
    if (file.open(QIODevice::WriteOnly)) file.write(manifest);
    return root;
}

// Puts the working directory back however the test ends.
struct WorkingDirectory {
    explicit WorkingDirectory(const QString& path) : previous(QDir::currentPath()) {
        QDir::setCurrent(path);
    }
    ~WorkingDirectory() { QDir::setCurrent(previous); }
    QString previous;
};

}  // namespace

TEST(BuildProjectRoot, IsNeverSoughtFromTheWorkingDirectory) {
    // Started from inside a tree that looks right in every way, but the program
    // itself lives elsewhere (the test program's folder has no icon set above it).
    const QString root = makeProjectTree(QStringLiteral("cwd-project"),
                                         "project(velmora VERSION 0.1.0 LANGUAGES CXX)\n");
    WorkingDirectory inside(root + QStringLiteral("/build/dev"));
    EXPECT_EQ(MacOSBuildIdentityService().findProjectRoot(), std::nullopt);
    EXPECT_FALSE(MacOSBuildIdentityService().canSyncBuildIcon());
}

TEST(BuildProjectRoot, IsAcceptedOnlyWhenItsManifestDeclaresThisProject) {
    struct Case {
        const char* name;
        QByteArray manifest;
        bool accepted;
    };
    const Case cases[] = {
        {"ours", "cmake_minimum_required(VERSION 3.25)\nproject(velmora VERSION 0.1.0)\n", true},
        {"ours-spaced", "PROJECT ( velmora )\n", true},
        {"other", "cmake_minimum_required(VERSION 3.25)\nproject(photoframe CXX)\n", false},
        {"prefix", "project(velmora_tools)\n", false},
        {"commented", "# project(velmora)\nproject(other)\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        const QString root = makeProjectTree(QLatin1String(c.name), c.manifest);
        const MacOSBuildIdentityService service(QStringList{root + QStringLiteral("/build/dev")});
        EXPECT_EQ(service.findProjectRoot().has_value(), c.accepted) << c.name;
        if (c.accepted) EXPECT_EQ(service.findProjectRoot(), root) << c.name;
    }
}
