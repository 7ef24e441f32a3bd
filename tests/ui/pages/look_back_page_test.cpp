/*
 * Checks the look-back page, its calendar arithmetic, and the "on this day" part of the home page
 * that grew out of the same diary data. The fixture gives each test an empty database, and seed()
 * writes entries straight into it, past the diary controller. A page created afterwards reads them
 * through the container; once the controller has loaded, a test has to invalidate it before new
 * rows are seen. Tests about navigation put the pages behind a router, while the others build them
 * on the stack with a PageContext. Today is set by hand, so the results do not change with the
 * real date.
 */
#include "ui/pages/look_back_page.h"

#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/mood_library_controller.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/data/diary_repository.h"
#include "kit/theme_hub.h"
#include "ui/pages/home_page.h"
#include "ui/pages/look_back_calendar.h"
#include "ui/pages/look_back_charts.h"
#include "ui/widgets/virtual_entry_list.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "test_support.h"

using namespace velmora;

namespace {

DiaryEntry entry(const QString& id, QDate day, QTime time, const QString& mood,
                 QStringList tags = {}) {
    DiaryEntry e;
    e.id = id;
    e.title = QStringLiteral("Title ") + id;
    e.content = QStringLiteral("text");
    // The id must name a known mood, because the result is dereferenced without a check.
    e.mood = *DiaryMood::byId(mood);
    // Local time matters here: entries at 00:00 and 23:59 must fall on the intended calendar day.
    e.createdAt = QDateTime(day, time, Qt::LocalTime);
    e.tags = std::move(tags);
    return e;
}

class LookBackPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English));
        // Removes the whole folder of the default database, so rows from an earlier test cannot
        // leak in. This has to come before the first read from the container.
        QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
    }
    void TearDown() override {
        // The router does not own its view; left alive, its pages would outlive the container.
        if (router) delete router->view();
        router.reset();
        container.dispose();
    }

    void seed(const QList<DiaryEntry>& entries) {
        // Blocks until the rows are stored, so a page opened right after seeding finds all of
        // them.
        container.read(diaryDatabaseProvider)->insertEntries(entries).waitForFinished();
    }

    // The pages behind a router, so the shell's navigation really happens.
    void openRouter(QSize size) {
        router = std::make_unique<AppRouter>(
            &container,
            std::vector<RouteDefinition>{
                {QStringLiteral("/"), {}, RouteTransition::section, createHomePage},
                {QStringLiteral("/look-back"), {}, RouteTransition::section, createLookBackPage},
            });
        // The size is set before showing, because the pages choose their layout by width.
        router->view()->resize(size);
        router->view()->show();
    }

    // Gives null when the current page is of another type, for example after navigation to home.
    LookBackPage* lookBack() { return qobject_cast<LookBackPage*>(router->currentPage()); }

    // Declared before the router that points to it, so it is also destroyed after the router.
    AppContainer container;
    std::unique_ptr<AppRouter> router;
};

}  // namespace

