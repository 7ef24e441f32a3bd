/*
 * Builds the preview page from a DiaryMedia or from untyped route data, then checks the texts and
 * the player it exposes. One page lacks the optional values, a second is built from the same media
 * once they are filled in, and a third gets no media at all.
 */
#include "ui/pages/video_preview_page.h"

#include "ui/media/local_video_player.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(VideoPreviewPageTest, MissingValuesReadNotProvidedWithoutEntryFallback) {
    QLocale::setDefault(QLocale(QLocale::English));
    DiaryMedia video;
    video.id = QStringLiteral("v");
    video.type = MediaType::video;
    video.path = QStringLiteral("/nonexistent/v.mp4");
    // Spaces instead of an empty string: the page has to trim before it decides that a location is
    // missing.
    video.location = QStringLiteral("  ");
    VideoPreviewPage page(video);
    EXPECT_EQ(page.title(), QStringLiteral("Video preview"));
    EXPECT_EQ(page.capturedAtValue(), QStringLiteral("Not provided"));
    EXPECT_EQ(page.durationValue(), QStringLiteral("Not provided"));
    EXPECT_EQ(page.locationValue(), QStringLiteral("Not provided"));
    ASSERT_NE(page.player(), nullptr);
    EXPECT_TRUE(page.player()->showsControls());
    EXPECT_EQ(page.player()->fit(), VideoFit::contain);

    video.capturedAt = QDateTime(QDate(2026, 2, 3), QTime(4, 5));
    video.durationLabel = QStringLiteral("01:10");
    video.location = QStringLiteral(" Lake ");
    VideoPreviewPage filled(video);
    EXPECT_EQ(filled.capturedAtValue(), QStringLiteral("2026-02-03 04:05"));
    EXPECT_EQ(filled.durationValue(), QStringLiteral("01:10"));
    EXPECT_EQ(filled.locationValue(), QStringLiteral("Lake"));
    EXPECT_EQ(filled.findChild<QLabel*>(QStringLiteral("video-preview-duration-label"))->text(),
              QStringLiteral("Video duration"));
}

TEST(VideoPreviewPageTest, WithoutMediaShowsTheEmptyText) {
    QLocale::setDefault(QLocale(QLocale::English));
    // An int is not a DiaryMedia, so the conversion has to come back without media rather than
    // throw. An any that does hold a DiaryMedia converts even when its fields are all defaults, as
    // the last check shows.
    VideoPreviewPage page(VideoPreviewPage::mediaFromRouteExtra(std::any(42)));
    auto* empty = page.findChild<QLabel*>(QStringLiteral("video-preview-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No video selected for preview."));
    EXPECT_EQ(page.player(), nullptr);
    EXPECT_TRUE(VideoPreviewPage::mediaFromRouteExtra(std::any(DiaryMedia{})).has_value());
}

}  // namespace
}  // namespace velmora
