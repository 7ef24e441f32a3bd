/*
 * Checks which language a widget's strings come in as the default locale and its own change.
 */
#include "ui/widgets/widget_strings.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(WidgetStrings, FollowsTheDefaultLocaleUnlessTheWidgetSetsItsOwn) {
    // A default-constructed QLocale copies the current default, so it can be restored.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Chinese));
    QWidget plain;
    EXPECT_TRUE(stringsOf(&plain).isChinese());
    EXPECT_EQ(stringsOf(&plain).homeNav(), QStringLiteral("首页"));
    QWidget english;
    english.setLocale(QLocale(QLocale::English));
    EXPECT_EQ(stringsOf(&english).homeNav(), QStringLiteral("Home"));
    QLocale::setDefault(QLocale(QLocale::English));
    // The existing widget follows the later default.
    EXPECT_FALSE(stringsOf(&plain).isChinese());
    QLocale::setDefault(saved);
}

}  // namespace
}  // namespace velmora
