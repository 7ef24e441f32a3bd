/*
 * Drives an AppRouter over a small route table and watches its page stack, the running transitions
 * and the lifetime of the page widgets. go sets the stack for a location, push adds a page and
 * completes when that page is popped, and maybePop asks the page's guard first. Coroutines started
 * here run at once up to their first real wait, so a test can look at the stack while a push or a
 * question is still open. QPointers show when a page is really destroyed, which happens only as
 * events are handled.
 */
#include "kit/app_router.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsEffect>
#include <QSignalSpy>
#include <QVariantAnimation>

#include <qcoro/qcorosignal.h>

using namespace velmora;

namespace {

// A few plain pages: two sections and a detail page built on top of one of them.
std::vector<RouteDefinition> plainRoutes() {
    // The page key becomes the object name, so a page can be told apart while debugging.
    auto page = [](const PageContext& context) -> QWidget* {
        auto* widget = new QWidget;
        widget->setObjectName(context.match.pageKey);
        return widget;
    };
    using T = RouteTransition;
    // The second field names the page below: going to /list/item builds /list at index 0 and the
    // item on top. /preview has none, so it is pushed over whatever is shown.
    return {
        {QStringLiteral("/"), {}, T::section, page},
        {QStringLiteral("/list"), {}, T::section, page},
        {QStringLiteral("/list/item"), QStringLiteral("/list"), T::detail, page},
        {QStringLiteral("/preview"), {}, T::detail, page},
    };
}

// A router whose page stack is on screen, as in the program.
struct ShownRouter {
    ShownRouter() : router(nullptr, plainRoutes()), view(router.view()) {
        view->resize(600, 400);
        view->show();
    }
    // Runs before the members are destroyed, so the view goes while the router still exists. If
    // the view is already gone the pointer is null and the delete does nothing.
    ~ShownRouter() { delete view.data(); }
    AppRouter router;
    QPointer<QWidget> view;
};

// Searches all descendants of the page and returns null when nothing is running.
QVariantAnimation* runningTransition(QWidget* page) {
    for (auto* animation : page->findChildren<QVariantAnimation*>()) {
        if (animation->state() == QAbstractAnimation::Running) return animation;
    }
    return nullptr;
}

}  // namespace

TEST(AppRouter, TheFirstPageAppearsWithoutATransition) {
    ShownRouter shown;
    shown.router.go(QStringLiteral("/"));
    QWidget* first = shown.router.currentPage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->graphicsEffect(), nullptr);
    EXPECT_EQ(runningTransition(first), nullptr);
    // With no transition the page must have its final place at once, before any event is handled.
    EXPECT_EQ(first->geometry(), shown.view->rect());
    EXPECT_TRUE(first->isVisible());

    // Later pages still come in with their transition.
    shown.router.go(QStringLiteral("/list"));
    EXPECT_NE(runningTransition(shown.router.currentPage()), nullptr);
}

TEST(AppRouter, GoingToTheCurrentLocationKeepsThePages) {
    ShownRouter shown;
    // One location has a single page, where top and bottom are the same widget; the other has two,
    // so the page below is checked too.
    for (const QString location : {QStringLiteral("/list"), QStringLiteral("/list/item?id=3")}) {
        shown.router.go(location);
        QPointer<QWidget> top = shown.router.currentPage();
        QPointer<QWidget> bottom = shown.router.pageAt(0);
        top->setProperty("scrolled", 120);
        // Created after the first go, so it counts only signals from the repeated one.
        QSignalSpy changes(&shown.router, &AppRouter::locationChanged);
        shown.router.go(location);
        EXPECT_EQ(shown.router.currentPage(), top.data()) << location.toStdString();
        EXPECT_EQ(shown.router.pageAt(0), bottom.data()) << location.toStdString();
        EXPECT_EQ(top->property("scrolled").toInt(), 120);
        EXPECT_EQ(changes.count(), 0);
        // Nothing is taken away later either.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Pages dropped with deleteLater would live on until their delete event; sending those
        // events first makes such a loss visible here.
        EXPECT_TRUE(top && bottom) << location.toStdString();
    }
    // Another query is another location.
    QPointer<QWidget> item = shown.router.currentPage();
    shown.router.go(QStringLiteral("/list/item?id=4"));
    EXPECT_NE(shown.router.currentPage(), item.data());
    // A handed object asks for a page built from it, even at the same location.
    item = shown.router.currentPage();
    shown.router.go(QStringLiteral("/list/item?id=4"), QStringLiteral("another entry"));
    EXPECT_NE(shown.router.currentPage(), item.data());
}

