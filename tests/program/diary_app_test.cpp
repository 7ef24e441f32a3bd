/*
 * Checks the root of the program: which of two languages a locale resolves to, what constructing
 * DiaryApp does to a window, when the entries are first read, and which location opens first. The
 * tests that construct DiaryApp use a real window and container, and anything overridden in the
 * container has to be in place before the app is made. The start location travels through an
 * environment variable shared by the whole process, so the tests that set it unset it again.
 */
#include "program/diary_app.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/data/sqlite_diary_repository.h"
#include "core/localization/app_strings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include "test_support.h"

using namespace velmora;

TEST(LocaleResolution, ChineseForAnyZhLocaleEnglishOtherwise) {
    struct Case {
        std::optional<QLocale> locale;
        QLocale::Language expected;
    };
    // Script, region and separator may differ without changing the result: zh-Hant-TW, zh_CN and
    // plain zh all give Chinese. An absent locale is treated like an unsupported one such as ja_JP
    // and gives English.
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

namespace {

class CountingRepository : public SqliteDiaryRepository {
public:
    using SqliteDiaryRepository::SqliteDiaryRepository;
    int lists = 0;
    // Not a coroutine itself, so the count rises at the moment of the call, before the returned
    // task is awaited.
    QCoro::Task<QList<DiaryEntry>> listEntries() override {
        ++lists;
        return SqliteDiaryRepository::listEntries();
    }
};

}  // namespace

// The rows are read on the database's thread while the window is built, on
// whatever page it opens; a window closed at once leaves the read behind safely.
TEST(DiaryAppRoot, StartsReadingTheDiaryWhileTheWindowIsBuilt) {
    qputenv("VELMORA_START_LOCATION", "/settings");
    for (const bool closeAtOnce : {false, true}) {
        SCOPED_TRACE(closeAtOnce ? "closed at once" : "left open");
        auto container = std::make_shared<AppContainer>();
        auto repository =
            std::make_shared<CountingRepository>(container->read(diaryDatabaseProvider));
        // DiaryApp starts the read in its constructor, so an override made after line of
        // construction would miss the call being counted.
        container->overrideWith(diaryRepositoryProvider,
                                std::static_pointer_cast<DiaryRepository>(repository));
        auto window = std::make_unique<QMainWindow>();
        auto* app = new DiaryApp(window.get(), container);
        // No event has been processed yet, so a count of 1 shows that the constructor itself began
        // the read.
        EXPECT_EQ(repository->lists, 1);
        if (closeAtOnce) {
            delete app;
            window.reset();
            // Gives anything queued for this thread a chance to run after the app and window are
            // gone.
            QCoreApplication::processEvents();
            continue;
        }
        const auto controller = container->read(diaryControllerProvider);
        const QList<DiaryEntry> entries = test::await(controller->future());
        EXPECT_TRUE(entries.isEmpty());
        // Still 1 after the controller has its entries: it used the read already under way and did
        // not start a second.
        EXPECT_EQ(repository->lists, 1);
        delete app;
    }
    qunsetenv("VELMORA_START_LOCATION");
}

TEST(DiaryAppRoot, StartLocationComesFromTheDevelopmentVariable) {
    qputenv("VELMORA_START_LOCATION", "/settings");
    EXPECT_EQ(DiaryApp::initialLocation(), QStringLiteral("/settings"));
    // A value without a leading slash is refused and falls back to "/", the same result as an
    // unset variable.
    qputenv("VELMORA_START_LOCATION", "settings");
    EXPECT_EQ(DiaryApp::initialLocation(), QStringLiteral("/"));
    qunsetenv("VELMORA_START_LOCATION");
    EXPECT_EQ(DiaryApp::initialLocation(), QStringLiteral("/"));
}
