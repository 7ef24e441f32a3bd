/*
 * Opens the dialog through showConfirmationDialog and checks that markup reaches both labels
 * unchanged and is shown as plain text.
 */
#include "kit/confirmation_dialog.h"

#include "test_support.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The title and message may quote an entry: markup in them stays text.
TEST(ConfirmationDialogText, TitleAndMessageArePlainText) {
    const QString markup = QStringLiteral("<b>bold</b><img src='/tmp/x.png'>");
    QWidget window;
    window.resize(600, 400);
    window.show();
    std::optional<bool> answer;
    auto ask = [&]() -> QCoro::Task<void> {
        answer = co_await showConfirmationDialog(&window, markup, markup, QStringLiteral("Delete"),
                                                 QStringLiteral("Cancel"));
    };
    // Runs up to the wait for an answer, so the dialog already exists on the next line.
    auto pending = ask();
    auto* dialog = window.findChild<ConfirmationDialog*>();
    ASSERT_NE(dialog, nullptr);
    for (const char* name : {"confirmation-dialog-title", "confirmation-dialog-message"}) {
        SCOPED_TRACE(name);
        auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), markup);
    }
    // Nobody presses a button here. Deleting the dialog must still complete the waiting call, or
    // the coroutine would stay suspended and the wait below would fail.
    delete dialog;
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
}

}  // namespace
}  // namespace velmora
