/*
 * Drives a shown HomePage the way a reader would, by resizing, scrolling and pressing keys, and
 * checks what stays on screen, where the focus goes and what gets filtered. The fixture fills an
 * emptied database with 240 generated entries before a page exists; openHome then builds a page on
 * the fixture's container and waits until cards are up. Pages are locals of the tests while the
 * container belongs to the fixture, so a second page can be compared with the first. The reader's
 * place is the id of the first visible card, and keys go to whichever widget holds the focus.
 */
#include "ui/pages/home_page.h"

#include "core/container/app_container.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "ui/widgets/entry_list_preview.h"
#include "ui/widgets/virtual_entry_list.h"
#include "ui/widgets/wheel_date_picker.h"

#include <QApplication>
#include <QLineEdit>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "test_support.h"

using namespace velmora;

namespace {

// Higher numbers are older, one hour per step: e0 is at 08:00 on 1 January 2026, e9 at 23:00 on 31
// December 2025, and e239 at 09:00 on 22 December.
DiaryEntry numbered(int i) {
    DiaryEntry e;
    e.id = QStringLiteral("e%1").arg(i);
    e.title = QStringLiteral("Day %1").arg(i);
    // Multiples of three get 4 words and the rest 60, so the texts differ in length along the
    // list.
    e.content = QString(QStringLiteral("words ")).repeated(i % 3 ? 60 : 4);
    e.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(-i * 3600);
    e.mood.id = QStringLiteral("happy");
    e.mood.emoji = QStringLiteral("🙂");
    if (i % 4 == 0) {
        DiaryMedia photo;
        photo.id = QStringLiteral("p%1").arg(i);
        photo.type = MediaType::image;
        photo.path = QStringLiteral("/nonexistent/p%1.jpg").arg(i);
        e.media = {photo};
    }
    return e;
}

class HomeReaderPlaceTest : public ::testing::Test {
protected:
    // The folder is removed before the provider is read, so entries left by an earlier test cannot
    // mix with these. Each insert is waited for, which puts all 240 in place before a page loads
    // them.
    void SetUp() override {
        QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
        auto database = container.read(diaryDatabaseProvider);
        for (int i = 0; i < 240; ++i) database->insertEntry(numbered(i)).waitForFinished();
    }
    void TearDown() override { container.dispose(); }

    // Waits for visible cards as well as entries, because callers go on to read cards. The check
    // is an EXPECT since a fatal assertion needs a function that returns void.
    std::unique_ptr<HomePage> openHome(QSize size) {
        auto page = std::make_unique<HomePage>(PageContext{&container, nullptr, {}});
        page->resize(size);
        page->show();
        VirtualEntryList* list = page->homeList()->list();
        EXPECT_TRUE(test::waitUntil(
            [&] { return list->entries().size() > 0 && !list->visibleCards().isEmpty(); }));
        return page;
    }

    // Pending events run first, so a resize or scroll just made has taken effect before the cards
    // are read. Returns an empty string when no card is visible.
    static QString firstOnScreen(HomePage& page) {
        QCoreApplication::processEvents();
        const auto cards = page.homeList()->list()->visibleCards();
        return cards.isEmpty() ? QString() : cards.first()->entry().id;
    }

    AppContainer container;
};

}  // namespace

TEST_F(HomeReaderPlaceTest, TheEntryOnScreenStaysThroughResizesAcrossBothBreakpoints) {
    auto page = openHome(QSize(1300, 800));
    VirtualEntryList* list = page->homeList()->list();
    // Scrolls on in small steps until e214 comes first. The step has to stay smaller than a card,
    // or e214 could be passed without ever being first.
    while (firstOnScreen(*page) != QStringLiteral("e214"))
        list->scrollToY(list->verticalScrollBar()->value() + 40);
    // Wide with the rail, narrow list with the rail, tab bar, and back.
    for (const int width : {1000, 700, 1300, 1100, 700, 1300}) {
        SCOPED_TRACE(width);
        // The same page goes through all six widths without scrolling back in between, so a small
        // drift at one width would carry over into the next.
        page->resize(width, 800);
        EXPECT_EQ(firstOnScreen(*page), QStringLiteral("e214"));
    }
}

TEST_F(HomeReaderPlaceTest, ComingBackHomeKeepsTheFilterAndTheEntryOnScreen) {
    QString before;
    {
        auto page = openHome(QSize(1300, 800));
        // December covers e9 to e239, so the filtered list still holds 231 entries and has room to
        // scroll.
        page->homeList()->setFilter(
            CalendarFilter::forRange(QDate(2025, 12, 1), QDate(2025, 12, 31)));
        VirtualEntryList* list = page->homeList()->list();
        list->scrollToY(list->verticalScrollBar()->maximum() / 2);
        before = firstOnScreen(*page);
        // Without this, two pages with no visible card would compare equal below and the test
        // would pass for nothing.
        ASSERT_FALSE(before.isEmpty());
    }
    // Another destination replaced the page; Home is built afresh.
    auto page = openHome(QSize(1300, 800));
    EXPECT_EQ(page->homeList()->filter().mode, CalendarFilterMode::range);
    EXPECT_EQ(firstOnScreen(*page), before);
}

