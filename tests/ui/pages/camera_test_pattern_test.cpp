#include "ui/media/test_pattern_camera.h"

#include "test_support.h"

#include <QImageReader>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The stand-in camera gives a real JPEG photo and an MPEG-4 video that plays.
TEST(CameraTestPatternTest, TakesARealPhotoAndRecordsAPlayableVideo) {
    // The player's and the encoder's threads outlive the test in a state the
    // leak checker's stop-the-world cannot handle.
    test::skipLeakCheck();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TestPatternCameraService service(1);
    const auto cameras = test::await(service.availableCameras());
    ASSERT_EQ(cameras.size(), 1);
    std::unique_ptr<CameraController> camera =
        service.createController(cameras.first(), CameraResolutionPreset::high);
    test::await(camera->initialize());
    ASSERT_TRUE(camera->isInitialized());
    EXPECT_EQ(camera->previewFrame().size(), camera->previewSize());

    const QString photo = test::await(camera->takePicture(folder.filePath("photo.jpg")));
    QImageReader reader(photo);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.read().size(), camera->previewSize());

    test::await(camera->prepareForVideoRecording());
    test::await(camera->startVideoRecording(folder.filePath("video.mp4")));
    EXPECT_TRUE(camera->isRecordingVideo());
    test::waitUntil([] { return false; }, 1200);
    const QString video = test::await(camera->stopVideoRecording(), 30000);
    EXPECT_FALSE(camera->isRecordingVideo());
    camera->release();

    QMediaPlayer player;
    player.setSource(QUrl::fromLocalFile(video));
    ASSERT_TRUE(test::waitUntil([&] { return player.duration() > 0; }, 15000))
        << player.errorString().toStdString();
    EXPECT_EQ(player.error(), QMediaPlayer::NoError);
}

}  // namespace
}  // namespace velmora
