/*
 * Tests how WindowIdentitySync passes the window's title, icon and frame to the host channel, and
 * how the build identity services write icon files into a project tree. The sync object starts on
 * its own when constructed and runs again when the theme or icon changes. It remembers what was
 * last delivered, and that memory decides whether a new call or a new set of files is needed. The
 * handler and any override are therefore in place before it is created, and handlers are removed
 * from the shared registry at the end.
 */
#include "program/window_identity_sync.h"

#include "core/container/app_container.h"
#include "core/identity/app_icon_controller.h"
#include "core/identity/app_icon_providers.h"
#include "core/identity/linux_build_identity_service.h"
#include "core/identity/macos_build_identity_service.h"
#include "core/platform/method_channel.h"
#include "kit/theme_hub.h"
#include "program/app_shell_providers.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QVariantMap>

using namespace velmora;

TEST(WindowIdentitySync, SendsOnlyWhatChangedAndRetriesAfterAFailure) {
    const QString channel = QStringLiteral("velmora/window_identity");
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::daylight));
    QList<QVariantMap> calls;
    bool failing = true;
    MethodChannelRegistry::setHandler(
        channel, [&](const MethodCall& call, const MethodResult& result) {
            // Recorded before the reply is chosen, so failed calls are counted too.
            calls << call.arguments.toMap();
            if (failing)
                result.error(QStringLiteral("busy"), QStringLiteral("not now"));
            else
                result.success();
        });
    AppContainer container;
    WindowIdentitySync sync(container, new QWidget);
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 1; }));
    EXPECT_TRUE(sync.lastSentTitle().isEmpty());  // a failed call is not remembered

    failing = false;
    // With the first call failed and nothing remembered, this change has to send the whole
    // identity again, including the title.
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::girlPink));
    // The icon loads on its own; once it has, its picture is sent too.
    ASSERT_TRUE(test::waitUntil([&] { return sync.lastSentIconKey().has_value(); }));
    const QVariantMap sent = calls.last();
    EXPECT_EQ(sent.value("title").toString(), QStringLiteral("日记"));
    EXPECT_TRUE(sent.value("iconPath").toString().endsWith(QStringLiteral("/app_icon_window.png")));
    EXPECT_FALSE(sent.value("preferDarkFrame").toBool());

    // Light to light sends nothing; light to dark sends again with a dark frame.
    const int before = int(calls.size());
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::kidPink));
    // Awaiting an explicit run proves the absence of a call. Without it, an unchanged count could
    // just mean that the work had not happened yet.
    test::await(sync.sync());
    EXPECT_EQ(calls.size(), before);
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::hacker));
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == before + 1; }));
    EXPECT_TRUE(calls.last().value("preferDarkFrame").toBool());
    MethodChannelRegistry::removeHandler(channel);
}

TEST(MacOSBuildIdentity, FindsTheProjectByWalkingUpAndWritesRoundedIconsOfEverySize) {
    const QString root = test::homePath() + QStringLiteral("/project");
    QDir().mkpath(root + QStringLiteral("/macos/Runner/Assets.xcassets/AppIcon.appiconset"));
    QDir().mkpath(root + QStringLiteral("/build/dev"));
    QFile manifest(root + QStringLiteral("/CMakeLists.txt"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write("project(velmora VERSION 0.1.0 LANGUAGES CXX)\n");
    manifest.close();
    // The home directory alone leads to no project, neither there nor further up, so there is
    // nowhere to write icons.
    EXPECT_FALSE(MacOSBuildIdentityService(QStringList{test::homePath()}).canSyncBuildIcon());
    // The first starting point finds nothing and the second lies two levels below the root, so the
    // search must try each one in turn and climb from build/dev to the project.
    MacOSBuildIdentityService service(
        QStringList{test::homePath(), root + QStringLiteral("/build/dev")});
    ASSERT_EQ(service.findProjectRoot(), root);

    QImage picture(256, 256, QImage::Format_RGBA8888);
    // The source is opaque right into its corners, so the transparent corner checked below comes
    // from the rounding done while writing.
    picture.fill(Qt::blue);
    const QString path = test::homePath() + QStringLiteral("/icon.png");
    picture.save(path);
    AppIconSelection selection;
    selection.iconFilePath = path;
    test::await(service.applyBuildIcon(selection));
    for (int size : MacOSBuildIdentityService::iconSizes) {
        const QImage written(
            root +
            QStringLiteral("/macos/Runner/Assets.xcassets/AppIcon.appiconset/app_icon_%1.png")
                .arg(size));
        ASSERT_EQ(written.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(written.pixel(size / 2, size / 2)), 255);
        // The corner must be cut in each size, down to the smallest, while the centre stays
        // opaque.
        EXPECT_EQ(qAlpha(written.pixel(0, 0)), 0);
    }
    // Along the rounded edge of the 16-pixel file, pixels are partly covered.
    const double edge = MacOSBuildIdentityService::roundedRectCoverage(0, 1, 16, 16);
    EXPECT_GT(edge, 0.0);
    EXPECT_LT(edge, 1.0);

    selection.iconFilePath = test::homePath() + QStringLiteral("/gone.png");
    // A try block is used instead of a throw check because the message matters as well. Reaching
    // the line after the await means nothing was thrown, and that is reported as a failure.
    try {
        test::await(service.applyBuildIcon(selection));
        ADD_FAILURE() << "a missing picture was accepted";
    } catch (const BuildIdentityException& e) {
        EXPECT_STREQ(e.what(), "The selected app icon image no longer exists.");
    }
}

TEST(WindowIdentitySync, WritesTheLinuxBuildIconOncePerStartAndAfterEachIconChange) {
    const QString root = test::homePath() + QStringLiteral("/linux-tree");
    QDir().mkpath(root + QStringLiteral("/packaging/linux"));
    QFile manifest(root + QStringLiteral("/CMakeLists.txt"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write("project(velmora)\n");
    manifest.close();
    const QString icon48 = LinuxBuildIdentityService::iconFilePath(root, 48);

    MethodChannelRegistry::setHandler(
        QStringLiteral("velmora/window_identity"),
        [](const MethodCall&, const MethodResult& result) { result.success(); });
    AppContainer container;
    // Points the service at the temporary tree. The override must come before the sync object,
    // which uses the service soon after it starts.
    container.overrideWith(linuxBuildIdentityServiceProvider,
                           std::make_shared<LinuxBuildIdentityService>(QStringList{root}));
    WindowIdentitySync sync(container, new QWidget);
    // The key is set once the icons have been written, so the file can be expected right after the
    // wait.
    ASSERT_TRUE(test::waitUntil([&] { return sync.lastLinuxBuildIconKey().has_value(); }));
    ASSERT_TRUE(QFile::exists(icon48));

    // The same icon again writes nothing.
    ASSERT_TRUE(QFile::remove(icon48));
    test::await(sync.sync());
    EXPECT_FALSE(QFile::exists(icon48));

    // A new choice, even of the same preset, rewrites the files.
    const QString before = *sync.lastLinuxBuildIconKey();
    test::await(container.read(appIconControllerProvider)->setPreset(AppIconPreset::sunrise));
    // The key must differ from the remembered one after setPreset, and that difference is what
    // brings the deleted file back.
    ASSERT_TRUE(test::waitUntil([&] { return sync.lastLinuxBuildIconKey() != before; }));
    EXPECT_TRUE(QFile::exists(icon48));
    MethodChannelRegistry::removeHandler(QStringLiteral("velmora/window_identity"));
}
