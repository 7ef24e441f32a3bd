/*
 * These tests press the buttons of an audio tile and check its status text, progress and player
 * state. Most run on a fixture that swaps in fake players, which the test steers through
 * players.last; others use the real player with files written for the purpose. A press only starts
 * a coroutine, so tests wait until the tile is no longer busy, or has reached a state, before they
 * check the outcome. The expected texts depend on the locale, which is therefore set explicitly.
 */
#include "ui/media/audio_attachment_tile.h"

#include "fake_audio_player.h"
#include "media_test_files.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A file that exists: a missing one shows its failure before any press.
QString existingClip() {
    // Being static, the folder outlives the call; a local one would delete the clip on return.
    // Later calls find the file and leave it as it is.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.m4a"));
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) file.write("x");
    return path;
}

// Every recording gets the id a1, so a test that needs two distinct ones has to change an id
// itself.
DiaryMedia recording(std::optional<QString> durationLabel, const QString& path = existingClip()) {
    DiaryMedia m;
    m.id = QStringLiteral("a1");
    m.type = MediaType::audio;
    m.path = path;
    m.durationLabel = std::move(durationLabel);
    return m;
}

// The lookup goes by object name and gives null when no such button exists.
QAbstractButton* playButton(QWidget& tile) {
    return tile.findChild<QAbstractButton*>(QStringLiteral("audio-play-button"));
}

class AudioAttachmentTileTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English)); }
    // A new factory per test, uninstalled when the fixture is destroyed, so the plain TEST cases
    // in this file get the default player.
    test::FakeAudioPlayerFactory players;
};

TEST_F(AudioAttachmentTileTest, StatusFollowsPlaybackAndCompletionResetsIt) {
    AudioAttachmentTile tile(recording(QStringLiteral("00:42")));
    EXPECT_EQ(tile.titleText(), QStringLiteral("Audio 00:42: clip.m4a"));
    EXPECT_EQ(tile.statusText(), QStringLiteral("Ready to play - 00:42"));
    // No progress is known yet, which differs from the 0.0 expected after completion below.
    EXPECT_FALSE(tile.progress().has_value());

    QTest::mouseClick(playButton(tile), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !tile.isBusy(); }));
    ASSERT_TRUE(players.last);
    EXPECT_EQ(players.last->playCalls, 1);
    EXPECT_EQ(players.last->lastPath, existingClip());
    // 3000 of 42000 ms shows as 00:03 / 00:42 and gives a progress of 3/42, about 0.071.
    players.last->reportProgress(3000, 42000);
    EXPECT_EQ(tile.statusText(), QStringLiteral("Playing - 00:03 / 00:42"));
    EXPECT_NEAR(*tile.progress(), 3.0 / 42.0, 1e-9);

    QTest::mouseClick(playButton(tile), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !tile.isBusy(); }));
    EXPECT_EQ(players.last->pauseCalls, 1);
    EXPECT_EQ(tile.statusText(), QStringLiteral("Paused - 00:03 / 00:42"));
    QTest::mouseClick(playButton(tile), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !tile.isBusy(); }));
    EXPECT_EQ(players.last->resumeCalls, 1);

    // The fake reports the completed state and then emits completed(); the tile has to turn that
    // into stopped, with the position back at zero.
    players.last->finish();
    EXPECT_EQ(tile.playerState(), AudioPlayerState::stopped);
    EXPECT_EQ(tile.statusText(), QStringLiteral("Ready to play - 00:42"));
    EXPECT_EQ(*tile.progress(), 0.0);
    // The next press plays from the start again.
    QTest::mouseClick(playButton(tile), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !tile.isBusy(); }));
    // A second play() call shows that the press started over instead of resuming.
    EXPECT_EQ(players.last->playCalls, 2);
}

TEST_F(AudioAttachmentTileTest, WithoutDurationLabelReadyUntilADurationIsKnown) {
    AudioAttachmentTile tile(recording(std::nullopt));
    EXPECT_EQ(tile.statusText(), QStringLiteral("Ready to play"));
    EXPECT_EQ(tile.titleText(), QStringLiteral("Audio: clip.m4a"));
    QTest::mouseClick(playButton(tile), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !tile.isBusy(); }));
    // With neither a label nor a reported duration, the status carries no time at all.
    EXPECT_EQ(tile.statusText(), QStringLiteral("Playing"));
    players.last->report(AudioPlayerState::stopped);
    EXPECT_EQ(tile.statusText(), QStringLiteral("Ready to play"));
    // A duration learned while stopped is shown too, now with the position in front: 0 and 42000
    // ms give 00:00 / 00:42.
    players.last->reportProgress(0, 42000);
    EXPECT_EQ(tile.statusText(), QStringLiteral("Ready to play - 00:00 / 00:42"));

    AudioAttachmentTile chinese(recording(QStringLiteral("00:42")));
    // The locale is changed after construction, so the tile has to build its status anew.
    chinese.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(chinese.statusText(), QStringLiteral("可播放 - 00:42"));
}

