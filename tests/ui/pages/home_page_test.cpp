/*
 * Checks the diary list from its parts up to the whole page: thumbnail and excerpt sizing, the
 * calendar filter, card creation while scrolling, the day picker, and what a rebuild may disturb.
 * The HomeList tests pass entries in directly with an empty PageContext, while the HomePage tests
 * write rows to the default database first and then wait for the page to read them. The database
 * folder and ThemeHub outlive a single test, so tests clear the folder before use and put the
 * theme back.
 */
#include "ui/pages/home_page.h"
#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/settings/diary_list_visual_media_visibility_controller.h"
#include "core/settings/settings_providers.h"
#include "ui/widgets/date_picker_sheet.h"
#include "ui/widgets/entry_list_preview.h"
#include "ui/widgets/virtual_entry_list.h"
#include "ui/widgets/wheel_date_picker.h"

#include <QTest>

#include "kit/pill.h"
#include "kit/theme_hub.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <map>

#include "test_support.h"

using namespace velmora;

namespace {

// The path is not meant to exist: the tests look at keys and layout, not at decoded pictures.
DiaryMedia media(const QString& id, MediaType type) {
    DiaryMedia m;
    m.id = id;
    m.type = type;
    m.path = QStringLiteral("/nonexistent/") + id;
    return m;
}

DiaryEntry entry(const QString& id, QDateTime createdAt, QString content = {}) {
    DiaryEntry e;
    e.id = id;
    e.title = QStringLiteral("Entry ") + id;
    e.content = std::move(content);
    e.createdAt = createdAt;
    e.mood.id = QStringLiteral("happy");
    e.mood.emoji = QStringLiteral("😄");
    return e;
}

}  // namespace

TEST(EntryListPreview, StripMetricsAndExcerptLines) {
    struct Case {
        bool stacked;
        int count;
        qreal available;
        qreal tile;
        qreal width;
    };
    // Width is count x tile plus 8 between tiles: 2 x 128 + 8 = 264. Stacked tiles shrink with the
    // space but stop at 96, so two tiles in 150 still take 2 x 96 + 8 = 200, wider than what is
    // available.
    for (const Case& c : std::vector<Case>{{true, 2, 679, 128, 264},
                                           {true, 2, 150, 96, 200},
                                           {false, 2, 680, 128, 264},
                                           {true, 1, 60, 96, 96},
                                           {false, 0, 900, 128, 0}}) {
        const auto m = resolveMediaStripMetrics(c.stacked, c.count, c.available);
        EXPECT_DOUBLE_EQ(m.tile, c.tile) << c.available;
        EXPECT_DOUBLE_EQ(m.width, c.width) << c.available;
        EXPECT_DOUBLE_EQ(m.spacing, 8);
    }
    // Whole lines that fit the height, kept within 3 to 10. 14 x 1.58 = 22.12, and 128 / 22.12 =
    // 5.8 gives 5; a height of 20 fits none and is raised to 3; 400 / 14 = 28.6 is cut to 10.
    EXPECT_EQ(resolveContentMaxLines(14, 1.58, 128), 5);
    EXPECT_EQ(resolveContentMaxLines(0, 0, 128), 6);  // 14 x 1.4 when unset
    EXPECT_EQ(resolveContentMaxLines(14, 1.58, 20), 3);
    EXPECT_EQ(resolveContentMaxLines(14, 1.0, 400), 10);
}

