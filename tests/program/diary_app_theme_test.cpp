#include "program/diary_app.h"

#include "core/settings/settings_providers.h"
#include "kit/app_router.h"
#include "kit/theme_hub.h"
#include "program/app_shell_providers.h"

#include "settings_folder_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QMainWindow>

using namespace velmora;

TEST(DiaryAppTheme, FollowsTheThemeSettingWithACrossFadeAndStartsAtTheStartLocation) {
    qputenv("VELMORA_START_LOCATION", "/trash");
    QMainWindow window;
    window.resize(1000, 700);
    auto container = std::make_shared<AppContainer>();
    auto* app = new DiaryApp(&window, container);
    window.show();
    // Daylight while the setting loads.
    EXPECT_EQ(ThemeHub::current().preset, DiaryThemePreset::daylight);
    EXPECT_EQ(container->read(appRouterProvider)->currentLocation(), QStringLiteral("/trash"));
    {
        auto controller = container->read(appThemeControllerProvider);
        test::await(controller->future());
        test::await(controller->setTheme(DiaryThemePreset::night));
    }
    EXPECT_EQ(ThemeHub::current().preset, DiaryThemePreset::night);
    EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("theme-cross-fade")), nullptr);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !window.findChild<QWidget*>(QStringLiteral("theme-cross-fade")); }));
    delete app;
    qunsetenv("VELMORA_START_LOCATION");
}

namespace {
using DiaryAppThemeWrite = test::SettingsFolderTest;
}  // namespace

TEST_F(DiaryAppThemeWrite, AFailedWriteGoesBackToTheShownThemeWithoutDaylightBetween) {
    writeRaw(AppThemeStorage::fileName, R"({"theme": "night"})");
    QMainWindow window;
    window.resize(800, 600);
    auto container = std::make_shared<AppContainer>();
    auto* app = new DiaryApp(&window, container);
    window.show();
    auto controller = container->read(appThemeControllerProvider);
    test::await(controller->future());
    ASSERT_EQ(ThemeHub::current().preset, DiaryThemePreset::night);

    std::vector<DiaryThemePreset> published;
    QObject::connect(&ThemeHub::instance(), &ThemeHub::themeChanged, app,
                     [&] { published.push_back(ThemeHub::current().preset); });
    breakFolder();
    EXPECT_ANY_THROW(test::await(controller->setTheme(DiaryThemePreset::hacker)));
    EXPECT_EQ(published,
              (std::vector<DiaryThemePreset>{DiaryThemePreset::hacker, DiaryThemePreset::night}));
    EXPECT_EQ(ThemeHub::current().preset, DiaryThemePreset::night);
    delete app;
}
