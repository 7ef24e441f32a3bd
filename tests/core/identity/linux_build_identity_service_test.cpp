/*
 * Runs the Linux icon sync against small project trees built under the test home folder, each with
 * a build folder and a manifest that names the project. The service is handed a start path, has to
 * find the project root from it, and then writes a picture into the tree's icon theme. The checks
 * read the PNG files back from disk, so they hold for what was really written.
 */
#include "core/identity/linux_build_identity_service.h"
#include "core/identity/macos_build_identity_service.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

using namespace velmora;

namespace {

// The packaging folder is the one difference between a tree that the service accepts and one that
// it refuses. Callers pass different names, so no tree picks up folders left by another.
QString makeTree(const QString& name, bool withPackaging) {
    const QString root = test::homePath() + QStringLiteral("/") + name;
    QDir().mkpath(root + QStringLiteral("/build/dev"));
    if (withPackaging) QDir().mkpath(root + QStringLiteral("/packaging/linux"));
    QFile manifest(root + QStringLiteral("/CMakeLists.txt"));
    if (manifest.open(QIODevice::WriteOnly)) manifest.write("project(velmora VERSION 0.1.0)\n");
    return root;
}

QString bluePicture() {
    QImage picture(256, 256, QImage::Format_RGBA8888);
    picture.fill(Qt::blue);
    const QString path = test::homePath() + QStringLiteral("/blue.png");
    picture.save(path);
    return path;
}

}  // namespace

TEST(LinuxBuildIdentity, WritesTheRoundedIconIntoTheTreesIconThemeForEverySize) {
    const QString root = makeTree(QStringLiteral("tree"), true);
    const LinuxBuildIdentityService service(QStringList{root + QStringLiteral("/build/dev")});
    // The start path lies two levels below the root, so the service has to climb from it.
    ASSERT_EQ(service.findProjectRoot(), root);
    AppIconSelection selection;
    selection.iconFilePath = bluePicture();
    test::await(service.applyBuildIcon(selection));
    for (int size : LinuxBuildIdentityService::iconSizes) {
        const QString path =
            root +
            QStringLiteral("/packaging/linux/icons/hicolor/%1x%1/apps/velmora.png").arg(size);
        const QImage written(path);
        ASSERT_EQ(written.size(), QSize(size, size)) << path.toStdString();
        // The centre lies inside the rounded square and keeps the full blue, while the corner lies
        // outside it and must be fully transparent.
        EXPECT_EQ(qAlpha(written.pixel(size / 2, size / 2)), 255);
        EXPECT_EQ(qBlue(written.pixel(size / 2, size / 2)), 255);
        EXPECT_EQ(qAlpha(written.pixel(0, 0)), 0);
        // The same mask as the macOS files: an edge pixel keeps its share.
        const int expected =
            qRound(255 * MacOSBuildIdentityService::roundedRectCoverage(0, size / 4, size, size));
        EXPECT_NEAR(qAlpha(written.pixel(0, size / 4)), expected, 1) << size;
    }
}

TEST(LinuxBuildIdentity, FindsNothingWithoutThePackagingFolderAndFailsForAMissingPicture) {
    const QString bare = makeTree(QStringLiteral("bare"), false);
    EXPECT_FALSE(LinuxBuildIdentityService(QStringList{bare + QStringLiteral("/build/dev")})
                     .canSyncBuildIcon());

    const QString root = makeTree(QStringLiteral("tree2"), true);
    const LinuxBuildIdentityService service(QStringList{root});
    AppIconSelection selection;
    selection.iconFilePath = test::homePath() + QStringLiteral("/gone.png");
    try {
        test::await(service.applyBuildIcon(selection));
        ADD_FAILURE() << "a missing picture was accepted";
    } catch (const BuildIdentityException& e) {
        EXPECT_STREQ(e.what(), "The selected app icon image no longer exists.");
    }
    // The call has to fail before it creates a folder, so that a failed sync leaves the tree
    // unchanged.
    EXPECT_FALSE(QDir(root + QStringLiteral("/packaging/linux/icons")).exists());
}
