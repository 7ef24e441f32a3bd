/*
 * Types queries into the home page's search field and checks the entries, counts, highlights,
 * empty state and focus that follow. Each test starts from three stored entries, and open() builds
 * the page and waits until the diary has loaded them. Results arrive some time after the text
 * changes, so search() waits until the list reports the terms of the new query before it reads the
 * ids. Other tests hold back the thread pool, flush deferred deletions or rebuild the page to
 * check what happens between two results.
 */
#include "ui/pages/home_page.h"

#include "../../core/search/search_fixture.h"
#include "await_support.h"
#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/localization/app_strings.h"
#include "core/search/search_query.h"
#include "test_support.h"
#include "ui/pages/home_search_field.h"
#include "ui/widgets/entry_list_preview.h"
#include "ui/widgets/virtual_entry_list.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;
using velmora::test::await;

namespace {

class HomeSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
        database = container.read(diaryDatabaseProvider);
        // The first entry's text becomes 60 copies of a six-character sentence followed by the one
        // with the match, so 360 characters precede that sentence and 白鹭 starts at index 370.
        QList<DiaryEntry> entries = test::mixedSearchEntries();
        // A long text whose match lies far beyond the first lines.
        entries[0].content = QString(QStringLiteral("平常的一天。")).repeated(60) +
                             QStringLiteral("最后在湖边遇见了一只白鹭。");
        // Moving the second entry three days back lets a filter on the first entry's day leave it
        // out.
        entries[1].createdAt = entries[1].createdAt.addDays(-3);
        for (const DiaryEntry& e : entries) await(database->insertEntry(e));
    }
    // The page holds a pointer to the container, so it has to go before the container is disposed.
    void TearDown() override {
        page.reset();
        container.dispose();
    }

    // The returned list belongs to the page and is gone after page.reset(). The window is made
    // active so that focus checks work, and events are processed once the diary has a value so
    // that the list can take it up.
    HomeList* open(QSize size) {
        page = std::make_unique<HomePage>(PageContext{&container, nullptr, {}});
        page->resize(size);
        page->show();
        QApplication::setActiveWindow(page.get());
        HomeList* list = page->homeList();
        auto diary = container.read(diaryControllerProvider);
        EXPECT_TRUE(test::waitUntil([&] { return diary->state().hasValue(); }));
        QCoreApplication::processEvents();
        return list;
    }

    // Types the text as a user would and waits for its results on screen.
    static QStringList search(HomeList* list, const QString& text) {
        // Typed text arrives as one change per keystroke; setText gives the last one
        // (QTest types ASCII only).
        list->searchField()->setText(text);
        // The text is parsed with the same parser as a yardstick for the wait: the results are in
        // once the list highlights these terms and isSearching() agrees with whether there are
        // any. An empty text has no terms, so it waits for the search to end.
        const QStringList terms = SearchQuery::parse(text).terms;
        EXPECT_TRUE(test::waitUntil([&] {
            return list->highlightTerms() == terms && list->isSearching() == !terms.isEmpty();
        })) << text.toStdString();
        return shownIds(list);
    }

    // Reads the list's entries rather than its cards, so rows outside the viewport count too.
    static QStringList shownIds(HomeList* list) {
        QStringList ids;
        for (const DiaryEntry& e : list->list()->entries()) ids << e.id;
        return ids;
    }

    AppContainer container;
    std::shared_ptr<DiaryDatabase> database;
    std::unique_ptr<HomePage> page;
};

