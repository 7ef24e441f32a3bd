/*
 * Opens a ConfirmationDialog over part of a window and checks its labels, the placing of its card
 * and its hold on the keyboard focus. DialogWindow supplies the area to cover and a text field
 * outside it, which gives the focus somewhere to escape to. Parts of the dialog are found by
 * object name, so those names are part of what the tests rely on.
 */
#include "kit/confirmation_dialog.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace velmora;

namespace {

// A window with a text field and an area the dialog is laid over.
struct DialogWindow {
    DialogWindow() {
        window.resize(700, 500);
        field = new QLineEdit(&window);
        field->setGeometry(10, 10, 200, 30);
        host = new QWidget(&window);
        // Smaller than the window and set off from its corner, so covering the host differs from
        // covering the window.
        host->setGeometry(50, 50, 600, 400);
        window.show();
    }
    ConfirmationDialog* open(const QString& title = QStringLiteral("Delete?"),
                             const QString& message = QStringLiteral("Sure")) {
        return new ConfirmationDialog(host, title, message, QStringLiteral("Delete"),
                                      QStringLiteral("Cancel"));
    }
    QWidget window;
    QLineEdit* field;
    QWidget* host;
};

QWidget* card(ConfirmationDialog* dialog) {
    return dialog->findChild<QWidget*>(QStringLiteral("confirmation-dialog-card"));
}

}  // namespace

TEST(ConfirmationDialog, TitleAndMessageShowAsPlainText) {
    DialogWindow w;
    const QString title = QStringLiteral("<b>Trip</b>");
    const QString message = QStringLiteral("<img src='/tmp/x.png'> & <i>more</i>");
    auto* dialog = w.open(title, message);
    for (const auto& [name, text] : {std::pair{"confirmation-dialog-title", title},
                                     std::pair{"confirmation-dialog-message", message}}) {
        auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
        EXPECT_EQ(label->text(), text) << name;
    }
}

TEST(ConfirmationDialog, TheCardIsCentredBeforeAnyPaintAndFollowsTheArea) {
    DialogWindow w;
    auto* dialog = w.open();
    // host->rect() starts at 0,0 because the dialog's geometry is relative to the host.
    EXPECT_EQ(dialog->geometry(), w.host->rect());
    // No event has been handled yet, so nothing has been painted.
    QWidget* c = card(dialog);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->width(), 300);
    EXPECT_GT(c->height(), 48);
    EXPECT_EQ(c->geometry().center().x(), dialog->rect().center().x());
    // One pixel of tolerance covers rounding when the heights are not both even or both odd.
    EXPECT_NEAR(c->geometry().center().y(), dialog->rect().center().y(), 1);

    w.host->resize(320, 500);
    EXPECT_EQ(dialog->size(), QSize(320, 500));
    // At 600 wide the card has its 300; at 320 it must shrink to keep 24 on each side, giving 272.
    EXPECT_EQ(c->width(), 320 - 48);
    EXPECT_EQ(c->x(), 24);
    EXPECT_NEAR(c->geometry().center().y(), 250, 1);
}

TEST(ConfirmationDialog, TabKeepsTheFocusInsideTheDialog) {
    DialogWindow w;
    w.window.activateWindow();
    // Without an active window there is no focus widget, and the key presses below would have no
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    // The focus starts outside, so the dialog has to take it over by itself.
    w.field->setFocus();
    auto* dialog = w.open();
    ASSERT_TRUE(test::waitUntil([&] {
        return dialog->isAncestorOf(QApplication::focusWidget()) ||
               QApplication::focusWidget() == dialog;
    }));
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // Five presses in each direction take the focus past the last stop, where it could slip
        // out to the field.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focus == dialog || dialog->isAncestorOf(focus))
                << "focus left the dialog for "
                << (focus ? focus->metaObject()->className() : "nothing");
        }
    }
    // Tab does reach both actions.
    QSet<QString> reached;
    // The focus starts wherever the loops above left it, so names are gathered over several
    // presses rather than expected in a fixed order.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_TRUE(reached.contains(QStringLiteral("confirmation-dialog-confirm")));
    EXPECT_TRUE(reached.contains(QStringLiteral("confirmation-dialog-cancel")));
}
