/*
 * Checks the controls that give feedback on top of a page: the toast, the button's busy state, the
 * help tooltip and the confirmation dialog. The cases build widgets, drive them through public
 * calls or simulated clicks, then read back visibility, size and lifetime. The dialog answers
 * through a coroutine, so its test starts the question, acts on the dialog found under the window
 * and runs the event loop until the answer arrives.
 */
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "kit/confirmation_dialog.h"
#include "kit/context_tooltip.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

using namespace velmora;

TEST(AppSnackBar, ASecondToastRemovesTheFirstAtOnceAndLetsClicksThrough) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    showAppSnackBar(&window, QStringLiteral("first"), AppSnackBarTone::success);
    // QPointer turns null when its object is destroyed. No event loop runs before the check after
    // the second toast, so a deferred deletion of the first would fail it.
    QPointer<AppSnackBarOverlay> first = AppSnackBarOverlay::current();
    ASSERT_TRUE(first);
    showAppSnackBar(&window, QStringLiteral("second"), AppSnackBarTone::error);
    EXPECT_FALSE(first);
    const auto overlays = window.findChildren<AppSnackBarOverlay*>();
    ASSERT_EQ(overlays.size(), 1);
    EXPECT_EQ(overlays.first()->panel()->message(), QStringLiteral("second"));
    EXPECT_TRUE(overlays.first()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Top centre, at most 460 wide.
    EXPECT_EQ(overlays.first()->panel()->width(), 460);
    // Equal margins: (800 - 460) / 2 = 170 on each side. mapTo gives window coordinates, however
    // deep the panel is nested.
    EXPECT_EQ(overlays.first()->panel()->mapTo(&window, QPoint()).x(), (800 - 460) / 2);
    // A null context has no window to show in; the call must leave the current toast alone.
    showAppSnackBar(nullptr, QStringLiteral("nowhere"), AppSnackBarTone::warning);
    EXPECT_EQ(AppSnackBarOverlay::current(), overlays.first());
}

TEST(AppSnackBar, LongMessagesStopAtThreeLinesWithAnEllipsis) {
    AppSnackBarPanel panel(QString(QStringLiteral("word ")).repeated(200),
                           AppSnackBarTone::warning);
    // 200 repeats make 1000 characters, far more than three lines of width 300 hold, so the cut
    // has to happen.
    const QStringList lines = panel.visibleLines(300);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
}

TEST(ActionButton, LoadingShowsFullStrengthButIgnoresPresses) {
    int presses = 0;
    ActionButton button(QStringLiteral("Save"));
    button.setOnPressed([&] { ++presses; });
    button.resize(button.sizeHint());
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    button.setLoading(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(button.isPressable());
    button.setLoading(false);
    // Loading is over by now, so it is the missing handler alone that disables the button.
    button.setOnPressed({});
    EXPECT_FALSE(button.isEnabled());
}

TEST(ContextTooltip, BlankHelpShowsNothing) {
    QWidget parent;
    // Spaces only, not an empty string: the text has to be judged by its visible content. The zero
    // size hint keeps a blank tooltip from taking room in a layout.
    ContextTooltip blank(QStringLiteral("   "), &parent);
    ContextTooltip help(QStringLiteral("Explains"), &parent);
    parent.show();
    EXPECT_FALSE(blank.isVisible());
    EXPECT_EQ(blank.sizeHint(), QSize(0, 0));
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.sizeHint(), QSize(26, 26));
}

TEST(ContextTooltip, WithoutAParentItNeverOpensAWindowOfItsOwn) {
    // A parentless QWidget becomes a window of its own when shown. Comparing counts before and
    // after finds one even when other windows are already open.
    auto visibleWindows = [] {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) count += w->isVisible() ? 1 : 0;
        return count;
    };
    const int before = visibleWindows();
    auto* orphan = new ContextTooltip(QStringLiteral("Explains"));
    EXPECT_FALSE(orphan->isVisible());
    // Going from blank back to real text is the change that shows a placed tooltip again, so it is
    // tried here without a parent.
    orphan->setHelpText(QStringLiteral(" "));
    orphan->setHelpText(QStringLiteral("Explains again"));
    EXPECT_FALSE(orphan->isVisible());
    EXPECT_EQ(visibleWindows(), before);

    // Placed into a shown screen it appears there.
    QWidget screen;
    auto* layout = new QHBoxLayout(&screen);
    screen.show();
    // The layout gives the orphan a parent that is already on screen. The showing may come only
    // through the event loop, hence the wait.
    layout->addWidget(orphan);
    ASSERT_TRUE(test::waitUntil([&] { return orphan->isVisible(); }));
    EXPECT_FALSE(orphan->isWindow());
    orphan->setHelpText(QString());
    EXPECT_FALSE(orphan->isVisible());
    orphan->setHelpText(QStringLiteral("Back"));
    EXPECT_TRUE(orphan->isVisible());
}

TEST(ConfirmationDialog, ConfirmGivesTrueAndADialogThatGoesAwayGivesFalse) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    std::optional<bool> answer;
    // The coroutine reaches answer and window through this lambda's captures, so the lambda has to
    // outlive each task it starts.
    auto ask = [&]() -> QCoro::Task<void> {
        answer = co_await showConfirmationDialog(&window, QStringLiteral("Delete?"),
                                                 QStringLiteral("Sure"), QStringLiteral("Delete"),
                                                 QStringLiteral("Cancel"));
    };
    auto first = ask();
    auto* dialog = window.findChild<ConfirmationDialog*>();
    ASSERT_NE(dialog, nullptr);
    // A click on the scrim does not close it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(answer.has_value());
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(QStringLiteral("confirmation-dialog-confirm")),
        Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);

    answer.reset();
    auto second = ask();
    // The first dialog may still be on its way out. Waiting for exactly one visible dialog makes
    // sure that the delete below hits the second.
    ASSERT_TRUE(test::waitUntil([&] {
        return window.findChildren<ConfirmationDialog*>().size() == 1 &&
               window.findChild<ConfirmationDialog*>()->isVisible();
    }));
    // Nobody pressed a button, yet the waiting coroutine must resume, with false; otherwise the
    // caller would wait for ever.
    delete window.findChildren<ConfirmationDialog*>().last();
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
}