TEST_F(HomeSearchTest, WordsNarrowTheListAndTheOverviewCountsTheMatches) {
    HomeList* list = open({1400, 900});
    struct Case {
        QString text;
        QStringList ids;
    };
    // All queries run on one page, so each also has to replace the result before it. The set
    // covers Chinese text, mixed case with a quoted word, a tag, a word beginning shared by all
    // entries, and NEAR( as plain input; the empty text at the end must bring all three back.
    for (const Case& c : std::vector<Case>{{"白鹭", {"rain"}},
                                           {"kyoto", {"trip"}},
                                           {"TRIP \"best\"", {"trip"}},
                                           {"#work-log", {"work"}},
                                           {"a", {"rain", "work", "trip"}},
                                           {"NEAR(", {}},
                                           {"", {"rain", "work", "trip"}}}) {
        EXPECT_EQ(search(list, c.text), c.ids) << c.text.toStdString();
        auto* matched = list->findChild<QWidget*>("home-match-count-pill");
        ASSERT_NE(matched, nullptr);
        // The match count follows the query while the total stays at 3, even when nothing matches.
        EXPECT_EQ(matched->property("count").toInt(), c.ids.size()) << c.text.toStdString();
        auto* total = list->findChild<QWidget*>("home-entry-count-pill");
        EXPECT_EQ(total->property("count").toInt(), 3);
    }
}

TEST_F(HomeSearchTest, TheDateFilterAndTheSearchNarrowTogether) {
    HomeList* list = open({1400, 900});
    // The fixture is built afresh here, but SetUp leaves the first entry's date alone, so the day
    // is the same as in the database.
    list->setFilter(CalendarFilter::forDay(entryDay(test::mixedSearchEntries()[0])));
    EXPECT_EQ(search(list, "a"), QStringList({"rain", "work"}));
    // The entry that matches lies outside the chosen day, so the two conditions together leave
    // nothing.
    EXPECT_EQ(search(list, "kyoto"), QStringList{});
    EXPECT_NE(list->findChild<QWidget*>("home-search-empty-state"), nullptr);
    // Clearing the date must leave the query in force. The ids are read without waiting, so the
    // list has to change within this call.
    list->clearFilter();
    EXPECT_EQ(shownIds(list), QStringList{"trip"});
    EXPECT_EQ(list->findChild<QWidget*>("home-match-count-pill")->property("count").toInt(), 1);
}

TEST_F(HomeSearchTest, MatchesAreHighlightedAndTheExcerptStartsNearThem) {
    HomeList* list = open({1400, 900});
    ASSERT_EQ(search(list, "白鹭"), QStringList{"rain"});
    // The entries can be right before the cards have followed, so the test waits for the single
    // card before it reads the preview.
    ASSERT_TRUE(test::waitUntil([&] { return list->list()->visibleCards().size() == 1; }));
    EntryListPreview* preview = list->list()->visibleCards().first()->preview();
    EXPECT_EQ(preview->highlightTerms(), QStringList{"白鹭"});
    const QString excerpt = preview->excerptLines().join(QString());
    // The leading ellipsis shows that the excerpt was cut at the front, which it must be to reach
    // a match so deep in the text.
    EXPECT_TRUE(excerpt.startsWith(QStringLiteral("…"))) << excerpt.toStdString();
    EXPECT_TRUE(excerpt.contains(QStringLiteral("白鹭"))) << excerpt.toStdString();

    ASSERT_EQ(search(list, "kyoto"), QStringList{"trip"});
    ASSERT_TRUE(test::waitUntil([&] { return list->list()->visibleCards().size() == 1; }));
    EXPECT_EQ(list->list()->visibleCards().first()->preview()->highlightTerms(),
              QStringList{"kyoto"});

    search(list, "");
    // Once the search is over, no card may keep highlights or a shifted excerpt from an earlier
    // query.
    for (DiaryCard* card : list->list()->visibleCards()) {
        EXPECT_TRUE(card->preview()->highlightTerms().isEmpty());
        EXPECT_FALSE(card->preview()->excerptLines().join(QString()).startsWith(u'…'));
    }
}