TEST_F(AudioAttachmentTileTest, SecondPressIsIgnoredWhileTheFirstRuns) {
    AudioAttachmentTile tile(recording(QStringLiteral("00:42")));
    // This must be set before the first press, because the fake takes the setting over in its
    // constructor and clears it for the next one. Its play() then stays suspended until
    // releaseRequests() is emitted.
    test::FakeAudioPlayer::holdNextRequests = true;
    QTest::mouseClick(playButton(tile), Qt::LeftButton);
    EXPECT_TRUE(tile.isBusy());
    EXPECT_FALSE(playButton(tile)->isEnabled());
    // The button is disabled by now, so this click must not reach the player; the count stays at 1
    // even after the release.
    QTest::mouseClick(playButton(tile), Qt::LeftButton);
    EXPECT_EQ(players.last->playCalls, 1);
    Q_EMIT players.last->releaseRequests();
    ASSERT_TRUE(test::waitUntil([&] { return !tile.isBusy(); }));
    EXPECT_TRUE(playButton(tile)->isEnabled());
    EXPECT_EQ(players.last->playCalls, 1);
    // No progress was reported, so the label's 00:42 stands alone, without a position.
    EXPECT_EQ(tile.statusText(), QStringLiteral("Playing - 00:42"));
}

TEST_F(AudioAttachmentTileTest, FailureShowsInTheStatusAndTheTileStaysUsable) {
    AudioAttachmentTile tile(recording(QStringLiteral("00:42")));
    test::FakeAudioPlayer::nextFailure = QStringLiteral("device busy");
    QTest::mouseClick(playButton(tile), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !tile.isBusy(); }));
    EXPECT_EQ(tile.statusText(), QStringLiteral("Playback failed: device busy"));
    EXPECT_TRUE(playButton(tile)->isEnabled());
    // The failure was copied into this player and would be thrown by every further play(), so it
    // is cleared here before the retry.
    players.last->failure.reset();
    QTest::mouseClick(playButton(tile), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !tile.isBusy(); }));
    EXPECT_EQ(tile.statusText(), QStringLiteral("Playing - 00:42"));
}

// Without the fixture no fake is installed, so the reasons come from the real player. Three files
// in two languages make six cases; the damaged file and the plain text share one message.
TEST(AudioAttachmentTileRealPlayerTest, AFailureNamesItsReasonInTheUsersLanguage) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // EXPECT is used because ASSERT returns without a value, which a lambda that gives back
        // the path cannot do. The file is closed when the lambda ends, so its bytes are written
        // out before a tile opens it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString damaged =
        write("damaged.m4a", QByteArray("\x00\x00\x00\x18ftypM4A ", 12) + QByteArray(4000, '\x5a'));
    const QString unplayable = write("notes.wav", QByteArray("just some text, not sound\n"));
    const QString missing = dir.filePath(QStringLiteral("gone.m4a"));
    struct Case {
        QString path;
        QLocale locale;
        QString expected;
    };
    const QLocale en(QLocale::English), zh(QLocale::Chinese, QLocale::China);
    const std::vector<Case> cases = {
        {missing, en, QStringLiteral("Playback failed: file not found")},
        {missing, zh, QStringLiteral("播放失败：找不到文件")},
        {damaged, en, QStringLiteral("Playback failed: damaged file or unsupported format")},
        {damaged, zh, QStringLiteral("播放失败：文件已损坏或格式不受支持")},
        {unplayable, en, QStringLiteral("Playback failed: damaged file or unsupported format")},
        {unplayable, zh, QStringLiteral("播放失败：文件已损坏或格式不受支持")},
    };
    for (const Case& c : cases) {
        // Names the path and locale in any failure message, since all cases share the same checks.
        SCOPED_TRACE(c.path.toStdString() + " " + c.locale.name().toStdString());
        AudioAttachmentTile tile(recording(QStringLiteral("00:05"), c.path));
        tile.setLocale(c.locale);
        QTest::mouseClick(playButton(tile), Qt::LeftButton);
        // The real engine gets 20 seconds instead of the default 5.
        ASSERT_TRUE(test::waitUntil([&] { return !tile.isBusy(); }, 20000));
        EXPECT_EQ(tile.statusText(), c.expected);
    }
}

