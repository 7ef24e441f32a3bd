#include "ui/widgets/entry_readonly_view.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace velmora {
namespace {

const QString kMarkup = QStringLiteral("<b>bold</b><img src='/tmp/x.png'>");

DiaryEntry entryFullOfMarkup() {
    DiaryEntry entry;
    entry.id = QStringLiteral("e1");
    entry.title = kMarkup;
    entry.content = kMarkup;
    entry.mood = DiaryMood{QStringLiteral("calm"), QStringLiteral("🙂"), QString(), false, 0};
    entry.createdAt = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
    DiaryEntryAiAnalysis ai;
    ai.overviewText = kMarkup;
    ai.emotionalSupportText = kMarkup;
    ai.questionSuggestionText = kMarkup;
    entry.aiAnalysis = ai;
    return entry;
}

// An entry or an AI reply that looks like HTML is shown as the characters it
// holds: no bold, no picture loaded from disk.
TEST(EntryReadonlyViewTest, TitleTextAndAiRepliesAreShownAsPlainText) {
    EntryReadonlyView view(entryFullOfMarkup(), nullptr);
    const QList<QLabel*> labels = view.findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    int literal = 0;
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        if (label->text() == kMarkup) ++literal;
    }
    // Title, text, overview, emotional support and the suggestion.
    EXPECT_EQ(literal, 5);
    auto* title = view.findChild<QLabel*>(QStringLiteral("entry-readonly-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), kMarkup);
    auto* content = view.findChild<QLabel*>(QStringLiteral("entry-readonly-content"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->text(), kMarkup);
}

}  // namespace
}  // namespace velmora