TEST_F(HomeReaderPlaceTest, KeyboardReachesTheEndsOpensACardAndTheSidebarFitsItsColumn) {
    auto page = openHome(QSize(1300, 800));
    HomeList* home = page->homeList();
    VirtualEntryList* list = home->list();
    QString opened;
    // Records the id that a card asks to open, so the test can compare it with the card's own
    // entry.
    list->setOpenAction([&](const DiaryEntry& e) { opened = e.id; });
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);

    DiaryCard* card = list->visibleCards().first();
    EXPECT_TRUE(card->focusPolicy() & Qt::TabFocus);
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_EQ(opened, card->entry().id);

    // The list has no title in the "all" mode: the first card starts at the top,
    // and the sidebar's cards take its whole 320 px.
    EXPECT_EQ(card->y(), 0);
    auto* overview = page->findChild<QWidget*>(QStringLiteral("home-overview-card"));
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->width(), 320);
}

namespace {

// Tab from the list to the new-entry button: which controls, in what order.
QList<QWidget*> tabWalkFromTheList(HomePage& page) {
    // Qt gives keyboard focus to widgets of the active window, so the page must be active before
    // setFocus can show up in focusWidget().
    QApplication::setActiveWindow(&page);
    page.homeList()->list()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> walk;
    // The limit of 60 ends the walk if Tab circles without meeting the button. The button itself
    // is added before the loop stops, so callers can check that it comes last.
    for (int i = 0; i < 60; ++i) {
        QWidget* w = QApplication::focusWidget();
        if (!w) break;
        walk << w;
        if (w->objectName() == QStringLiteral("home-new-entry-button")) break;
        QTest::keyClick(w, Qt::Key_Tab);
    }
    return walk;
}

// 0 for the list's column, 1 for the sidebar (under its search field), 2 for
// what floats over both.
int columnOf(HomePage& page, QWidget* w) {
    // isAncestorOf is false for the widget itself, hence the separate comparison. This test comes
    // before the one for line edits, so a field placed inside the list counts as column 0.
    if (page.homeList()->list()->isAncestorOf(w) || w == page.homeList()->list()) return 0;
    if (qobject_cast<QLineEdit*>(w)) return 1;
    if (auto* sidebar = page.findChild<QWidget*>(QStringLiteral("home-right-sidebar"));
        sidebar && sidebar->isAncestorOf(w))
        return 1;
    return 2;
}

}  // namespace

TEST_F(HomeReaderPlaceTest, TabFollowsTheReadingOrderInBothLayouts) {
    for (const int width : {1300, 700}) {
        SCOPED_TRACE(width);
        auto page = openHome(QSize(width, 800));
        VirtualEntryList* list = page->homeList()->list();
        // Scrolled, so the cards on screen are reused ones bound to later rows.
        list->scrollToY(list->verticalScrollBar()->maximum() / 3);
        QCoreApplication::processEvents();
        const QList<QWidget*> walk = tabWalkFromTheList(*page);
        ASSERT_FALSE(walk.isEmpty());
        EXPECT_EQ(walk.last()->objectName(), QStringLiteral("home-new-entry-button"));
        int cards = 0;
        // Compares each stop with the one before it, starting from the second.
        for (qsizetype i = 1; i < walk.size(); ++i) {
            QWidget* a = walk[i - 1];
            QWidget* b = walk[i];
            const std::string step =
                a->objectName().toStdString() + " -> " + b->objectName().toStdString();
            if (qobject_cast<DiaryCard*>(b)) ++cards;
            const int ca = columnOf(*page, a), cb = columnOf(*page, b);
            // The column may stay or grow but not fall: 0 to 2 passes, while 1 back to 0 fails.
            // Positions are compared further down just for stops in the same column.
            ASSERT_LE(ca, cb) << step;
            // The list itself is the first stop, whatever it has scrolled to.
            if (ca != cb || a == list) continue;
            // The stops may have different parents, so both corners are mapped to the page to make
            // them comparable.
            const QPoint pa = a->mapTo(page.get(), QPoint(0, 0));
            const QPoint pb = b->mapTo(page.get(), QPoint(0, 0));
            // Two stops share a line when their tops differ by less than half the smaller height.
            // With heights 40 and 30 the limit is 15 px: 10 px apart is one line, read left to
            // right, and 20 px apart must lead downwards.
            const bool sameLine =
                std::abs(pa.y() - pb.y()) < std::min(a->height(), b->height()) / 2;
            EXPECT_TRUE(sameLine ? pb.x() > pa.x() : pb.y() > pa.y()) << step;
        }
        // Makes sure the walk really passed through cards, since the order checks would also hold
        // for a walk that skipped them.
        EXPECT_GE(cards, 2);
        if (width > 1200) {
            EXPECT_TRUE(std::any_of(walk.cbegin(), walk.cend(), [](QWidget* w) {
                return w->objectName() == QStringLiteral("home-filter-day-option");
            }));
        }
    }
}