TEST_F(HomeSearchTest, ANewerQueryReplacesOneStillRunning) {
    HomeList* list = open({1400, 900});
    QList<QStringList> applied;
    // Notes the terms at every applied result, so a stale one shows up even if a newer result
    // replaces it at once.
    QObject::connect(list, &HomeList::searchApplied, list,
                     [&] { applied << list->highlightTerms(); });
    // The pool is held, so both queries are under way before either answers.
    // Hidden meanwhile: painting shares the pool.
    page->hide();
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // Earlier work is finished first, then the pool is cut to one thread and that thread is
    // blocked on the gate. Both queries have to queue behind it, so neither can answer before the
    // second is typed.
    pool->waitForDone();
    pool->setMaxThreadCount(1);
    QSemaphore gate;
    pool->start([&gate] { gate.acquire(); });
    list->searchField()->setText("kyoto");
    list->searchField()->setText("白鹭");
    QTest::qWait(30);
    EXPECT_TRUE(applied.isEmpty());
    // The gate must open before waitForDone(), which would otherwise wait for the blocked task
    // forever.
    gate.release();
    pool->waitForDone();
    // The global pool is shared by the whole process, so its thread count is put back for the
    // tests that follow.
    pool->setMaxThreadCount(threads);
    page->show();
    EXPECT_TRUE(test::waitUntil([&] { return !applied.isEmpty(); }));
    // Leaves time for a late answer to the first query to arrive, so that its absence below means
    // something.
    QTest::qWait(30);
    EXPECT_FALSE(applied.contains(QStringList{"kyoto"}));
    EXPECT_EQ(applied.last(), QStringList{"白鹭"});
    EXPECT_EQ(shownIds(list), QStringList{"rain"});
}

TEST_F(HomeSearchTest, ControlFFocusesTheFieldInBothLayoutsAndEscapeClearsIt) {
    for (const QSize size : {QSize(1400, 900), QSize(700, 900)}) {
        HomeList* list = open(size);
        const bool wide = size.width() > 1000;
        EXPECT_EQ(list->isWideLayout(), wide);
        HomeSearchField* field = list->searchField();
        // Narrow: inside the filter card; wide: above the sidebar.
        QWidget* card = list->findChild<QWidget*>("home-calendar-filter-panel");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->isAncestorOf(field), !wide);
        // Takes the focus away from the field first, so that Ctrl+F has something to do. The key
        // goes to the page, not to the field.
        list->list()->setFocus();
        QTest::keyClick(page.get(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));

        // Results rebuild the panels; the field keeps its text and focus.
        QTest::keyClicks(field, "kyo");
        ASSERT_TRUE(test::waitUntil([&] { return shownIds(list) == QStringList{"trip"}; }));
        // "kyo" already finds the same entry, so the ids cannot show when "kyoto" has been
        // answered; the highlighted terms can.
        QTest::keyClicks(field, "to");
        ASSERT_TRUE(
            test::waitUntil([&] { return list->highlightTerms() == QStringList{"kyoto"}; }));
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->text(), "kyoto");

        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(field->text().isEmpty());
        ASSERT_TRUE(test::waitUntil([&] { return shownIds(list).size() == 3; }));
        EXPECT_FALSE(list->isSearching());

        // The clear button shows while there is text, and clears it too.
        auto* clear = field->findChild<QAction*>("home-search-clear");
        ASSERT_NE(clear, nullptr);
        EXPECT_FALSE(clear->isVisible());
        QTest::keyClicks(field, "kyo");
        ASSERT_TRUE(test::waitUntil([&] { return shownIds(list) == QStringList{"trip"}; }));
        EXPECT_TRUE(clear->isVisible());
        EXPECT_EQ(clear->toolTip(), AppStrings::current().clearSearch());
        QToolButton* button = nullptr;
        // The clear action is a QAction and cannot be clicked itself, so the test looks for the
        // tool button that carries it.
        for (auto* b : field->findChildren<QToolButton*>()) {
            if (b->defaultAction() == clear) button = b;
        }
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return button->isVisible(); }));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_FALSE(clear->isVisible());
        EXPECT_TRUE(field->hasFocus());
        ASSERT_TRUE(test::waitUntil([&] { return shownIds(list).size() == 3; }));
        // Closes this page before the next size opens, so that two pages never exist side by side.
        page.reset();
    }
}

