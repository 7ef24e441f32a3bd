/*
 * Checks the header shared by the image preview, video preview and camera pages, and how the
 * preview pages change language. The first test pushes the pages through a real router, compares
 * titles and expects the back button to pop them. The second builds the pages without pushing
 * them, so that they outlive their router. The last constructs the preview pages directly, with no
 * media, and switches their locale.
 */
#include "ui/pages/image_preview_page.h"
#include "ui/pages/media_preview_parts.h"
#include "ui/pages/route_pages.h"
#include "ui/pages/video_preview_page.h"

#include "core/localization/app_strings.h"
#include "kit/action_button.h"
#include "kit/app_router.h"

#include "test_support.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

// The path names no real file, so the header has to appear even though there is nothing to load.
DiaryMedia media(MediaType type) {
    DiaryMedia m;
    m.id = QStringLiteral("m1");
    m.type = type;
    m.path = QStringLiteral("/nonexistent/m1");
    return m;
}

// The root is a bare widget without a header, which gives the back button a page to return to.
std::vector<RouteDefinition> routes() {
    const auto T = RouteTransition::detail;
    return {
        {QStringLiteral("/"),
         {},
         RouteTransition::section,
         [](const PageContext&) { return new QWidget; }},
        {QStringLiteral("/image-preview"), {}, T, createImagePreviewPage},
        {QStringLiteral("/video-preview"), {}, T, createVideoPreviewPage},
        {QStringLiteral("/camera"), {}, T, createCameraCapturePage},
    };
}

// The preview pages and the stand-in detail page carry the same header, and
// its back button leaves the page.
TEST(DetailPageHeaderTest, DetailPagesShareTheHeaderAndBackPops) {
    // The expected titles are English, so the default locale is fixed rather than taken from the
    // machine.
    QLocale::setDefault(QLocale(QLocale::English));
    struct Case {
        QString location;
        std::any extra;
        QString title;
    };
    const AppStrings s(QLocale(QLocale::English));
    const std::vector<Case> cases{
        {QStringLiteral("/image-preview"), media(MediaType::image), s.imagePreviewPageTitle()},
        {QStringLiteral("/video-preview"), media(MediaType::video), s.videoPreviewPageTitle()},
        {QStringLiteral("/camera"), {}, s.cameraCapture()},
    };
    AppRouter router(nullptr, routes());
    router.view()->resize(800, 600);
    router.go(QStringLiteral("/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        auto pushed = router.push(c.location, c.extra);
        ASSERT_EQ(router.depth(), 2);
        const auto headers = router.currentPage()->findChildren<DetailPageHeader*>();
        ASSERT_EQ(headers.size(), 1);
        EXPECT_EQ(headers[0]->title(), c.title);
        headers[0]->backButton()->click();
        // Depth must be back at 1 before the next case, since each push is expected to give
        // exactly 2.
        ASSERT_TRUE(test::waitUntil([&] { return router.depth() == 1; }));
    }
}

TEST(DetailPageHeaderTest, BackAfterTheRouterIsGoneDoesNothing) {
    for (PageBuilder build :
         {PageBuilder(createImagePreviewPage), PageBuilder(createVideoPreviewPage),
          PageBuilder(createCameraCapturePage)}) {
        auto router = std::make_unique<AppRouter>(nullptr, routes());
        PageContext context;
        context.router = router.get();
        // The page is owned here and not by the router, so it survives the reset below and its
        // back button can be clicked with no router left.
        std::unique_ptr<QWidget> page(build(context));
        router.reset();
        auto* header = page->findChild<DetailPageHeader*>();
        ASSERT_NE(header, nullptr);
        header->backButton()->click();
    }
}

// A preview page sets its title and empty text again in the language it is
// switched to.
TEST(DetailPageHeaderTest, PreviewPagesFollowALocaleChange) {
    QLocale::setDefault(QLocale(QLocale::English));
    const AppStrings zh(QLocale(QLocale::Chinese));
    // Without media the pages show their empty labels, whose texts are checked below along with
    // the titles.
    ImagePreviewPage image(std::nullopt);
    VideoPreviewPage video(std::nullopt);
    image.setLocale(QLocale(QLocale::Chinese));
    video.setLocale(QLocale(QLocale::Chinese));
    EXPECT_EQ(image.title(), zh.imagePreviewPageTitle());
    EXPECT_EQ(video.title(), zh.videoPreviewPageTitle());
    auto* imageEmpty = image.findChild<QLabel*>(QStringLiteral("image-preview-empty"));
    auto* videoEmpty = video.findChild<QLabel*>(QStringLiteral("video-preview-empty"));
    ASSERT_NE(imageEmpty, nullptr);
    ASSERT_NE(videoEmpty, nullptr);
    EXPECT_EQ(imageEmpty->text(), zh.noImageSelected());
    EXPECT_EQ(videoEmpty->text(), zh.noVideoSelected());
}

}  // namespace
}  // namespace velmora