TEST(LookBackCalendarLayout, WeeksStartOnMondayInChineseAndOnTheLocalesDayInEnglish) {
    // The first argument stands for Chinese and wins over the locale: a United States locale still
    // gives Monday. Without it the locale's own day counts for the two English locales, while
    // German gives Sunday although German weeks start on Monday.
    EXPECT_EQ(lookBackWeekStart(true, QLocale(QLocale::English, QLocale::UnitedStates)),
              Qt::Monday);
    EXPECT_EQ(lookBackWeekStart(false, QLocale(QLocale::English, QLocale::UnitedStates)),
              Qt::Sunday);
    EXPECT_EQ(lookBackWeekStart(false, QLocale(QLocale::English, QLocale::UnitedKingdom)),
              Qt::Monday);
    EXPECT_EQ(lookBackWeekStart(false, QLocale(QLocale::German, QLocale::Germany)), Qt::Sunday);

    // 2025 begins on a Wednesday.
    EXPECT_EQ(calendarSlot(QDate(2025, 1, 1), Qt::Monday).row, 2);
    // Rows count days from the week's start, beginning at 0. Wednesday is two days after Monday
    // and three after Sunday, hence row 2 above and row 3 here.
    EXPECT_EQ(calendarSlot(QDate(2025, 1, 1), Qt::Sunday).row, 3);
    // Column 0 holds the partial week around New Year. January 6 is the first Monday and January 5
    // the first Sunday, so each opens column 1 under its own week start.
    EXPECT_EQ(calendarSlot(QDate(2025, 1, 6), Qt::Monday).column, 1);
    EXPECT_EQ(calendarSlot(QDate(2025, 1, 6), Qt::Monday).row, 0);
    EXPECT_EQ(calendarSlot(QDate(2025, 1, 5), Qt::Sunday).column, 1);
    // 365 days plus 2 blank cells before January 1 make 367, which is 52 full weeks and a rest, so
    // 53 columns. With Sunday first there are 3 blank cells and 368, again 53.
    EXPECT_EQ(calendarColumns(2025, Qt::Monday), 53);
    EXPECT_EQ(calendarColumns(2025, Qt::Sunday), 53);
}

TEST_F(LookBackPageTest, DaysTakeTheirMoodsColourAndClickingOneShowsItOnHome) {
    const QDate tie(2025, 3, 14);
    // Two entries share March 14, one sits on the first minute of March 15, and one on the last
    // minute of 2024. The last must stay out of the 2025 figures.
    seed({entry("a", tie, {9, 0}, "sad", {"#work"}), entry("b", tie, {21, 0}, "calm", {"#work"}),
          entry("c", {2025, 3, 15}, {0, 0}, "sad"), entry("d", {2024, 12, 31}, {23, 59}, "happy")});
    openRouter({1400, 900});
    router->go(QStringLiteral("/look-back"));
    LookBackPage* page = lookBack();
    ASSERT_NE(page, nullptr);
    // Fixes both the year shown and the day from which the current streak is counted back.
    page->setTodayForTesting(QDate(2025, 3, 16));
    // Waits for both conditions, so the figures read below belong to the day just set and not to a
    // computation still under way.
    ASSERT_TRUE(test::waitUntil([&] { return page->data() && !page->isComputing(); }));

    const LookBackYear& data = *page->data();
    EXPECT_EQ(data.year, 2025);
    EXPECT_EQ(data.streaks.current, 2);  // today is not over yet
    EXPECT_EQ(data.streaks.longest, 2);
    // Counts days, not entries: three entries in 2025 fall on two days.
    EXPECT_EQ(data.daysWritten, 2);

    LookBackCalendar* calendar = page->calendar();
    const DiaryTheme& theme = ThemeHub::current();
    // A tie between sad and calm: the later entry's calm, the library's second colour.
    const QColor fill = calendar->fillOf(tie);
    ASSERT_TRUE(fill.isValid());
    EXPECT_EQ(fill.rgb(), lookBackMoodColor(theme, 1).rgb());
    // Opacity grows with the number of entries: one on March 15 is fainter than two on March 14. A
    // day without entries has no fill at all, which the invalid colour on the next line shows.
    EXPECT_LT(calendar->fillOf(QDate(2025, 3, 15)).alphaF(), fill.alphaF());
    EXPECT_FALSE(calendar->fillOf(QDate(2025, 3, 16)).isValid());
    EXPECT_EQ(calendar->toolTipFor(tie), QStringLiteral("2025-03-14 · 2 entries\n😌 1  😔 1"));
    // Calm with 1 comes before sad with 2, so the moods are not sorted by their count.
    EXPECT_EQ(page->monthBars()->toolTipFor(3), QStringLiteral("2025-03 · 3 entries\n😌 1  😔 2"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("look-back-days-written"))->text(),
              QStringLiteral("2 days"));

    // The day under the pointer is the day painted there.
    ASSERT_TRUE(test::waitUntil([&] { return calendar->isVisible() && calendar->width() > 300; }));
    EXPECT_EQ(calendar->dayAt(calendar->centreOf(tie)), tie);
    // The position comes from centreOf, which needs the calendar's final width; that is why the
    // layout was waited for first.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->centreOf(tie));
    ASSERT_TRUE(test::waitUntil(
        [&] { return router->currentLocation() == QStringLiteral("/?day=2025-03-14"); }));
    auto* home = qobject_cast<HomePage*>(router->currentPage());
    ASSERT_NE(home, nullptr);
    // The day in the query string has become the list's filter, so the list shrinks to the two
    // entries of March 14.
    EXPECT_EQ(home->homeList()->filter().singleDay(), tie);
    ASSERT_TRUE(test::waitUntil([&] { return home->homeList()->filteredEntries().size() == 2; }));
}

