/*
 * Drives DiaryShell through a real router and route table, checking which navigation it shows at a
 * given width, which item it marks, and how a guard can hold back a change of page. Widgets are
 * found by object name inside the router's current page, so that page is fetched again after
 * navigating. Resizes are followed by a round of event processing before anything is checked. Each
 * test deletes the router's view itself, while the router and container still exist.
 */
#include "ui/widgets/diary_shell.h"

#include "core/container/app_container.h"
#include "kit/app_router.h"
#include "program/app_routes.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

using namespace velmora;

namespace {

// A widget that is absent and one that is hidden both give false. Visibility in Qt also depends on
// the ancestors, so the view must have been shown before this can return true.
bool shown(QWidget* root, const char* name) {
    auto* w = root->findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisible();
}

// The named widget must exist, because the result of the search is used unchecked. A widget
// without the property counts as not selected.
bool selected(QWidget* root, const char* name) {
    return root->findChild<QWidget*>(QString::fromLatin1(name))->property("selected").toBool();
}

}  // namespace

TEST(DiaryShell, TabBarBelow860AndRailFrom860) {
    AppContainer container;
    AppRouter router(&container, appRouteTable(), routeErrorPage);
    QWidget* view = router.view();
    router.go(QStringLiteral("/"));
    view->show();
    // The two widths lie on either side of the limit: 859 still gives the tab bar and gear button,
    // 860 gives the rail.
    for (auto [width, wide] : {std::pair{859, false}, std::pair{860, true}}) {
        view->resize(width, 700);
        QCoreApplication::processEvents();
        QWidget* shell = router.currentPage();
        EXPECT_EQ(shown(shell, "shell-tab-bar"), !wide) << width;
        EXPECT_EQ(shown(shell, "shell-rail"), wide) << width;
        EXPECT_EQ(shown(shell, "shell-gear-button"), !wide) << width;
    }
    delete view;
}

TEST(DiaryShell, SettingsMarksNoTabButTheRailsSettingsItem) {
    AppContainer container;
    AppRouter router(&container, appRouteTable(), routeErrorPage);
    QWidget* view = router.view();
    router.go(QStringLiteral("/settings"));
    view->show();
    view->resize(700, 700);
    QCoreApplication::processEvents();
    QWidget* shell = router.currentPage();
    EXPECT_FALSE(shown(shell, "shell-gear-button"));
    // The narrow layout has no settings tab, and home is the one shown as selected here. In the
    // wide layout below, the rail has its own settings item and home is not marked.
    EXPECT_TRUE(selected(shell, "shell-tab-home"));
    EXPECT_FALSE(selected(shell, "shell-tab-write"));
    view->resize(1200, 700);
    QCoreApplication::processEvents();
    EXPECT_TRUE(selected(shell, "shell-rail-settings"));
    EXPECT_FALSE(selected(shell, "shell-rail-home"));

    // Nested paths count with their parent, so /trash/preview gives 2 like the trash itself. A
    // settings path has no index at all, which is different from 0, the index given for
    // /migration.
    EXPECT_EQ(DiaryShell::indexForLocation("/settings/x"), std::nullopt);
    EXPECT_EQ(DiaryShell::indexForLocation("/editor"), 1);
    EXPECT_EQ(DiaryShell::indexForLocation("/trash/preview"), 2);
    EXPECT_EQ(DiaryShell::indexForLocation("/migration"), 0);
    EXPECT_EQ(DiaryShell::indexForLocation("/look-back"), 3);
    delete view;
}

TEST(DiaryShell, LookBackIsADestinationOfTheRailAndTheTabBar) {
    AppContainer container;
    AppRouter router(&container, appRouteTable(), routeErrorPage);
    QWidget* view = router.view();
    router.go(QStringLiteral("/"));
    view->show();
    for (auto [width, item] :
         {std::pair{1200, "shell-rail-look-back"}, std::pair{700, "shell-tab-look-back"}}) {
        // The first round ends on /look-back, so without going back the second click would prove
        // nothing.
        router.go(QStringLiteral("/"));
        view->resize(width, 800);
        QCoreApplication::processEvents();
        ASSERT_TRUE(shown(router.currentPage(), item)) << item;
        QTest::mouseClick(router.currentPage()->findChild<QWidget*>(QString::fromLatin1(item)),
                          Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil(
            [&] { return router.currentLocation() == QStringLiteral("/look-back"); }));
        EXPECT_EQ(router.currentPage()->objectName(), QStringLiteral("look-back-page"));
        EXPECT_TRUE(selected(router.currentPage(), item)) << item;
    }
    // The router does not own its view; left alive, its pages would outlive the container.
    delete view;
    container.dispose();
}

TEST(DiaryShell, TheGuardHoldsNavigationUntilItAnswers) {
    AppContainer container;
    AppRouter router(&container, appRouteTable(), routeErrorPage);
    QWidget* view = router.view();
    router.go(QStringLiteral("/editor"));
    view->resize(1000, 700);
    view->show();
    auto* shell = router.currentPage()->findChild<DiaryShell*>();
    ASSERT_NE(shell, nullptr);
    QAction answerer;  // its trigger releases the guard's answer
    QStringList asked;
    bool allow = false;
    // The guard notes the location as soon as it is called and then waits. It reads allow only
    // after the wait, so the value at the moment of the trigger decides.
    shell->setNavigationGuard([&](QString location) -> QCoro::Task<bool> {
        asked << location;
        co_await qCoro(&answerer, &QAction::triggered);
        co_return allow;
    });
    QTest::mouseClick(shell->findChild<QWidget*>(QStringLiteral("shell-rail-trash")), Qt::LeftButton);
    // Checked without processing events: the click reaches the guard directly, and the page stays
    // where it is while the answer is open.
    EXPECT_EQ(asked, QStringList{QStringLiteral("/trash")});
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/editor"));
    answerer.trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/editor"));

    // The current location is asked about as well; a yes goes there.
    QTest::mouseClick(shell->findChild<QWidget*>(QStringLiteral("shell-rail-write")), Qt::LeftButton);
    // Here allow is still false, so this question is answered with no. It has to be answered
    // before the next click, which asks a question of its own.
    EXPECT_EQ(asked.last(), QStringLiteral("/editor"));
    answerer.trigger();
    QCoreApplication::processEvents();
    allow = true;
    QTest::mouseClick(shell->findChild<QWidget*>(QStringLiteral("shell-rail-trash")), Qt::LeftButton);
    answerer.trigger();
    ASSERT_TRUE(test::waitUntil([&] { return router.currentLocation() == QStringLiteral("/trash"); }));
    delete view;
}