TEST(EntryListPreview, PlansFirstPhotoThenFirstVideoAndStacksBelow680) {
    // 400 words overflow the excerpt in both layouts, so the line counts below are the limits and
    // not the length of the text.
    DiaryEntry e = entry(QStringLiteral("e1"), QDateTime::currentDateTime(),
                         QString(QStringLiteral("word ")).repeated(400));
    // The video comes before the photos here, so the plan has to order by kind: p1 first, then v1,
    // with the later p2, v2 and p3 left out.
    e.media = {media(QStringLiteral("v1"), MediaType::video),
               media(QStringLiteral("p1"), MediaType::image),
               media(QStringLiteral("p2"), MediaType::image),
               media(QStringLiteral("a1"), MediaType::audio),
               media(QStringLiteral("v2"), MediaType::video),
               media(QStringLiteral("p3"), MediaType::image)};
    const auto plan = EntryListPreview::planThumbnails(e, true);
    ASSERT_EQ(plan.size(), 2);
    EXPECT_EQ(plan[0].key, QStringLiteral("entry-compact-image-p1"));
    EXPECT_EQ(plan[1].key, QStringLiteral("entry-compact-video-v1"));
    EXPECT_TRUE(plan[1].dayTimestamp);
    EXPECT_TRUE(EntryListPreview::planThumbnails(e, false).isEmpty());

    EntryListPreview preview;
    preview.setEntry(e);
    // One pixel under the limit for the side-by-side layout. The height is asked for again at each
    // width, since the two layouts need different heights.
    preview.resize(679, preview.heightForWidth(679));
    EXPECT_TRUE(preview.isStacked());
    EXPECT_EQ(preview.excerptLines().size(), 4);
    auto* strip = preview.findChild<QWidget*>(QStringLiteral("entry-media-strip-e1"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->width(), 264);
    preview.resize(900, preview.heightForWidth(900));
    EXPECT_FALSE(preview.isStacked());
    // Side by side, the excerpt fills the 128 height of the tiles, so the expected count follows
    // the body text size of the current theme.
    EXPECT_EQ(preview.excerptLines().size(),
              resolveContentMaxLines(ThemeHub::current().text.bodyMedium.size, 1.58, 128));
    EXPECT_TRUE(preview.excerptLines().last().endsWith(QStringLiteral("…")));
    // Audio stays even with photos and videos hidden.
    preview.setShowVisualMedia(false);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(preview.findChildren<QWidget*>(QStringLiteral("entry-compact-image-p1")).size(), 0);
}

TEST(HomeList, SidebarAppearsAbove960AndChipsFollowTheFilter) {
    QWidget window;
    window.resize(1400, 900);
    HomeList list(PageContext{}, &window);
    window.show();
    // Fixes today, so the filter ranges do not depend on the day the test runs. Entry b, on 1 May,
    // is the earliest day that still falls within the last seven.
    list.setTodayForTesting(QDate(2026, 5, 7));
    list.setEntries({entry(QStringLiteral("a"), QDateTime(QDate(2026, 5, 7), QTime(9, 0))),
                     entry(QStringLiteral("b"), QDateTime(QDate(2026, 5, 1), QTime(9, 0)))});
    // 960 itself is still narrow; the sidebar starts at 961 and is not even created before that.
    list.resize(960, 800);
    EXPECT_FALSE(list.isWideLayout());
    EXPECT_EQ(list.findChild<QScrollArea*>(QStringLiteral("home-right-sidebar")), nullptr);
    list.resize(961, 800);
    EXPECT_TRUE(list.isWideLayout());
    ASSERT_NE(list.findChild<QScrollArea*>(QStringLiteral("home-right-sidebar")), nullptr);

    // False for a chip that is missing as well as for one that is not selected.
    auto chip = [&](const char* key) {
        auto* pill = list.findChild<Pill*>(QString::fromLatin1(key));
        return pill && pill->isSelected();
    };
    EXPECT_TRUE(chip("home-quick-filter-all"));
    // On 7 May the month so far, 1 to 7 May, is the same span as the last seven days. Only one
    // chip lights up for it, the seven-day one.
    list.selectThisMonth();
    EXPECT_TRUE(chip("home-quick-filter-last-7-days"));
    EXPECT_FALSE(chip("home-quick-filter-this-month"));
    EXPECT_EQ(list.filteredEntries().size(), 2);
    list.selectToday();
    EXPECT_TRUE(chip("home-quick-filter-today"));
    EXPECT_EQ(list.filteredEntries().size(), 1);

    // A filter that matches nothing offers to clear it; a diary with no entries and no filter
    // offers to write one instead.
    list.setFilter(CalendarFilter::forDay(QDate(2026, 4, 1)));
    ASSERT_NE(list.findChild<QWidget*>(QStringLiteral("home-empty-clear-filter")), nullptr);
    list.setEntries({});
    list.clearFilter();
    EXPECT_NE(list.findChild<QWidget*>(QStringLiteral("home-empty-new-entry")), nullptr);
}

TEST(VirtualEntryList, CreatesCardsOnlyForVisibleRows) {
    QList<DiaryEntry> entries;
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    // Ids count up as the times go back, one hour per entry, so newest first puts 1999 at the very
    // bottom.
    for (int i = 0; i < 2000; ++i) {
        entries << entry(QString::number(i), start.addSecs(-i * 3600),
                         QStringLiteral("Some words"));
    }
    VirtualEntryList list;
    list.resize(800, 700);
    list.setEntries(entries);
    list.show();
    const int created = list.createdCardCount();
    EXPECT_GT(created, 0);
    EXPECT_LT(created, 20);
    // Steps of 600 are shorter than the 700 high list, so no row is skipped on the way down. The
    // content height is read again at each step because it may change while rows are laid out.
    for (int y = 0; y < list.contentHeight(); y += 600) list.scrollToY(y);
    list.scrollToY(list.verticalScrollBar()->maximum());
    // Having passed 2000 rows, the count may still not reach 30: cards must not be built row by
    // row.
    EXPECT_LT(list.createdCardCount(), 30);
    ASSERT_FALSE(list.visibleCards().isEmpty());
    EXPECT_EQ(list.visibleCards().last()->entry().id, QStringLiteral("1999"));
}

TEST(PickerSheet, DimsTheWindowAndAnswersSaveOrCancel) {
    QWidget window;
    window.resize(700, 700);
    window.setAutoFillBackground(true);
    // A known white background makes the dimmed colour below predictable.
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qt::white);
    window.setPalette(pal);
    window.show();
    std::optional<QDate> picked;
    bool done = false;
    // The window and the results are passed as arguments, not captured: the lambda object is gone
    // after this statement, while the coroutine is still waiting for the sheet. The references
    // stay valid because picked and done live until the test ends.
    auto task = [](QWidget* w, std::optional<QDate>& picked, bool& done) -> QCoro::Task<void> {
        const SelectableDateBounds bounds{QDate(2016, 1, 1), QDate(2027, 12, 31)};
        auto sheet = showDayPickerSheet(w, bounds, QDate(2026, 5, 3));
        picked = co_await std::move(sheet);
        done = true;
    }(&window, picked, done);
    auto* sheet = window.findChild<PickerSheet*>();
    ASSERT_NE(sheet, nullptr);
    // Gives the sheet time to finish appearing before its colour is measured.
    QTest::qWait(400);
    // The pixel near the corner shows the barrier and not the sheet: 255 x 0.82 = 209, give or
    // take 3.
    const QImage shot = window.grab().toImage();
    // The barrier over a white window: 18 % black.
    EXPECT_NEAR(qRed(shot.pixel(10, 10)), int(255 * 0.82), 3);
    auto* wheel = window.findChild<WheelDatePicker*>(QStringLiteral("day-picker-wheel"));
    ASSERT_NE(wheel, nullptr);
    // Differs from the initial 3 May, so the answer can only come from the wheel.
    wheel->setDate(QDate(2026, 5, 9));
    sheet->finish(true);
    // The waiting coroutine may resume only once events run, so picked is read after done is set.
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(picked, std::optional<QDate>(QDate(2026, 5, 9)));
}

