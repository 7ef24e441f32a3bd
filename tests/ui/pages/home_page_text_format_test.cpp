#include "ui/pages/home_page.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The load error carries the storage's own message: shown as written.
TEST(HomePageTextFormat, LoadErrorIsPlainText) {
    HomePage page(PageContext{});
    auto* message = page.findChild<QLabel*>(QStringLiteral("home-load-error"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace velmora
