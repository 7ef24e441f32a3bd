/*
 * Follows audio tiles in diary cards, alone and inside the scrolling list, with a fake player in
 * place of sound. A playing tile has to survive a rebind as long as its recording stays in the
 * entry, has to stop when the recording leaves, and may be refilled when idle. QPointers to the
 * tile and its player tell which objects lived through a change, and they are checked only after
 * pending deletions have been carried out.
 */
#include "ui/widgets/entry_list_preview.h"
#include "ui/widgets/virtual_entry_list.h"

#include "ui/media/audio_attachment_tile.h"

#include "fake_audio_player.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

// The path follows from the id, so "a2" gives /recordings/a2.m4a, which a test below expects the
// player to receive. Images get the same ending.
DiaryMedia attachment(const QString& id, MediaType type) {
    DiaryMedia m;
    m.id = id;
    m.type = type;
    m.path = QStringLiteral("/recordings/") + id + QStringLiteral(".m4a");
    m.durationLabel = QStringLiteral("00:42");
    return m;
}

// The number sets the ids and the age: entry 1 has recording a1 and photo p1 and is dated 07:00,
// one hour before entry 0. The photo gives the cases that hide visual media something to hide.
DiaryEntry withRecording(int n) {
    DiaryEntry e;
    e.id = QStringLiteral("e%1").arg(n);
    e.title = QStringLiteral("Entry %1").arg(n);
    e.content = QStringLiteral("A few words.");
    e.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(-n * 3600);
    e.mood.emoji = QStringLiteral("🙂");
    e.media = {attachment(QStringLiteral("a%1").arg(n), MediaType::audio),
               attachment(QStringLiteral("p%1").arg(n), MediaType::image)};
    return e;
}

// A tile's object name ends in the id of its recording, so a refilled tile is found under the new
// id and no longer under the old one.
AudioAttachmentTile* tileOf(QWidget& parent, const QString& mediaId) {
    return parent.findChild<AudioAttachmentTile*>(QStringLiteral("audio-attachment-tile-") +
                                                  mediaId);
}

// Starting is asynchronous, so the tile is given time to leave its busy state. The function
// returns void because the ASSERT macros require it.
void startPlaying(AudioAttachmentTile* tile) {
    QTest::mouseClick(tile->findChild<QAbstractButton*>(QStringLiteral("audio-play-button")),
                      Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !tile->isBusy(); }));
    ASSERT_EQ(tile->playerState(), AudioPlayerState::playing);
}

class DiaryCardAudioTest : public ::testing::Test {
protected:
    // A fixture member, so it is in place before a test builds its first card and outlives the
    // cards, which are locals of the test bodies.
    test::FakeAudioPlayerFactory players;
};

}  // namespace

