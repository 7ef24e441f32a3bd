/*
 * Checks how the app picks its language at the start and passes later changes on to open screens.
 * Each test first prepares the stored language file, then builds the app, which reads it. Changes
 * go through the language provider and reach widgets as Qt language change events. The tests keep
 * the process-wide default locale and put it back at the end.
 */
#include "program/diary_app.h"
#include "ui/widgets/widget_strings.h"
#include "test_support.h"
#include "settings_folder_fixture.h"
#include "core/settings/settings_providers.h"

#include <QEvent>
#include <QMainWindow>
#include <QTest>

namespace velmora {
namespace {

using test::SettingsFolderTest;
using DiaryAppLocaleTest = SettingsFolderTest;

// Counts the language changes a screen is told about.
class LanguageWatcher : public QWidget {
public:
    int changes = 0;

protected:
    // Counts first, then passes the event on so that the normal handling of QWidget still takes
    // place.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) ++changes;
        QWidget::changeEvent(event);
    }
};

TEST_F(DiaryAppLocaleTest, TheStoredLanguageAppliesAndChangesReachOpenScreens) {
    // A default-built QLocale is a copy of the current default, which makes it the value to
    // restore.
    const QLocale saved;
    writeRaw(AppLanguageStorage::fileName, R"({"language": "chinese"})");
    QMainWindow window;
    auto* app = new DiaryApp(&window);
    EXPECT_EQ(app->effectiveLocale().language(), QLocale::Chinese);
    EXPECT_TRUE(AppStrings::current().isChinese());

    LanguageWatcher screen;
    screen.show();
    auto language = app->container().read(appLanguageProvider);
    test::await(language->setLanguage(AppLanguage::english));
    EXPECT_EQ(app->effectiveLocale().language(), QLocale::English);
    EXPECT_EQ(stringsOf(&screen).homeNav(), QStringLiteral("Home"));
    // The strings are already English here, but the event may reach the screen only through the
    // event loop.
    EXPECT_TRUE(test::waitUntil([&] { return screen.changes > 0; }));

    // One switch may send more than one event, so only growth beyond this count is taken as news
    // of the next switch.
    const int before = screen.changes;
    test::await(language->setLanguage(AppLanguage::chinese));
    EXPECT_EQ(stringsOf(&screen).homeNav(), QStringLiteral("首页"));
    EXPECT_TRUE(test::waitUntil([&] { return screen.changes > before; }));

    // Following the system again resolves the system's locale.
    test::await(language->setLanguage(AppLanguage::system));
    EXPECT_EQ(app->effectiveLocale(), AppStrings::resolveLocale(QLocale::system()));
    QLocale::setDefault(saved);
}

TEST_F(DiaryAppLocaleTest, StartingTellsTheScreensJustBuiltOfNoChangeOfLanguage) {
    const QLocale saved;
    // Both languages are tried, so that at least one differs from the system's whatever that is.
    for (const char* stored : {R"({"language": "english"})", R"({"language": "chinese"})"}) {
        writeRaw(AppLanguageStorage::fileName, stored);
        QMainWindow window;
        new DiaryApp(&window);
        // Stands for the pages, built with the window in the language of the start.
        auto* screen = new LanguageWatcher;
        screen->setParent(&window);
        window.show();
        // An event that must not come cannot be waited for, so the loop gets 50 ms to deliver a
        // stray one before the count is read.
        QTest::qWait(50);
        EXPECT_EQ(screen->changes, 0) << stored;
    }
    QLocale::setDefault(saved);
}

TEST_F(DiaryAppLocaleTest, AFailedLanguageLoadFollowsTheSystem) {
    const QLocale saved;
    // The file cannot be read, so the provider ends in an error state. The app must still start,
    // with the locale it would resolve from the system.
    makeUnreadable(AppLanguageStorage::fileName);
    QMainWindow window;
    auto* app = new DiaryApp(&window);
    EXPECT_TRUE(app->container().read(appLanguageProvider)->state().hasError());
    EXPECT_EQ(app->effectiveLocale(), AppStrings::resolveLocale(QLocale::system()));
    QLocale::setDefault(saved);
}

}  // namespace
}  // namespace velmora