TEST_F(HomeSearchTest, NoMatchShowsItsOwnEmptyStateWithTheQueryAsPlainText) {
    for (const QSize size : {QSize(1400, 900), QSize(700, 900)}) {
        HomeList* list = open(size);
        // The query contains markup on purpose: the title has to show the tags as typed instead of
        // rendering bold text.
        const QString query = "<b>nothing</b>";
        ASSERT_EQ(search(list, query), QStringList{});
        auto* empty = list->findChild<QWidget*>("home-search-empty-state");
        ASSERT_NE(empty, nullptr);
        // The empty state for a diary without entries must not appear here, because the entries
        // exist and just do not match.
        EXPECT_EQ(list->findChild<QWidget*>("home-empty-state"), nullptr);
        auto* title = empty->findChild<QLabel*>("home-empty-title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), AppStrings::current().noSearchResults(query));
        EXPECT_EQ(title->textFormat(), Qt::PlainText);

        auto* clear = empty->findChild<QWidget*>("home-empty-clear-search");
        ASSERT_NE(clear, nullptr);
        QTest::mouseClick(clear, Qt::LeftButton);
        EXPECT_TRUE(list->searchField()->text().isEmpty());
        ASSERT_TRUE(test::waitUntil([&] { return shownIds(list).size() == 3; }));
        page.reset();
    }
}

TEST_F(HomeSearchTest, AResultUpdatesTheCountsInPlaceAndLeavesTheFilterPanelsBe) {
    struct Case {
        QSize size;
        // A panel a result must not build again, and the text that counts the matches.
        const char* panel;
        const char* count;
    };
    for (const Case& c : std::vector<Case>{
             {{1400, 900}, "home-overview-card", "home-match-count-pill-value"},
             {{700, 900}, "home-calendar-filter-panel", "home-matched-count-label"}}) {
        SCOPED_TRACE(c.panel);
        HomeList* list = open(c.size);
        ASSERT_EQ(shownIds(list).size(), 3);
        // Deletes widgets already queued with deleteLater, so that the panel found next is the
        // current one and not one about to vanish.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A QPointer turns null when its widget is destroyed, which is how the checks below notice
        // that a panel or label was built again instead of updated.
        QPointer<QWidget> panel = list->findChild<QWidget*>(c.panel);
        ASSERT_TRUE(panel);
        QPointer<QLabel> count = panel->findChild<QLabel*>(c.count);
        ASSERT_TRUE(count);
        const QString all = count->text();

        ASSERT_EQ(search(list, "kyoto"), QStringList{"trip"});
        // A replaced panel might still be waiting for its deletion. Running that now makes the
        // pointer null before it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(panel);
        ASSERT_TRUE(count);
        EXPECT_NE(count->text(), all);
        EXPECT_TRUE(count->text().contains(u'1')) << count->text().toStdString();
        ASSERT_EQ(search(list, ""), QStringList({"rain", "work", "trip"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(panel);
        EXPECT_EQ(count->text(), all);
        page.reset();
    }
}

TEST_F(HomeSearchTest, AnOpenSearchFollowsChangesToTheEntries) {
    HomeList* list = open({1400, 900});
    ASSERT_EQ(search(list, "kyoto"), QStringList{"trip"});
    auto diary = container.read(diaryControllerProvider);
    // The new entry matches the open query and is the newest, so it must come first without the
    // search text being touched.
    const DiaryEntry added = await(diary->addEntry("Kyoto again", "", *DiaryMood::byId("calm"),
                                                   std::nullopt, {}, {}, std::nullopt));
    EXPECT_TRUE(test::waitUntil([&] { return shownIds(list) == QStringList({added.id, "trip"}); }));
    EXPECT_EQ(list->searchField()->text(), "kyoto");
}

TEST_F(HomeSearchTest, TheSearchIsKeptWhenTheHomePageIsBuiltAgain) {
    HomeList* list = open({1400, 900});
    ASSERT_EQ(search(list, "kyoto"), QStringList{"trip"});
    // Destroys the page and its field, so the text found afterwards must have been kept outside
    // them. The container stays the same for both pages.
    page.reset();
    list = open({1400, 900});
    EXPECT_EQ(list->searchField()->text(), "kyoto");
    EXPECT_TRUE(test::waitUntil([&] { return shownIds(list) == QStringList{"trip"}; }));
}

}  // namespace