TEST_F(DiaryCardAudioTest, ARecordingKeepsPlayingWhileItsCardIsBoundAgain) {
    struct Case {
        const char* name;
        std::function<void(DiaryCard&, DiaryEntry&)> rebind;
    };
    const std::vector<Case> cases = {
        {"the same entry", [](DiaryCard& c, DiaryEntry& e) { c.setEntry(e); }},
        {"the title edited",
         [](DiaryCard& c, DiaryEntry& e) {
             e.title = QStringLiteral("Renamed");
             c.setEntry(e);
         }},
        {"another recording added",
         [](DiaryCard& c, DiaryEntry& e) {
             // Appended after a1 and p1, so the playing recording keeps its place while the card
             // gains a second audio tile.
             e.media.append(attachment(QStringLiteral("extra"), MediaType::audio));
             c.setEntry(e);
         }},
        {"photos hidden", [](DiaryCard& c, DiaryEntry&) { c.setShowVisualMedia(false); }},
        {"the language changed",
         [](DiaryCard& c, DiaryEntry&) {
             // sendEvent() delivers before it returns and does not take ownership, so the event
             // can live on the stack.
             QEvent change(QEvent::LanguageChange);
             QCoreApplication::sendEvent(c.preview(), &change);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryEntry entry = withRecording(1);
        DiaryCard card;
        card.setEntry(entry);
        // The height depends on the entry's content, so the entry is set first.
        card.resize(700, card.heightForWidth(700));
        card.show();
        QPointer<AudioAttachmentTile> tile = tileOf(card, QStringLiteral("a1"));
        ASSERT_TRUE(tile);
        startPlaying(tile);
        // Taken after playback has started, so last is the player this tile is using.
        QPointer<test::FakeAudioPlayer> player = players.last;
        c.rebind(card, entry);
        // deleteLater() only queues the deletion. Without this line a tile already given up would
        // still look alive to its QPointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(tile);
        // The same object, not a new tile for the same recording, which would have lost the
        // playback.
        EXPECT_EQ(tileOf(card, QStringLiteral("a1")), tile.data());
        EXPECT_EQ(tile->playerState(), AudioPlayerState::playing);
        EXPECT_TRUE(player);
    }
}

TEST_F(DiaryCardAudioTest, ARecordingStopsWhenItLeavesTheCard) {
    struct Case {
        const char* name;
        std::function<void(DiaryCard&, DiaryEntry&)> rebind;
    };
    const std::vector<Case> cases = {
        {"recording removed",
         [](DiaryCard& c, DiaryEntry& e) {
             // The recording is the first item, so this drops a1 and leaves the photo.
             e.media.removeFirst();
             c.setEntry(e);
         }},
        {"card bound to another entry",
         [](DiaryCard& c, DiaryEntry&) { c.setEntry(withRecording(2)); }},
        {"card recycled", [](DiaryCard& c, DiaryEntry&) { c.recycle(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryEntry entry = withRecording(1);
        DiaryCard card;
        card.setEntry(entry);
        card.resize(700, card.heightForWidth(700));
        card.show();
        startPlaying(tileOf(card, QStringLiteral("a1")));
        QPointer<test::FakeAudioPlayer> player = players.last;
        c.rebind(card, entry);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The player has to be destroyed, not just paused.
        EXPECT_FALSE(player);
        EXPECT_EQ(tileOf(card, QStringLiteral("a1")), nullptr);
    }
}

// Scrolling binds cards to other entries all the time: an idle recording tile
// is refilled with the next entry's recording rather than built anew.
TEST_F(DiaryCardAudioTest, AnIdleRecordingTileIsRefilledForTheNextEntry) {
    struct Case {
        const char* name;
        std::function<void(DiaryCard&)> rebind;
    };
    const std::vector<Case> cases = {
        {"bound to another entry", [](DiaryCard& c) { c.setEntry(withRecording(2)); }},
        {"recycled, then bound",
         [](DiaryCard& c) {
             // Between the two calls the card has no entry, so the idle tile has to be kept
             // through that state to be used again.
             c.recycle();
             c.setEntry(withRecording(2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryCard card;
        card.setEntry(withRecording(1));
        card.resize(700, card.heightForWidth(700));
        card.show();
        QPointer<AudioAttachmentTile> tile = tileOf(card, QStringLiteral("a1"));
        ASSERT_TRUE(tile);
        c.rebind(card);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tileOf(card, QStringLiteral("a2")), tile.data());
        EXPECT_EQ(tile->media().id, QStringLiteral("a2"));
        EXPECT_EQ(tileOf(card, QStringLiteral("a1")), nullptr);
        // It plays the new recording.
        startPlaying(tile);
        EXPECT_EQ(players.last->lastPath, QStringLiteral("/recordings/a2.m4a"));
    }
}

TEST_F(DiaryCardAudioTest, TheListKeepsPlayingThroughARefreshAndAScroll) {
    QList<DiaryEntry> entries;
    // Enough entries to overflow the 600 pixel view, so that scrolling to the end takes the card
    // of a1 out of sight.
    for (int i = 0; i < 60; ++i) entries << withRecording(i);
    VirtualEntryList list;
    list.resize(800, 600);
    list.setEntries(entries);
    list.show();
    QPointer<AudioAttachmentTile> tile = tileOf(list, QStringLiteral("a1"));
    ASSERT_TRUE(tile);
    startPlaying(tile);
    QPointer<test::FakeAudioPlayer> player = players.last;

    // A save elsewhere: the list gets a new copy of every entry.
    entries[0].title = QStringLiteral("Edited");
    // Only entry 0 differs, so the new copy of entry 1 still holds the recording that is playing.
    list.setEntries(entries);
    list.setShowVisualMedia(false);
    // The list is resized while the playing card is out of view. Its tile must not be handed to
    // another entry in the meantime, since scrolling back has to find the same one still playing.
    list.scrollToY(list.verticalScrollBar()->maximum());
    list.resize(700, 500);
    list.scrollToY(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tileOf(list, QStringLiteral("a1")), tile.data());
    EXPECT_EQ(tile->playerState(), AudioPlayerState::playing);
    EXPECT_TRUE(player);
}

TEST_F(DiaryCardAudioTest, TheBarSeeksByClickAndDragWithoutOpeningTheEntry) {
    DiaryCard card;
    int opened = 0;
    card.setTapAction([&] { ++opened; });
    card.setEntry(withRecording(1));
    card.resize(700, card.heightForWidth(700));
    card.show();
    AudioAttachmentTile* tile = tileOf(card, QStringLiteral("a1"));
    auto* bar = tile->findChild<QWidget*>(QStringLiteral("audio-progress-bar"));
    ASSERT_NE(bar, nullptr);
    // The bar is hidden until there is progress to show, and the height is noted now to measure
    // the growth later.
    EXPECT_FALSE(bar->isVisible());
    const int heightBefore = tile->height();
    startPlaying(tile);
    // Position 0 of 40000 makes the bar measurable: half of its width stands for 20000 and three
    // quarters for 30000.
    players.last->reportProgress(0, 40000);
    // The new height reaches the tile through posted layout events, so they are run twice before
    // any size is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // The tile grew to hold the bar below the button and the status line.
    ASSERT_TRUE(bar->isVisible());
    auto* button = tile->findChild<QWidget*>(QStringLiteral("audio-play-button"));
    auto* status = tile->findChild<QWidget*>(QStringLiteral("audio-status"));
    EXPECT_GT(tile->height(), heightBefore);
    EXPECT_GE(bar->y(), button->geometry().bottom());
    EXPECT_GE(bar->y(), status->geometry().bottom());
    EXPECT_LE(bar->geometry().bottom(), tile->height());

    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 3));
    ASSERT_FALSE(players.last->seeks.isEmpty());
    // The tolerance of 400 is one hundredth of the total, room for the rounding of a click to
    // whole pixels.
    EXPECT_NEAR(players.last->seeks.last(), 20000, 400);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, 3));
    // Built by hand to look like a drag: a move has no button of its own, but the left one is
    // reported as held.
    QMouseEvent move(QEvent::MouseMove, QPointF(bar->width() * 3 / 4, 3),
                     bar->mapToGlobal(QPointF(bar->width() * 3 / 4, 3)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, 3));
    // The press was at a quarter, about 10000, so a last seek near 30000 shows that the end of the
    // drag counts.
    EXPECT_NEAR(players.last->seeks.last(), 30000, 400);
    // A click beside the buttons, inside the tile, stays in the tile too.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() - 4, 4));
    // Covers the play button, the click and drag on the bar and the click in the corner: none of
    // them may reach the card's tap action.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(tile->playerState(), AudioPlayerState::playing);

    // The end of the recording drops the bar again.
    players.last->finish();
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
}
