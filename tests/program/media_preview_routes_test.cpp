/*
 * Pushes the two preview routes with a value attached and checks the page built from it. A
 * DiaryMedia value reaches the image page, whose back button pops the route, while a value of
 * another type still builds the video page, only without media.
 */
#include "core/container/app_container.h"
#include "kit/app_router.h"
#include "program/app_routes.h"
#include "kit/action_button.h"
#include "ui/pages/image_preview_page.h"
#include "ui/pages/video_preview_page.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(MediaPreviewRoutesTest, PagesAreBuiltFromTheNavigationValueAndGoBack) {
    AppContainer container;
    AppRouter router(&container, appRouteTable(), routeErrorPage);
    router.view()->resize(800, 600);
    router.go(QStringLiteral("/"));
    DiaryMedia media;
    media.id = QStringLiteral("m1");
    // No such file is needed, since only the value handed to the page is checked.
    media.path = QStringLiteral("/nonexistent.png");

    auto pushed = router.push(QStringLiteral("/image-preview"), media);
    auto* image = qobject_cast<ImagePreviewPage*>(router.currentPage());
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->data().has_value());
    EXPECT_EQ(image->data()->media.id, QStringLiteral("m1"));
    EXPECT_FALSE(image->data()->entryTime.has_value());
    image->backButton()->click();
    // Depth 1 means that only "/" is left on the stack.
    ASSERT_TRUE(test::waitUntil([&] { return router.depth() == 1; }));

    auto video = router.push(QStringLiteral("/video-preview"), QStringLiteral("not a media item"));
    auto* page = qobject_cast<VideoPreviewPage*>(router.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->media().has_value());
}

}  // namespace
}  // namespace velmora
