/*
 * Exercises a shared lock that stays busy while a hold on it remains. Waiting coroutines and
 * deferred actions go ahead once the last hold ends, and a hold given a widget also covers that
 * widget's window with an input blocker. The instance is common to these tests, so each has to end
 * with its holds released.
 */
#include "ui/widgets/data_layer_lock.h"

#include "kit/input_block_overlay.h"

#include "test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

TEST(DataLayerLock, WaitingResumesOnlyAfterTheLastHoldEnds) {
    DataLayerLock& lock = DataLayerLock::instance();
    ASSERT_FALSE(lock.busy());
    test::await(lock.waitUntilFree());

    auto first = std::make_unique<DataLayerLock::Hold>(lock.hold());
    DataLayerLock::Hold second = lock.hold();
    // The move leaves second empty, so releasing it further down must not free the lock: after
    // first goes, moved is the one hold left.
    DataLayerLock::Hold moved = std::move(second);
    EXPECT_FALSE(second.isHeld());
    EXPECT_TRUE(lock.busy());
    bool resumed = false;
    // The flag is passed as a parameter instead of captured, so the coroutine does not depend on
    // the lambda object.
    auto waiter = [](bool& resumed) -> QCoro::Task<void> {
        auto waiting = DataLayerLock::instance().waitUntilFree();
        co_await std::move(waiting);
        resumed = true;
    };
    auto waiting = waiter(resumed);
    first.reset();
    second.release();
    QCoreApplication::processEvents();
    EXPECT_TRUE(lock.busy());
    EXPECT_FALSE(resumed);
    moved.release();
    // Releasing the same hold twice must count once.
    moved.release();
    EXPECT_FALSE(lock.busy());
    EXPECT_TRUE(test::waitUntil([&] { return resumed; }));
}

TEST(DataLayerLock, DeferredActionsRunOnceAfterReleaseWhileTheirContextLives) {
    DataLayerLock& lock = DataLayerLock::instance();
    // While the lock is free the action is neither run nor kept; the false result leaves running
    // it to the caller.
    EXPECT_FALSE(lock.deferWhileBusy(nullptr, [] { FAIL() << "ran while free"; }));

    int kept = 0;
    int dropped = 0;
    QObject keeper;
    auto gone = std::make_unique<QObject>();
    {
        DataLayerLock::Hold hold = lock.hold();
        EXPECT_TRUE(lock.deferWhileBusy(&keeper, [&] { ++kept; }));
        EXPECT_TRUE(lock.deferWhileBusy(gone.get(), [&] { ++dropped; }));
        // The context dies while the lock is still held, so its action has to be dropped and not
        // run at release.
        gone.reset();
    }
    EXPECT_TRUE(test::waitUntil([&] { return kept == 1; }));
    // Later holds and releases don't run it again.
    { DataLayerLock::Hold again = lock.hold(); }
    QCoreApplication::processEvents();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
}

TEST(DataLayerLock, AHoldWithAWindowTakesItsInputAndGivesTheFocusBack) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("Go"), &window);
    layout->addWidget(field);
    layout->addWidget(button);
    int clicks = 0;
    int saves = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &window);
    QObject::connect(save, &QShortcut::activated, [&] { ++saves; });
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));

    // Any widget of the window will do: the hold is given the button, yet the overlay spans the
    // whole window.
    auto hold = std::make_unique<DataLayerLock::Hold>(DataLayerLock::instance().hold(button));
    auto* overlay = window.findChild<InputBlockOverlay*>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->geometry(), window.rect());
    window.resize(500, 360);
    EXPECT_EQ(overlay->geometry(), window.rect());
    EXPECT_TRUE(overlay->hasFocus());
    const QPoint onButton = button->mapTo(&window, button->rect().center());
    // Sent to the window rather than the button, so Qt picks the widget under the pointer and the
    // overlay gets its chance to intercept. The point is taken after the resize and used again
    // below.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(overlay->hasFocus());

    hold.reset();
    // No events run in between, so the overlay has to leave the window within the release itself.
    EXPECT_EQ(window.findChild<InputBlockOverlay*>(), nullptr);
    EXPECT_TRUE(field->hasFocus());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(saves, 1);
}

}  // namespace