TEST_F(AudioAttachmentTileTest, NoSoundDeviceIsNamedAndAMissingFileShowsAtOnce) {
    AudioAttachmentTile tile(recording(QStringLiteral("00:42")));
    tile.setLocale(QLocale(QLocale::English));
    // The fake throws this with the message "engine text", yet the status must show the tile's own
    // wording for the reason.
    test::FakeAudioPlayer::nextMediaFailure = MediaFailure::noSoundDevice;
    QTest::mouseClick(playButton(tile), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !tile.isBusy(); }));
    EXPECT_EQ(tile.statusText(), QStringLiteral("Playback failed: no sound device"));
    // Switching the language after the failure must translate the message already shown, without
    // another press.
    tile.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(tile.statusText(), QStringLiteral("播放失败：没有可用的声音设备"));

    QTemporaryDir dir;
    // No press here: the status names the missing file as soon as the tile is built.
    AudioAttachmentTile missing(recording(QStringLiteral("00:42"), dir.filePath("gone.m4a")));
    EXPECT_EQ(missing.statusText(), QStringLiteral("Playback failed: file not found"));
}

TEST_F(AudioAttachmentTileTest, StartingOneRecordingPausesTheOneThatPlays) {
    DiaryMedia second = recording(QStringLiteral("00:10"));
    // Both tiles use the same clip, so the id is what tells the recordings apart.
    second.id = QStringLiteral("a2");
    AudioAttachmentTile first(recording(QStringLiteral("00:42")));
    AudioAttachmentTile other(second);
    QTest::mouseClick(playButton(first), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return first.playerState() == AudioPlayerState::playing; }));
    // Kept before the second press, because the other tile's player then replaces players.last.
    QPointer<test::FakeAudioPlayer> firstPlayer = players.last;
    QTest::mouseClick(playButton(other), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return other.playerState() == AudioPlayerState::playing; }));
    // Checked without a further wait: the first must already be paused once the second plays.
    EXPECT_EQ(first.playerState(), AudioPlayerState::paused);
    EXPECT_EQ(firstPlayer->pauseCalls, 1);
    // Resuming the first pauses the second in turn.
    QTest::mouseClick(playButton(first), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return first.playerState() == AudioPlayerState::playing; }));
    EXPECT_EQ(other.playerState(), AudioPlayerState::paused);
}

TEST(AudioAttachmentTileRealPlayerTest, PlaysARecordingToItsEndThroughTheSoundServer) {
    QLocale::setDefault(QLocale(QLocale::English));
    // Needs a real output and a generated sound file; where either is lacking, the test is skipped
    // rather than failed.
    if (QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "no sound output (no sound server)";
    QTemporaryDir dir;
    const auto wav = test::makeTestAudio(dir.filePath("half.wav"));
    if (!wav) GTEST_SKIP() << "gst-launch-1.0 cannot make a WAV file here";
    AudioAttachmentTile tile(recording(QStringLiteral("00:01"), *wav));
    QTest::mouseClick(playButton(tile), Qt::LeftButton);
    ASSERT_TRUE(
        test::waitUntil([&] { return tile.playerState() == AudioPlayerState::playing; }, 15000))
        << tile.statusText().toStdString();
    // Only the beginning is compared, as the time behind it depends on how far playback has got.
    EXPECT_TRUE(tile.statusText().startsWith(QStringLiteral("Playing - ")));
    // One second of sound: completion brings the tile back to the start.
    ASSERT_TRUE(
        test::waitUntil([&] { return tile.playerState() == AudioPlayerState::stopped; }, 15000));
    EXPECT_EQ(tile.statusText(), QStringLiteral("Ready to play - 00:01"));
    // An absent progress counts as zero here, unlike in the fake player's test, which requires a
    // value.
    EXPECT_EQ(tile.progress().value_or(0), 0.0);
}

TEST_F(AudioAttachmentTileTest, RemoveButtonOnlyWithARemoveAction) {
    AudioAttachmentTile plain(recording(std::nullopt));
    // Without a remove action the button is not created at all, rather than hidden or disabled.
    EXPECT_EQ(plain.findChild<QAbstractButton*>(QStringLiteral("audio-remove-button")), nullptr);
    int removed = 0;
    AudioAttachmentTile editable(recording(std::nullopt), [&] { ++removed; });
    auto* remove = editable.findChild<QAbstractButton*>(QStringLiteral("audio-remove-button"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(removed, 1);
}

// Part seconds are cut off, not rounded: 3999 ms gives 00:03. Minutes run on past an hour: 75 * 60
// + 5 seconds is 4505000 ms and gives 75:05, not 1:15:05.
TEST(AudioAttachmentTileFormatTest, MinutesAndSecondsWithoutWrapping) {
    EXPECT_EQ(AudioAttachmentTile::formatDuration(0), QStringLiteral("00:00"));
    EXPECT_EQ(AudioAttachmentTile::formatDuration(3999), QStringLiteral("00:03"));
    EXPECT_EQ(AudioAttachmentTile::formatDuration(42000), QStringLiteral("00:42"));
    EXPECT_EQ(AudioAttachmentTile::formatDuration((75 * 60 + 5) * 1000), QStringLiteral("75:05"));
}

}  // namespace
}  // namespace velmora
