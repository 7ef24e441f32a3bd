#include "ui/widgets/entry_list_preview.h"
#include "ui/widgets/virtual_entry_list.h"

#include "ui/media/audio_attachment_tile.h"

#include "fake_audio_player.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

DiaryMedia attachment(const QString& id, MediaType type) {
    DiaryMedia m;
    m.id = id;
    m.type = type;
    m.path = QStringLiteral("/recordings/") + id + QStringLiteral(".m4a");
    m.durationLabel = QStringLiteral("00:42");
    return m;
}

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

AudioAttachmentTile* tileOf(QWidget& parent, const QString& mediaId) {
    return parent.findChild<AudioAttachmentTile*>(QStringLiteral("audio-attachment-tile-") +
                                                  mediaId);
}

void startPlaying(AudioAttachmentTile* tile) {
    QTest::mouseClick(tile->findChild<QAbstractButton*>(QStringLiteral("audio-play-button")),
                      Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !tile->isBusy(); }));
    ASSERT_EQ(tile->playerState(), AudioPlayerState::playing);
}

class DiaryCardAudioTest : public ::testing::Test {
protected:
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
             e.media.append(attachment(QStringLiteral("extra"), MediaType::audio));
             c.setEntry(e);
         }},
        {"photos hidden", [](DiaryCard& c, DiaryEntry&) { c.setShowVisualMedia(false); }},
        {"the language changed",
         [](DiaryCard& c, DiaryEntry&) {
             QEvent change(QEvent::LanguageChange);
             QCoreApplication::sendEvent(c.preview(), &change);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryEntry entry = withRecording(1);
        DiaryCard card;
        card.setEntry(entry);
        card.resize(700, card.heightForWidth(700));
        card.show();
        QPointer<AudioAttachmentTile> tile = tileOf(card, QStringLiteral("a1"));
        ASSERT_TRUE(tile);
        startPlaying(tile);
        QPointer<test::FakeAudioPlayer> player = players.last;
        c.rebind(card, entry);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(tile);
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
        EXPECT_FALSE(player);
        EXPECT_EQ(tileOf(card, QStringLiteral("a1")), nullptr);
    }
}

TEST_F(DiaryCardAudioTest, TheListKeepsPlayingThroughARefreshAndStopsWhatScrollsAway) {
    QList<DiaryEntry> entries;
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
    list.setEntries(entries);
    list.setShowVisualMedia(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->playerState(), AudioPlayerState::playing);
    EXPECT_TRUE(player);

    list.scrollToY(list.verticalScrollBar()->maximum());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(player);
    EXPECT_EQ(tileOf(list, QStringLiteral("a1")), nullptr);
}
