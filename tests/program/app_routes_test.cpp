/*
 * Checks the route table through a router: which page a location gives, what lies below it, and
 * how a pushed page returns its result. Each test builds its own container and router, so no page
 * stack carries over. Results come back through coroutines, so those checks run the event loop
 * until the awaiting code has resumed.
 */
#include "core/container/app_container.h"
#include "kit/app_router.h"
#include "program/app_routes.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

using namespace velmora;

TEST(AppRoutes, EveryLocationResolvesAndUnknownOnesGiveTheErrorPage) {
    AppContainer container;
    AppRouter router(&container, appRouteTable(), routeErrorPage);
    const QStringList known = {"/", "/timeline", "/editor", "/settings", "/trash", "/trash/preview",
                               "/migration", "/camera", "/video-preview", "/image-preview",
                               "/look-back"};
    for (const QString& location : known) {
        router.go(location);
        EXPECT_EQ(router.currentPageKey(), location);
        EXPECT_NE(router.currentPage(), nullptr) << location.toStdString();
    }
    // An unknown location still gives a page, under the key "error" instead of the location asked
    // for.
    router.go(QStringLiteral("/nowhere"));
    EXPECT_EQ(router.currentPageKey(), QStringLiteral("error"));
    EXPECT_EQ(router.currentPage()->objectName(), QStringLiteral("route-error-page"));
    // Its one way out leads home.
    router.currentPage()->show();
    QTest::mouseClick(router.currentPage()->findChild<QWidget*>(QStringLiteral("route-error-home-button")),
                      Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/"));
    // Detail locations slide in; section ones fade up.
    EXPECT_EQ(router.resolve("/camera").back().transition, RouteTransition::detail);
    EXPECT_EQ(router.resolve("/settings").back().transition, RouteTransition::section);
    EXPECT_EQ(transitionTiming(RouteTransition::detail).forwardMs, 220);
    EXPECT_EQ(transitionTiming(RouteTransition::section).reverseMs, 140);
}

TEST(AppRoutes, TrashPreviewIsBuiltOnTopOfTheTrashPage) {
    AppContainer container;
    AppRouter router(&container, appRouteTable(), routeErrorPage);
    router.go(QStringLiteral("/trash/preview"));
    // One go builds two pages, the trash page and the preview above it, so a pop has somewhere to
    // return to.
    ASSERT_EQ(router.depth(), 2);
    router.pop();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/trash"));
}

TEST(AppRoutes, OnlyTheExactVideoQueryOpensVideoMode) {
    AppContainer container;
    AppRouter router(&container, appRouteTable(), routeErrorPage);
    // The value is compared with its case: only "video" opens video mode, while "Video", "VIDEO"
    // and a missing query all give photo.
    const std::vector<std::pair<QString, QString>> cases = {
        {"/camera?mode=video", "video"}, {"/camera?mode=Video", "photo"}, {"/camera?mode=VIDEO", "photo"},
        {"/camera?mode=photo", "photo"}, {"/camera", "photo"}};
    for (const auto& [location, mode] : cases) {
        router.go(location);
        EXPECT_EQ(router.currentPage()->property("cameraMode").toString(), mode) << location.toStdString();
    }
}

TEST(AppRoutes, PushWaitsForTheResultThatPopHandsBack) {
    AppContainer container;
    AppRouter router(&container, appRouteTable(), routeErrorPage);
    QWidget* view = router.view();
    view->resize(600, 400);
    router.go(QStringLiteral("/editor"));
    // Turns null if the editor is destroyed while the camera lies over it, which would fail the
    // comparison after the pop.
    QPointer<QWidget> editor = router.currentPage();
    std::optional<std::any> result;
    // The location is taken by value, so the coroutine keeps its own copy after the caller's
    // temporary is gone.
    auto pushCamera = [&](QString location) -> QCoro::Task<void> {
        result = co_await router.push(location, QStringLiteral("handed"));
    };
    auto waiting = pushCamera(QStringLiteral("/camera?mode=video"));
    // The coroutine has run up to its wait, so the camera is already on the stack while the result
    // is still open.
    EXPECT_EQ(router.depth(), 2);
    EXPECT_FALSE(result.has_value());
    router.pop(QStringLiteral("captured"));
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    // The push handed over "handed" and the pop "captured", so this value can only be the one from
    // pop. any_cast throws unless the stored type is exactly QString.
    EXPECT_EQ(std::any_cast<QString>(*result), QStringLiteral("captured"));
    // The page underneath kept its state (it is the same widget).
    EXPECT_EQ(router.currentPage(), editor.data());

    // A pushed page that is replaced by go resolves with nothing.
    result.reset();
    auto again = pushCamera(QStringLiteral("/camera"));
    // go drops the pushed page without a pop. The waiting push must still resume, or its caller
    // would never continue.
    router.go(QStringLiteral("/"));
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    // Two layers: the optional is filled, so the coroutine has resumed, but the std::any inside is
    // empty because there was no result.
    EXPECT_FALSE(result->has_value());
    delete view;
}