TEST(AppRouter, PoppingWhileThePageStillComesInLeavesThePageBelowShown) {
    ShownRouter shown;
    shown.router.go(QStringLiteral("/"));
    QPointer<QWidget> home = shown.router.currentPage();
    std::optional<std::any> result;
    // The coroutine uses the lambda's captures after it is suspended, so both the lambda and the
    // returned task are kept in variables until the push completes.
    auto open = [&]() -> QCoro::Task<void> {
        result = co_await shown.router.push(QStringLiteral("/preview"));
    };
    auto opening = open();
    QPointer<QWidget> preview = shown.router.currentPage();
    ASSERT_NE(preview.data(), home.data());
    // The forward transition is about to end when back is pressed.
    QVariantAnimation* forward = runningTransition(preview);
    ASSERT_NE(forward, nullptr);
    // One millisecond is left, so the end of the forward transition falls into the time of the
    // pop. Clean-up meant for the finished push must not hide the page below.
    forward->setCurrentTime(forward->duration() - 1);
    shown.router.pop();
    ASSERT_TRUE(test::waitUntil([&] { return !preview; }));
    // A pop without a result still completes the push.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(shown.router.currentPage(), home.data());
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(home->geometry(), shown.view->rect());
    EXPECT_EQ(home->graphicsEffect(), nullptr);
}

TEST(AppRouter, PagesNeverPlacedInAViewGoWithTheRouter) {
    QPointer<QWidget> bottom, top;
    {
        // view() is not called here, so no view takes the pages in.
        AppRouter router(nullptr, plainRoutes());
        router.go(QStringLiteral("/list/item"));
        bottom = router.pageAt(0);
        top = router.currentPage();
        ASSERT_TRUE(bottom && top);
    }
    // They would otherwise stay on as windows of their own, holding on to what the router handed
    // them.
    ASSERT_TRUE(test::waitUntil([&] { return !bottom && !top; }));
}

TEST(AppRouter, AGuardedPageIsPoppedOnlyWhenItsGuardAllows) {
    struct Case {
        const char* name;
        bool allow;
        bool replacedMeanwhile;  // the stack moved on while the question was open
        bool popped;
    };
    for (const Case& c : std::vector<Case>{{"stays", false, false, false},
                                           {"leaves", true, false, true},
                                           {"moved on", true, true, false}}) {
        // Each case gets a new router with /preview pushed over /list, hence a depth of 2.
        AppRouter router(nullptr, plainRoutes());
        router.go(QStringLiteral("/list"));
        std::optional<std::any> pushed;
        auto open = [&]() -> QCoro::Task<void> {
            pushed = co_await router.push(QStringLiteral("/preview"));
        };
        auto opening = open();
        QWidget* page = router.currentPage();
        QAction answerer;  // its trigger releases the guard's answer
        int asked = 0;
        // The guard stays suspended until the action is triggered, which leaves the question open
        // for as long as the test needs.
        router.setPopGuard(page, [&]() -> QCoro::Task<bool> {
            ++asked;
            co_await qCoro(&answerer, &QAction::triggered);
            co_return c.allow;
        });
        std::optional<bool> answer;
        auto close = [&]() -> QCoro::Task<void> {
            answer = co_await router.maybePop(QStringLiteral("done"));
        };
        auto closing = close();
        // The guard has been asked before maybePop first waits, and the page stays while the
        // answer is open.
        EXPECT_EQ(asked, 1) << c.name;
        EXPECT_EQ(router.depth(), 2) << c.name;
        // go replaces the stack under the open question. The guard then says yes, but its page is
        // no longer there to pop, so the answer must be false and the location must stay "/".
        if (c.replacedMeanwhile) router.go(QStringLiteral("/"));
        answerer.trigger();
        ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); })) << c.name;
        EXPECT_EQ(*answer, c.popped) << c.name;
        EXPECT_EQ(router.currentLocation(),
                  c.replacedMeanwhile ? "/" : (c.popped ? "/list" : "/preview"))
            << c.name;
        if (c.popped) {
            ASSERT_TRUE(test::waitUntil([&] { return pushed.has_value(); }));
            // The value given to maybePop reaches the waiting push as the same type; any_cast
            // would throw on another.
            EXPECT_EQ(std::any_cast<QString>(*pushed), QStringLiteral("done"));
        }
    }
    // A page without a guard goes at once; plain pop never asks.
    AppRouter router(nullptr, plainRoutes());
    // No push is needed here: the route's parent puts /list below the item.
    router.go(QStringLiteral("/list/item"));
    EXPECT_TRUE(test::await(router.maybePop()));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/list"));
}
