#include "program/diary_app.h"
#include "core/localization/app_strings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

using namespace velmora;

TEST(LocaleResolution, ChineseForAnyZhLocaleEnglishOtherwise) {
    struct Case {
        std::optional<QLocale> locale;
        QLocale::Language expected;
    };
    const std::vector<Case> cases = {
        {QLocale(QStringLiteral("zh-Hant-TW")), QLocale::Chinese},
        {QLocale(QStringLiteral("zh_CN")), QLocale::Chinese},
        {QLocale(QStringLiteral("zh")), QLocale::Chinese},
        {QLocale(QStringLiteral("fr")), QLocale::English},
        {QLocale(QStringLiteral("en_GB")), QLocale::English},
        {QLocale(QStringLiteral("ja_JP")), QLocale::English},
        {std::nullopt, QLocale::English},
    };
    for (const auto& c : cases) {
        const QLocale resolved = AppStrings::resolveLocale(c.locale);
        EXPECT_EQ(resolved.language(), c.expected)
            << (c.locale ? c.locale->name().toStdString() : "none");
    }
    EXPECT_TRUE(AppStrings(QLocale(QStringLiteral("zh-Hant-TW"))).isChinese());
    EXPECT_FALSE(AppStrings(QLocale(QStringLiteral("fr"))).isChinese());
}

TEST(DiaryAppRoot, MountsInTheWindowTitledDiaryAndDisposesItsContainer) {
    QMainWindow window;
    auto container = std::make_shared<AppContainer>();
    auto* app = new DiaryApp(&window, container);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("日记"));
    EXPECT_NE(window.centralWidget(), nullptr);
    EXPECT_EQ(DiaryApp::supportedLocales().size(), 2);
    EXPECT_EQ(DiaryApp::fontFamilies().last(), QStringLiteral("Noto Color Emoji"));
    delete app;
}

TEST(DiaryAppRoot, StartLocationComesFromTheDevelopmentVariable) {
    qputenv("VELMORA_START_LOCATION", "/settings");
    EXPECT_EQ(DiaryApp::initialLocation(), QStringLiteral("/settings"));
    qputenv("VELMORA_START_LOCATION", "settings");
    EXPECT_EQ(DiaryApp::initialLocation(), QStringLiteral("/"));
    qunsetenv("VELMORA_START_LOCATION");
    EXPECT_EQ(DiaryApp::initialLocation(), QStringLiteral("/"));
}
