/*
 * Checks that the virtual list holds the reader's place and reuses its work while entries change
 * or scroll by. The tests fill it with rows of very uneven height, scroll, swap the entries, and
 * compare card positions by entry id before and after. Counters of created cards and estimated
 * rows show whether work was repeated, and the last test follows the hover highlight. The list is
 * sized and shown before positions are read, as cards exist only for rows in or near the view.
 */
#include "ui/widgets/virtual_entry_list.h"

#include "test_support.h"
#include "ui/widgets/entry_list_preview.h"

#include <QCursor>
#include <QMap>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <numeric>

using namespace velmora;

namespace {

// Rows whose measured height is far from the estimate: two-line titles with a
// word of text, long excerpts with tags, and bare titles.
QList<DiaryEntry> unevenEntries(int count) {
    QList<DiaryEntry> entries;
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        DiaryEntry e;
        e.id = QStringLiteral("e%1").arg(i);
        // Each entry is an hour older than the one before, so the list runs newest first: e0 is at
        // 08:00 on 1 January 2026, e24 at 08:00 the day before.
        e.createdAt = start.addSecs(-i * 3600);
        e.mood.emoji = QStringLiteral("🙂");
        // The three shapes alternate, so neighbouring rows differ in height and a wrong estimate
        // shows up as a shift.
        switch (i % 3) {
            case 0:
                e.title =
                    QStringLiteral("A long title that wraps onto a second line of the card %1")
                        .arg(i);
                e.content = QStringLiteral("Short.");
                break;
            case 1:
                e.title = QStringLiteral("Entry %1").arg(i);
                e.content = QString(QStringLiteral("many words of a long day ")).repeated(40);
                e.tags = {QStringLiteral("#work"), QStringLiteral("#life")};
                break;
            default:
                e.title = QStringLiteral("Entry %1").arg(i);
                break;
        }
        entries << e;
    }
    return entries;
}

// Where each card on screen is, by entry id.
std::map<std::string, int> cardTops(const VirtualEntryList& list) {
    std::map<std::string, int> tops;
    // Keyed by entry and not by card, so two snapshots can be compared even if another card object
    // now shows the entry.
    for (DiaryCard* card : list.visibleCards()) tops[card->entry().id.toStdString()] = card->y();
    return tops;
}

// Takes the first of the visible cards and searches the list's entries for its id. Gives -1 with
// no cards, which the callers' "below 100" loops treat as not there yet.
int indexOfFirstVisible(const VirtualEntryList& list) {
    const auto cards = list.visibleCards();
    if (cards.isEmpty()) return -1;
    const QString id = cards.first()->entry().id;
    const QList<DiaryEntry> shown = list.entries();
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i).id == id) return i;
    }
    return -1;
}

}  // namespace

