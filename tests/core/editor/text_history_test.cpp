/*
 * Checks the undo history of a text field, where a step is a text together with its cursor and
 * composing range. Values go in through record, undo moves back one step, and current gives the
 * place reached. The last tests check how many steps are kept.
 */
#include "core/editor/text_history.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

TextFieldValue at(const QString& text, int cursor) { return {text, cursor, cursor}; }

}  // namespace

TEST(TextHistoryTest, UndoWalksBackThroughSelectionAndTextSteps) {
    TextHistory history(at("", 0));
    history.record(at("a", 1));
    history.record(at("ab", 2));
    history.record(at("ab", 0));  // the cursor moved
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(history.current(), at("ab", 2));
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(history.current(), at("a", 1));
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(history.current(), at("", 0));
    // At the oldest step undo returns false and leaves current as it is, which also ends the while
    // loop in the last test.
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(history.current(), at("", 0));
}

TEST(TextHistoryTest, ANewChangeDropsTheUndoneSteps) {
    TextHistory history(at("", 0));
    history.record(at("a", 1));
    history.record(at("ab", 2));
    history.record(at("abc", 3));
    history.undo();
    history.undo();
    // Two undos lead back to "a". Recording "aX" there drops "ab" and "abc", so "", "a" and "aX"
    // remain.
    history.record(at("aX", 2));
    EXPECT_EQ(history.size(), 3);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(history.current(), at("a", 1));
}

TEST(TextHistoryTest, EqualValuesAndComposingRangesCountAsTheyShould) {
    TextHistory history(at("a", 1));
    history.record(at("a", 1));
    EXPECT_EQ(history.size(), 1);
    TextFieldValue composing = at("a", 1);
    composing.composingStart = 1;
    composing.composingEnd = 3;
    history.record(composing);
    EXPECT_EQ(history.size(), 2);
}

TEST(TextHistoryTest, HoldingAnArrowKeyKeepsOneStep) {
    const QString text(20000, QLatin1Char('x'));
    TextHistory history(at(text, 20000));
    // Successive cursor moves over unchanged text replace one another: 20000 records leave the
    // start and the last position, so one undo returns to the end.
    for (int cursor = 19999; cursor >= 0; --cursor) history.record(at(text, cursor));
    EXPECT_EQ(history.size(), 2);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(history.current(), at(text, 20000));
}

TEST(TextHistoryTest, LongSessionsKeepTheNewestSteps) {
    TextHistory history(at("", 0));
    QString text;
    for (int i = 0; i < 5000; ++i) {
        text += QLatin1Char('a' + i % 26);
        history.record(at(text, int(text.size())));
    }
    EXPECT_LE(history.size(), TextHistory::maxSteps);
    while (history.undo()) {
    }
    // The last maxSteps texts survive, ending at length 5000; with a limit of 100, the oldest one
    // kept would have length 4901.
    EXPECT_EQ(history.current().text.size(), 5000 - TextHistory::maxSteps + 1);

    // QString stores two bytes per unit, so each value takes about 6 MiB. At most three of the 11
    // values stay, so text size limits the history as well as the step count.
    const QString big(3 * 1024 * 1024, QLatin1Char('b'));
    TextHistory large(at(big, 0));
    for (int i = 1; i <= 10; ++i) large.record(at(big + QString(i, QLatin1Char('c')), 0));
    EXPECT_LE(large.size(), 3);
    EXPECT_EQ(large.current().text.size(), big.size() + 10);
}