TEST(HomePage, ThePhotoSwitchOnlyRedoesTheRowsWithPhotos) {
    // Rows left by an earlier test or run would break the exact count of 100 below.
    QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
    AppContainer container;
    {
        auto database = container.read(diaryDatabaseProvider);
        const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
        for (int i = 0; i < 100; ++i) {
            DiaryEntry e = entry(QStringLiteral("e%1").arg(i), start.addSecs(-i * 3600),
                                 QStringLiteral("Words"));
            // Photos go to rows 0, 25, 50 and 75, which is where the limit of four below comes
            // from.
            if (i % 25 == 0) e.media = {media(QStringLiteral("p%1").arg(i), MediaType::image)};
            // Waiting for each insert makes sure the rows are stored before the page reads them.
            database->insertEntry(e).waitForFinished();
        }
    }
    // The setting is loaded before the page exists, so its arrival cannot be mistaken for the
    // switch being flipped later.
    auto visibility = container.read(diaryListVisualMediaVisibilityControllerProvider);
    ASSERT_TRUE(test::waitUntil([&] { return visibility->state().hasValue(); }));
    HomePage page(PageContext{&container, nullptr, {}});
    page.resize(800, 900);
    page.show();
    VirtualEntryList* list = page.homeList()->list();
    ASSERT_TRUE(test::waitUntil(
        [&] { return list->entries().size() == 100 && !list->visibleCards().isEmpty(); }));
    // Headers replaced while the page settled go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The QPointer turns null if the card is deleted, which tells a kept header from a rebuilt one
    // with the same object name.
    QPointer<QWidget> filterCard =
        page.findChild<QWidget*>(QStringLiteral("home-calendar-filter-panel"));
    ASSERT_TRUE(filterCard);
    auto* photoCard = list->visibleCards().first();
    ASSERT_EQ(photoCard->entry().id, QStringLiteral("e0"));
    const int estimated = list->estimatedRowCount();

    test::await(visibility->setEnabled(false));
    ASSERT_TRUE(test::waitUntil(
        [&] { return !photoCard->findChild<QWidget*>(QStringLiteral("entry-compact-image-p0")); }));
    // A replaced filter card would still be alive until its deferred delete runs, and the check on
    // filterCard would pass wrongly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Four rows have a photo; the others keep what they had, and so does the filter card above.
    EXPECT_LE(list->estimatedRowCount() - estimated, 4);
    EXPECT_TRUE(filterCard);
    EXPECT_EQ(list->visibleCards().first(), photoCard);
    container.dispose();
}