TEST_F(HomeReaderPlaceTest, AKeyboardAloneFiltersByADayAndOpensAnEntry) {
    auto page = openHome(QSize(1300, 800));
    // Fixes today at the date of the newest entries, so the result does not depend on the day the
    // test runs.
    page->homeList()->setTodayForTesting(QDate(2026, 1, 1));
    VirtualEntryList* list = page->homeList()->list();
    QString opened;
    list->setOpenAction([&](const DiaryEntry& e) { opened = e.id; });
    // Sends the key to the current focus, never to a widget the test picks. The ASSERT leaves just
    // this lambda, not the whole test.
    auto pressOn = [](int key) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key(key));
    };
    // Looks before it presses, so a match that already has the focus takes no Tab. The predicate
    // may be handed null and has to cope with it; after 60 presses the final check decides.
    auto tabTo = [&](auto matches) {
        for (int i = 0; i < 60 && !matches(QApplication::focusWidget()); ++i) pressOn(Qt::Key_Tab);
        return matches(QApplication::focusWidget());
    };
    auto named = [](const char* name) {
        return [name](QWidget* w) { return w && w->objectName() == QLatin1String(name); };
    };

    QApplication::setActiveWindow(page.get());
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo(named("home-filter-day-option")));
    QWidget* dayOption = QApplication::focusWidget();
    // Taken while the option has the focus and compared with a second picture after Tab has moved
    // on; equal pictures would mean that the focus cannot be seen.
    const QImage focused = dayOption->grab().toImage();
    pressOn(Qt::Key_Tab);
    EXPECT_NE(dayOption->grab().toImage(), focused) << "no visible focus ring";
    pressOn(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), dayOption);
    pressOn(Qt::Key_Return);
    auto* wheel = page->window()->findChild<WheelDatePicker*>(QStringLiteral("day-picker-wheel"));
    // The picker is looked up again on every try because it may appear some time after Return.
    ASSERT_TRUE(test::waitUntil([&] {
        wheel = page->window()->findChild<WheelDatePicker*>(QStringLiteral("day-picker-wheel"));
        return wheel != nullptr;
    }));
    // Turn the wheels to the last day of 2025, one key at a time.
    const QDate target(2025, 12, 31);
    // The character at index 6, just after "wheel-", tells the columns apart: y, m or d. The day
    // comes last, when the year and month that set its range are already right.
    for (const char* column : {"wheel-year", "wheel-month", "wheel-day"}) {
        ASSERT_TRUE(tabTo(named(column)));
        // Up lowers the value and Down raises it. From 1 January 2026, for instance, that is one
        // Up for the year, 11 Downs for the month and 30 for the day, all within the limit of 40.
        for (int i = 0; i < 40 && wheel->date() != target; ++i) {
            const QDate d = wheel->date();
            const bool later = column[6] == 'y'   ? d.year() > target.year()
                               : column[6] == 'm' ? d.month() > target.month()
                                                  : d.day() > target.day();
            const bool earlier = column[6] == 'y'   ? d.year() < target.year()
                                 : column[6] == 'm' ? d.month() < target.month()
                                                    : d.day() < target.day();
            if (!later && !earlier) break;
            pressOn(later ? Qt::Key_Up : Qt::Key_Down);
        }
    }
    ASSERT_EQ(wheel->date(), target);
    pressOn(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil(
        [&] { return page->homeList()->filter().mode == CalendarFilterMode::day; }));
    EXPECT_EQ(page->homeList()->filter().day, std::optional<QDate>(target));
    // The focus is back where the sheet was opened from.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("home-filter-day-option"));

    ASSERT_TRUE(tabTo([](QWidget* w) { return qobject_cast<DiaryCard*>(w) != nullptr; }));
    // Read before Return is pressed, so the comparison uses the entry that was focused at that
    // moment.
    const QString focusedEntry = static_cast<DiaryCard*>(QApplication::focusWidget())->entry().id;
    pressOn(Qt::Key_Return);
    EXPECT_EQ(opened, focusedEntry);
    const auto shown = list->entries();
    // The loop below would pass on an empty list. The chosen day holds e9 to e32, one entry for
    // each hour.
    ASSERT_FALSE(shown.isEmpty());
    for (const DiaryEntry& e : shown) EXPECT_EQ(e.createdAt.date(), target);
}