TEST_F(LookBackPageTest, TheYearSwitcherShowsEarlierYearsAndAnEmptyDiaryShowsZeros) {
    openRouter({700, 900});
    router->go(QStringLiteral("/look-back"));
    LookBackPage* page = lookBack();
    page->setTodayForTesting(QDate(2025, 6, 1));
    // An empty diary still yields a result, one with zeros; a missing value means that nothing has
    // been computed yet.
    ASSERT_TRUE(test::waitUntil([&] { return page->data().has_value(); }));
    EXPECT_EQ(page->data()->entries, 0);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("look-back-longest-streak"))->text(),
              QStringLiteral("0 days"));
    auto* previous = page->findChild<QAbstractButton*>(QStringLiteral("look-back-previous-year"));
    // There is no year with entries before 2025, so there is nothing to go back to.
    EXPECT_FALSE(previous->isVisible());
    EXPECT_TRUE(
        page->calendar()->toolTipFor(QDate(2025, 2, 2)).startsWith("2025-02-02 · 0 entries"));

    container.read(diaryDatabaseProvider)
        ->insertEntry(entry("old", {2023, 5, 5}, {12, 0}, "happy"))
        .waitForFinished();
    // The row was inserted behind the controller's back. Without this call the page would keep the
    // empty diary it has already loaded.
    container.invalidate(diaryControllerProvider);
    // The page stays on 2025, so its entry count remains 0 while the list of years with entries
    // now has 2023 in it.
    ASSERT_TRUE(test::waitUntil([&] {
        return page->data() && page->data()->entries == 0 &&
               page->data()->yearsWithEntries.size() == 1;
    }));
    ASSERT_TRUE(test::waitUntil([&] { return previous->isVisible(); }));
    QTest::mouseClick(previous, Qt::LeftButton);
    // Two clicks lead from 2025 past 2024, which has no entries, to 2023. The second does not wait
    // for the figures of the first.
    QTest::mouseClick(previous, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return page->data()->year == 2023; }));
    EXPECT_EQ(page->data()->entries, 1);
    // 2023 is the earliest year with entries, so the button hides again.
    EXPECT_FALSE(previous->isVisible());
}

TEST_F(LookBackPageTest, ALargeDiaryIsComputedOffTheUiThreadAndOnlyTheNewestAnswerCounts) {
    QList<DiaryEntry> entries;
    // Ten more than the threshold puts the computation on the thread pool. The days repeat after
    // 700, running from 2024-01-01 to 2025-11-30, so they can cover all of 2024.
    for (int i = 0; i < kLookBackPoolThreshold + 10; ++i)
        entries << entry(QStringLiteral("e%1").arg(i), QDate(2024, 1, 1).addDays(i % 700),
                         QTime(10, 0), i % 3 ? "happy" : "sad");
    seed(entries);
    auto controller = container.read(diaryControllerProvider);
    // With the entries already loaded, a new page can start computing in its constructor, which
    // the check inside the block relies on.
    test::await(controller->future());

    {
        // Gone while its computation runs: the late answer is dropped.
        LookBackPage page(PageContext{&container, nullptr, {}});
        EXPECT_TRUE(page.isComputing());
    }
    // Lets the pool finish and then delivers its queued results, at a time when the page that
    // asked for them is already destroyed.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    LookBackPage page(PageContext{&container, nullptr, {}});
    page.setTodayForTesting(QDate(2025, 12, 31));
    // Asks for another year while earlier work may still be running; the answer for 2024 has to
    // win.
    page.showYear(2024);
    EXPECT_TRUE(page.isComputing());
    // Attached before waitUntil runs the event loop. A count of one then shows that no outdated
    // answer was displayed on the way.
    QSignalSpy shown(&page, &LookBackPage::dataShown);
    ASSERT_TRUE(test::waitUntil([&] { return !page.isComputing(); }));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(page.data()->year, 2024);
    // 2024 is a leap year and has an entry on every day.
    EXPECT_EQ(page.data()->daysWritten, 366);
}