// The rows read at start arrive while the list waits hidden behind the spinner:
// they are laid out once, not first as an empty list and again with them.
TEST(HomePage, BuildsTheListOnceWhenTheFirstRowsArrive) {
    QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
    // One width above and one below the 960 sidebar limit, so both layouts are covered. The
    // database is kept between the two passes, and the width in the id keeps the second insert
    // from clashing with the first.
    for (const int width : {1400, 600}) {
        AppContainer container;
        container.read(diaryDatabaseProvider)
            ->insertEntry(
                entry(QStringLiteral("e%1").arg(width), QDateTime(QDate(2026, 1, 1), QTime(8, 0))))
            .waitForFinished();
        HomePage page(PageContext{&container, nullptr, {}});
        page.resize(width, 900);
        page.show();
        VirtualEntryList* list = page.homeList()->list();
        ASSERT_TRUE(test::waitUntil([&] { return !list->visibleCards().isEmpty(); }));
        EXPECT_EQ(page.homeList()->buildCountForTesting(), 1) << width;
        container.dispose();
    }
}

TEST(HomeList, ARebuildKeepsTheReaderOnTheSameEntries) {
    struct Case {
        const char* name;
        std::function<void(HomeList&, const QList<DiaryEntry>&)> refresh;
    };
    // Each case causes a rebuild in its own way; the position check after it is the same for all
    // of them.
    const std::vector<Case> cases = {
        {"entries saved again", [](HomeList& l, const QList<DiaryEntry>& e) { l.setEntries(e); }},
        {"theme changed",
         [](HomeList&, const QList<DiaryEntry>&) {
             // Picks a preset other than the current one, so that publishing it is a real change.
             const DiaryThemePreset other = ThemeHub::current().preset == DiaryThemePreset::hacker
                                                ? DiaryThemePreset::daylight
                                                : DiaryThemePreset::hacker;
             ThemeHub::instance().publish(buildDiaryTheme(other));
         }},
        {"language changed",
         [](HomeList& l, const QList<DiaryEntry>&) {
             QEvent change(QEvent::LanguageChange);
             QCoreApplication::sendEvent(&l, &change);
         }},
    };
    QList<DiaryEntry> entries;
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    // Entries alternate between 1 and 80 words, so row heights differ widely and a position worked
    // out from an average height would land on the wrong entry.
    for (int i = 0; i < 200; ++i) {
        entries << entry(QStringLiteral("e%1").arg(i), start.addSecs(-i * 3600),
                         QString(QStringLiteral("words ")).repeated(i % 2 ? 80 : 1));
    }
    const DiaryThemePreset theme = ThemeHub::current().preset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(800, 700);
        HomeList list(PageContext{}, &window);
        list.resize(800, 700);
        window.show();
        list.setEntries(entries);
        VirtualEntryList* rows = list.list();
        // Moves down in small steps until e80 is the first visible card, which can leave it partly
        // scrolled off the top. The offset has to survive as well as the entry.
        while (rows->visibleCards().first()->entry().id != QStringLiteral("e80")) {
            rows->scrollToY(rows->verticalScrollBar()->value() + 50);
        }
        // Another theme may measure cards differently: the first entry on
        // screen is what stays.
        auto firstTop = [&] {
            // The id and the card's y together: the same entry at another height counts as a jump.
            // The id is a std::string so that a failure prints it readably.
            DiaryCard* card = rows->visibleCards().first();
            return std::make_pair(card->entry().id.toStdString(), card->y());
        };
        const auto before = firstTop();
        c.refresh(list, entries);
        EXPECT_EQ(firstTop(), before);
    }
    // ThemeHub is shared by the whole process, so later tests would otherwise run with the other
    // preset.
    ThemeHub::instance().publish(buildDiaryTheme(theme));
}
