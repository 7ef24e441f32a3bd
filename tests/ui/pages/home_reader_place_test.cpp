#include "ui/pages/home_page.h"

#include "core/container/app_container.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "ui/widgets/entry_list_preview.h"
#include "ui/widgets/virtual_entry_list.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "test_support.h"

using namespace velmora;

namespace {

DiaryEntry numbered(int i) {
    DiaryEntry e;
    e.id = QStringLiteral("e%1").arg(i);
    e.title = QStringLiteral("Day %1").arg(i);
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
    void SetUp() override {
        QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
        auto database = container.read(diaryDatabaseProvider);
        for (int i = 0; i < 240; ++i) database->insertEntry(numbered(i)).waitForFinished();
    }
    void TearDown() override { container.dispose(); }

    std::unique_ptr<HomePage> openHome(QSize size) {
        auto page = std::make_unique<HomePage>(PageContext{&container, nullptr, {}});
        page->resize(size);
        page->show();
        VirtualEntryList* list = page->homeList()->list();
        EXPECT_TRUE(test::waitUntil(
            [&] { return list->entries().size() > 0 && !list->visibleCards().isEmpty(); }));
        return page;
    }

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
    while (firstOnScreen(*page) != QStringLiteral("e214"))
        list->scrollToY(list->verticalScrollBar()->value() + 40);
    // Wide with the rail, narrow list with the rail, tab bar, and back.
    for (const int width : {1000, 700, 1300, 1100, 700, 1300}) {
        SCOPED_TRACE(width);
        page->resize(width, 800);
        EXPECT_EQ(firstOnScreen(*page), QStringLiteral("e214"));
    }
}

TEST_F(HomeReaderPlaceTest, ComingBackHomeKeepsTheFilterAndTheEntryOnScreen) {
    QString before;
    {
        auto page = openHome(QSize(1300, 800));
        page->homeList()->setFilter(
            CalendarFilter::forRange(QDate(2025, 12, 1), QDate(2025, 12, 31)));
        VirtualEntryList* list = page->homeList()->list();
        list->scrollToY(list->verticalScrollBar()->maximum() / 2);
        before = firstOnScreen(*page);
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