TEST_F(LookBackPageTest, TheMoodLibraryArrivingRedrawsTheFiguresWithoutComputingThemAgain) {
    const QDate day(2025, 3, 14);
    seed({entry("a", day, {9, 0}, "sad"), entry("b", {2025, 3, 15}, {9, 0}, "happy")});
    DiaryMood sad = *DiaryMood::byId("sad");
    // A changed emoji makes the stored mood distinguishable from the built-in one in the tooltip.
    sad.emoji = QStringLiteral("🌧");
    test::await(container.read(diaryRepositoryProvider)->saveMood(sad));
    test::await(container.read(diaryControllerProvider)->future());
    // Guards the premise of the test: if the library were already loaded, the page would have it
    // from the start and nothing would arrive later.
    ASSERT_FALSE(container.exists(moodLibraryControllerProvider));

    // The page is the first to ask for the library: its figures come before the library does.
    LookBackPage page(PageContext{&container, nullptr, {}});
    page.setTodayForTesting(QDate(2025, 3, 16));
    ASSERT_TRUE(test::waitUntil([&] { return page.data() && !page.isComputing(); }));
    // Created after the first figures are on screen, so it records just what the library's arrival
    // sets off.
    QSignalSpy shown(&page, &LookBackPage::dataShown);
    // Reading the provider here starts or joins its loading, and the events processed next let the
    // page react.
    test::await(container.read(moodLibraryControllerProvider)->future());
    QCoreApplication::processEvents();

    // The library names the moods and orders the colours; the figures do not depend on it.
    EXPECT_EQ(page.calendar()->toolTipFor(day), QStringLiteral("2025-03-14 · 1 entry\n🌧 1"));
    EXPECT_FALSE(page.isComputing());
    // The tooltip has changed, yet no new figures were announced: redrawing and computing are
    // separate steps.
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(LookBackPageTest, HomeShowsOnThisDayOnlyWhenThereIsSomethingAndAYearFiltersTheList) {
    const QDate today(2025, 3, 14);
    // One size for the wide layout with the card and one for the narrow layout with the pills; an
    // empty diary must show neither.
    for (const QSize size : {QSize(1400, 900), QSize(700, 900)}) {
        SCOPED_TRACE(size.width());
        {
            HomePage empty(PageContext{&container, nullptr, {}});
            empty.homeList()->setTodayForTesting(today);
            empty.resize(size);
            empty.show();
            ASSERT_TRUE(test::waitUntil([&] { return empty.homeList()->isVisible(); }));
            EXPECT_EQ(empty.findChild<QWidget*>(QStringLiteral("home-on-this-day-card")), nullptr);
            EXPECT_EQ(empty.findChild<QWidget*>(QStringLiteral("home-on-this-day-pills")), nullptr);
        }
    }
    // Entries at 23:59 and 00:00 test both ends of the day in earlier years. One lies a day off,
    // and one is from today itself, which is no memory of an earlier year.
    seed({entry("y1", {2024, 3, 14}, {23, 59}, "happy"), entry("y2", {2023, 3, 14}, {0, 0}, "sad"),
          entry("other", {2024, 3, 15}, {0, 0}, "sad"), entry("now", today, {8, 0}, "sad")});
    // The empty pages above have already loaded the diary through this container, so the new rows
    // need a reload.
    container.invalidate(diaryControllerProvider);
    for (const QSize size : {QSize(1400, 900), QSize(700, 900)}) {
        SCOPED_TRACE(size.width());
        HomePage home(PageContext{&container, nullptr, {}});
        home.homeList()->setTodayForTesting(today);
        home.resize(size);
        home.show();
        ASSERT_TRUE(
            test::waitUntil([&] { return home.homeList()->filteredEntries().size() == 4; }));
        // The limit of 1000 merely tells the two test sizes apart; it is not the page's own
        // breakpoint.
        const bool wide = size.width() > 1000;
        // The list is first laid out narrow before it gets its width; that header goes with
        // the next turn of the event loop.
        const auto has = [&](const char* name) {
            return home.findChild<QWidget*>(QString::fromLatin1(name)) != nullptr;
        };
        EXPECT_TRUE(test::waitUntil([&] {
            return has("home-on-this-day-card") == wide && has("home-on-this-day-pills") == !wide;
        }));
        // Repeats the awaited condition in two parts, so a failure tells whether the card or the
        // pills are wrong.
        EXPECT_EQ(has("home-on-this-day-card"), wide);
        EXPECT_EQ(has("home-on-this-day-pills"), !wide);
        auto* year = home.findChild<QAbstractButton*>(QStringLiteral("home-on-this-day-2024"));
        ASSERT_NE(year, nullptr);
        EXPECT_NE(home.findChild<QAbstractButton*>(QStringLiteral("home-on-this-day-2023")),
                  nullptr);
        year->click();
        ASSERT_TRUE(
            test::waitUntil([&] { return home.homeList()->filteredEntries().size() == 1; }));
        // Of the two 2024 entries the one from March 15 is left out: the button filters by the
        // single day, not by the year.
        EXPECT_EQ(home.homeList()->filteredEntries().first().id, QStringLiteral("y1"));
        EXPECT_EQ(home.homeList()->filter().singleDay(), QDate(2024, 3, 14));
        // The next size runs on the same container and first waits for all four entries, so the
        // filter must not carry over.
        home.homeList()->clearFilter();
    }
}

TEST_F(LookBackPageTest, TheOnThisDayCardKeepsToTheWidthOfTheWideSidebar) {
    const QDate today(2025, 3, 14);
    DiaryEntry longTitle = entry("y1", {2024, 3, 14}, {9, 0}, "happy");
    // 120 letters without a space offer no place between words to break the line, so the title
    // would push the card wider if its width were not limited.
    longTitle.title = QString(120, QLatin1Char('w'));
    seed({longTitle, entry("y2", {2022, 3, 14}, {9, 0}, "sad")});
    HomePage home(PageContext{&container, nullptr, {}});
    home.homeList()->setTodayForTesting(today);
    home.resize(1400, 900);
    home.show();
    QWidget* card = nullptr;
    // Looks the card up anew on each poll, since the header may be replaced while the layout
    // settles and an old pointer would then dangle.
    ASSERT_TRUE(test::waitUntil([&] {
        card = home.findChild<QWidget*>(QStringLiteral("home-on-this-day-card"));
        return card && card->isVisible();
    }));
    auto* sidebar = home.findChild<QScrollArea*>(QStringLiteral("home-right-sidebar"));
    ASSERT_NE(sidebar, nullptr);
    // Wider content would be cut off on the right: the sidebar never scrolls sideways.
    EXPECT_LE(sidebar->widget()->width(), sidebar->viewport()->width());
    // Translates the card's right edge into viewport coordinates, so margins and nesting between
    // card and sidebar are counted as well.
    EXPECT_LE(card->mapTo(sidebar->viewport(), QPoint(card->width(), 0)).x(),
              sidebar->viewport()->width());
}
