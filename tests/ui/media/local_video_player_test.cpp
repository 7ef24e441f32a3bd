/*
 * Plays a generated clip and missing files through the video player widget and checks its phases,
 * the frame it shows and the text of its errors. A player begins in the opening phase and leaves
 * it later, for shown or failed, so the tests wait on the phase before they look at anything else.
 * Tests that need a real clip are skipped where GStreamer cannot make or decode one.
 */
#include "ui/media/local_video_player.h"

#include "media_test_files.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(LocalVideoPlayerTest, ShowsTheFirstFrameWithoutPlaying) {
    QTemporaryDir dir;
    const auto clip = test::makeTestVideo(dir.filePath("red.mp4"), QStringLiteral("red"));
    if (!clip) GTEST_SKIP() << "gst-launch-1.0 cannot make an H.264 clip here";
    LocalVideoPlayer player(*clip, true, VideoFit::contain);
    player.resize(320, 180);
    EXPECT_EQ(player.phase(), LocalVideoPlayer::Phase::opening);
    // Waits for the end of opening rather than for shown, so that a failed decode ends the wait at
    // once and can be told apart below.
    ASSERT_TRUE(
        test::waitUntil([&] { return player.phase() != LocalVideoPlayer::Phase::opening; }, 20000));
    if (player.phase() == LocalVideoPlayer::Phase::failed) {
        GTEST_SKIP() << "GStreamer cannot decode here: " << player.errorText().toStdString();
    }
    const QImage frame = player.currentFrame();
    ASSERT_FALSE(frame.isNull());
    // H.264 is lossy, so the red is compared with a bound and not with an exact value.
    EXPECT_GT(frame.pixelColor(frame.width() / 2, frame.height() / 2).red(), 200);
    EXPECT_FALSE(player.player()->isPlaying());
    EXPECT_NE(player.findChild<QWidget*>(QStringLiteral("video-controls")), nullptr);
    // What is on screen is that frame: red in the middle, black bars beside it.
    const QImage shot = player.grab().toImage();
    EXPECT_GT(shot.pixelColor(160, 60).red(), 200);
    EXPECT_EQ(shot.pixelColor(5, 60), QColor(Qt::black));

    // Without controls there is nothing to start it with.
    LocalVideoPlayer tile(*clip, false, VideoFit::cover);
    // Decoding has been shown to work by now, so here anything but a shown frame is a failure and
    // not a reason to skip.
    ASSERT_TRUE(
        test::waitUntil([&] { return tile.phase() == LocalVideoPlayer::Phase::shown; }, 20000));
    EXPECT_EQ(tile.findChild<QWidget*>(QStringLiteral("video-controls")), nullptr);
}

TEST(LocalVideoPlayerTest, MissingFileShowsTheErrorAndANewPathStartsOver) {
    LocalVideoPlayer player(QStringLiteral("/nonexistent/v.mp4"), true, VideoFit::contain);
    QLocale::setDefault(QLocale(QLocale::English));
    ASSERT_TRUE(test::waitUntil([&] { return player.phase() == LocalVideoPlayer::Phase::failed; }));
    // The reason in the user's language, never the path.
    EXPECT_EQ(player.errorText(), QStringLiteral("Playback failed: file not found"));
    VideoPlayer* first = player.player();
    player.setPath(QStringLiteral("/nonexistent/v.mp4"));
    // Setting the path already in use keeps the same player and its failure; a different path
    // replaces the player and opens afresh.
    EXPECT_EQ(player.player(), first);
    EXPECT_EQ(player.phase(), LocalVideoPlayer::Phase::failed);
    player.setPath(QStringLiteral("/nonexistent/w.mp4"));
    EXPECT_NE(player.player(), first);
    ASSERT_TRUE(test::waitUntil([&] { return player.phase() == LocalVideoPlayer::Phase::failed; }));
    // The error text follows the widget's locale even after the failure has happened, without
    // opening the file again.
    player.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(player.errorText(), QStringLiteral("播放失败：找不到文件"));
}

}  // namespace
}  // namespace velmora
