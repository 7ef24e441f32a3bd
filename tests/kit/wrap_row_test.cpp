/*
 * Checks that a row already shown lays out its children again when a label grows.
 */
#include "kit/wrap_row.h"

#include "test_support.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace velmora;

TEST(WrapRowTest, AChildWhoseLabelGrowsGetsItsNewWidth) {
    WrapRow row(nullptr, 8);
    row.resize(600, 100);
    auto* first = new QPushButton(QStringLiteral("A"));
    auto* second = new QPushButton(QStringLiteral("B"));
    row.add(first);
    row.add(second);
    row.show();
    first->setText(QStringLiteral("A much longer label than before"));
    // The new layout comes through the event loop, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return first->width() == first->sizeHint().width(); }));
    EXPECT_GE(second->x(), first->geometry().right() + 8);
}