TEST(VirtualEntryList, ARefreshKeepsTheReaderOnTheSameEntries) {
    struct Case {
        const char* name;
        std::function<void(QList<DiaryEntry>&)> change;
    };
    // Each change touches rows well above the view, which starts at index 100 or later, so a list
    // that kept only its scroll value would shift the cards.
    const std::vector<Case> cases = {
        {"the same entries again", [](QList<DiaryEntry>&) {}},
        {"an entry above trashed", [](QList<DiaryEntry>& e) { e.removeAt(10); }},
        {"an entry above edited",
         [](QList<DiaryEntry>& e) {
             e[20].content = QString(QStringLiteral("more ")).repeated(300);
         }},
        {"a new entry saved at the top",
         [](QList<DiaryEntry>& e) {
             DiaryEntry added = e.first();
             // The copy needs its own id, since cards and entries are matched by id here.
             added.id = QStringLiteral("new");
             e.prepend(added);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<DiaryEntry> entries = unevenEntries(300);
        VirtualEntryList list;
        list.resize(800, 600);
        list.setEntries(entries);
        list.show();
        // Goes down in small steps, reading the scroll value anew each time, so rows pass through
        // the view instead of being jumped over.
        while (indexOfFirstVisible(list) < 100) {
            list.scrollToY(list.verticalScrollBar()->value() + 90);
        }
        const auto before = cardTops(list);
        c.change(entries);
        list.setEntries(entries);
        // Compares whole maps: the same entries must be on screen, each at the same y, not just
        // the first one.
        EXPECT_EQ(cardTops(list), before);
    }
}

TEST(VirtualEntryList, AListNarrowedAndWidenedAgainGuessesNoRowAnew) {
    const QList<DiaryEntry> entries = unevenEntries(300);
    QList<DiaryEntry> narrowed;
    // Keeps indexes 0, 7, 14 up to 294, which is 43 of the 300 entries.
    for (int i = 0; i < entries.size(); i += 7) narrowed << entries[i];
    VirtualEntryList list;
    list.resize(800, 600);
    list.setEntries(entries);
    list.show();
    // The count adds up over the list's life, so an unchanged value after two swaps means that no
    // row was guessed again.
    const int estimated = list.estimatedRowCount();
    list.setEntries(narrowed);
    list.setEntries(entries);
    EXPECT_EQ(list.estimatedRowCount(), estimated);

    // An entry that changed meanwhile is guessed again; the others are not.
    QList<DiaryEntry> edited = entries;
    // Index 1 is not a multiple of 7, so this entry leaves with the narrowed list and comes back
    // with other content; its old height must not be used.
    edited[1].content = QString(QStringLiteral("more ")).repeated(300);
    list.setEntries(narrowed);
    list.setEntries(edited);
    EXPECT_EQ(list.estimatedRowCount(), estimated + 1);
}

TEST(VirtualEntryList, NarrowingByPositionsKeepsTheReaderItsCardsAndTheHeights) {
    const QList<DiaryEntry> entries = unevenEntries(300);
    VirtualEntryList list;
    list.resize(800, 600);
    list.setEntries(entries);
    list.show();
    while (indexOfFirstVisible(list) < 100) list.scrollToY(list.verticalScrollBar()->value() + 90);
    const int first = indexOfFirstVisible(list);
    const QString firstId = entries[first].id;
    const int top = cardTops(list).at(firstId.toStdString());
    // The pointer is kept to check later that the very same card object still shows the first row.
    DiaryCard* card = list.visibleCards().front();
    const int estimated = list.estimatedRowCount();

    // Every third entry goes, the one read stays.
    std::vector<int> rows;
    QStringList expected;
    for (int i = 0; i < entries.size(); ++i) {
        // Drops 1, 4, 7 and so on. If the first visible row falls in that series, as 100 would, it
        // is kept, because its position is what the test measures.
        if (i % 3 == 1 && i != first) continue;
        // The positions index the full entry list and are collected in ascending order, so the
        // expected ids come out in the same order.
        rows.push_back(i);
        expected << entries[i].id;
    }
    list.setEntries(entries, rows, {});
    QStringList shown;
    for (const DiaryEntry& e : list.entries()) shown << e.id;
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(cardTops(list).at(firstId.toStdString()), top);
    EXPECT_EQ(list.visibleCards().front(), card);

    // Widening again passes every position from 0 to 299; the first row must hold its place and no
    // height may be guessed afresh.
    std::vector<int> all(entries.size());
    std::iota(all.begin(), all.end(), 0);
    list.setEntries(entries, all, {});
    EXPECT_EQ(list.entries().size(), entries.size());
    EXPECT_EQ(cardTops(list).at(firstId.toStdString()), top);
    EXPECT_EQ(list.estimatedRowCount(), estimated);
}

TEST(VirtualEntryList, RowsAboutToComeIntoViewHaveTheirCardsMadeWhileIdle) {
    VirtualEntryList list;
    list.resize(800, 600);
    list.setEntries(unevenEntries(300));
    list.show();
    list.scrollToY(2000);
    // Idle turns make the cards of the rows around the view, hidden.
    QMap<DiaryCard*, QString> made;
    // Cards are made in event loop turns, so the test polls. The map is rebuilt on each try, and
    // cards without an entryId are skipped, as they are tied to no entry. More than two beyond the
    // visible ones shows that work is being done ahead.
    ASSERT_TRUE(test::waitUntil([&] {
        made.clear();
        for (DiaryCard* card : list.findChildren<DiaryCard*>()) {
            if (!card->property("entryId").isNull())
                made.insert(card, card->property("entryId").toString());
        }
        return made.size() > list.visibleCards().size() + 2;
    }));
    // Gives the idle work further turns, so that the checks below do not start right after the
    // threshold is crossed.
    QTest::qWait(50);
    for (DiaryCard* card : list.findChildren<DiaryCard*>()) {
        if (!list.visibleCards().contains(card) && !card->property("entryId").isNull())
            EXPECT_FALSE(card->isVisible()) << "a card made ahead is shown";
    }
    // A wheel step down and one up find their rows' cards made.
    for (int y : {2000 + 240, 2000}) {
        // Records which entry each card holds just before the scroll, to tell a card made ahead
        // from one filled during the scroll.
        made.clear();
        for (DiaryCard* card : list.findChildren<DiaryCard*>()) {
            if (!card->property("entryId").isNull())
                made.insert(card, card->property("entryId").toString());
        }
        const int created = list.createdCardCount();
        list.scrollToY(y);
        // An equal count alone would still allow an old card to be refilled, so the loop below
        // also checks that each visible card already held its entry.
        EXPECT_EQ(list.createdCardCount(), created);
        for (DiaryCard* card : list.visibleCards()) {
            ASSERT_TRUE(made.contains(card)) << y;
            EXPECT_EQ(made.value(card), card->entry().id) << y;
        }
        // Lets the list prepare the rows around the new position before the step back up.
        QTest::qWait(50);
    }
}

TEST(VirtualEntryList, TrashingTheFirstVisibleEntryLeavesTheRestInPlace) {
    QList<DiaryEntry> entries = unevenEntries(300);
    VirtualEntryList list;
    list.resize(800, 600);
    list.setEntries(entries);
    list.show();
    while (indexOfFirstVisible(list) < 100) list.scrollToY(list.verticalScrollBar()->value() + 90);
    auto before = cardTops(list);
    const int first = indexOfFirstVisible(list);
    // The trashed entry has no place to keep, so it leaves the expected positions. Cards that
    // newly come into view are not in that map and go unchecked.
    before.erase(entries[first].id.toStdString());
    entries.removeAt(first);
    list.setEntries(entries);
    auto after = cardTops(list);
    for (const auto& [id, top] : before) {
        ASSERT_TRUE(after.count(id)) << id;
        EXPECT_EQ(after[id], top) << id;
    }
}

// The jump to the end is repeated because the maximum can change once the last rows are measured.
// Going up from there, rows above the view get their true heights one after another, and
// correcting them must not show as extra movement on screen.
TEST(VirtualEntryList, ScrollingUpThroughUnmeasuredRowsMovesRowsByTheScrollOnly) {
    VirtualEntryList list;
    list.resize(800, 600);
    list.setEntries(unevenEntries(300));
    list.show();
    // Straight to the end: every row between is still an estimate.
    for (int i = 0; i < 3; ++i) list.scrollToY(list.verticalScrollBar()->maximum());
    ASSERT_GT(indexOfFirstVisible(list), 250);
    constexpr int step = 37;
    int steps = 0;
    while (list.verticalScrollBar()->value() > 0) {
        const auto before = cardTops(list);
        const int from = list.verticalScrollBar()->value();
        list.scrollToY(from - step);
        // The last step may be shorter: from a value of 20 the cards can move only 20, not 37.
        const int moved = std::min(step, from);
        for (const auto& [id, top] : cardTops(list)) {
            // Only cards on screen both before and after the step can be compared; rows that just
            // came in have no earlier position.
            if (before.count(id)) {
                ASSERT_EQ(top, before.at(id) + moved)
                    << "row " << id << " after " << steps << " steps";
            }
        }
        ++steps;
    }
    EXPECT_EQ(indexOfFirstVisible(list), 0);
}

// Cards move under a pointer that stays still while the wheel scrolls; the
// highlight must move with what is under the pointer, not stay on the card
// that was there before.
TEST(VirtualEntryList, TheHoverHighlightFollowsThePointerAfterAScroll) {
    VirtualEntryList list;
    list.resize(800, 600);
    list.setEntries(unevenEntries(60));
    list.show();
    // The pointer position is mapped to the screen, so the window must really be there first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QPoint inView(400, 100);
    QCursor::setPos(list.viewport()->mapToGlobal(inView));
    auto cardUnderPointer = [&]() -> DiaryCard* {
        for (DiaryCard* card : list.visibleCards()) {
            if (card->geometry().contains(inView)) return card;
        }
        return nullptr;
    };
    // A scroll of one pixel makes the list look again at what is under the pointer, without
    // relying on a mouse event from setPos.
    list.scrollToY(list.verticalScrollBar()->value() + 1);
    DiaryCard* first = cardUnderPointer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isHovered());

    // A gap between two cards gives null, so scrolling goes on until a different card lies under
    // the point.
    while (cardUnderPointer() == first || cardUnderPointer() == nullptr) {
        list.scrollToY(list.verticalScrollBar()->value() + 40);
    }
    EXPECT_FALSE(first->isHovered());
    EXPECT_TRUE(cardUnderPointer()->isHovered());
    for (DiaryCard* card : list.visibleCards()) {
        // Checks both directions: the card under the pointer is lit and all other visible cards
        // are not.
        EXPECT_EQ(card->isHovered(), card == cardUnderPointer()) << card->entry().id.toStdString();
    }

    // A pointer outside the list lights nothing.
    QCursor::setPos(list.mapToGlobal(QPoint(-200, -200)));
    // The highlight is checked after another scroll, this time with no card under the pointer.
    list.scrollToY(list.verticalScrollBar()->value() + 40);
    for (DiaryCard* card : list.visibleCards()) EXPECT_FALSE(card->isHovered());
}
