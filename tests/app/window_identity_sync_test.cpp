/*
 * Checks when a window's title, icon and frame preference are sent over a method channel as the
 * theme changes. A handler in the test records each call and answers with an error or a success,
 * depending on a flag, so the number and content of the calls show what was sent and what was held
 * back.
 */
#include "app/window_identity_sync.h"

#include "app/app_container.h"
#include "app/theme_hub.h"
#include "core/method_channel.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace velmora;

TEST(WindowIdentitySync, SendsOnlyWhatChangedAndRetriesAfterAFailure) {
    const QString channel = QStringLiteral("velmora/window_identity");
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::daylight));
    QList<QVariantMap> calls;
    bool failing = true;
    MethodChannelRegistry::setHandler(channel, [&](const MethodCall& call, const MethodResult& result) {
        calls << call.arguments.toMap();
        if (failing) result.error(QStringLiteral("busy"), QStringLiteral("not now"));
        else result.success();
    });
    AppContainer container;
    WindowIdentitySync sync(container, new QWidget);
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 1; }));
    EXPECT_TRUE(sync.lastSentTitle().isEmpty());  // a failed call is not remembered

    // From here the handler accepts calls, and the next theme change sets off the new attempt.
    failing = false;
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::girlPink));
    // The icon loads on its own; once it has, its picture is sent too.
    ASSERT_TRUE(test::waitUntil([&] { return sync.lastSentIconKey().has_value(); }));
    const QVariantMap sent = calls.last();
    EXPECT_EQ(sent.value("title").toString(), QStringLiteral("日记"));
    EXPECT_TRUE(sent.value("iconPath").toString().endsWith(QStringLiteral("/app_icon_window.png")));
    EXPECT_FALSE(sent.value("preferDarkFrame").toBool());

    // Light to light sends nothing; light to dark sends again with a dark frame.
    const int before = int(calls.size());
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::kidPink));
    // Awaiting a whole pass gives a wrong extra call the time to arrive before the count is
    // compared.
    test::await(sync.sync());
    EXPECT_EQ(calls.size(), before);
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::hacker));
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == before + 1; }));
    EXPECT_TRUE(calls.last().value("preferDarkFrame").toBool());
    // The handler holds references to calls and failing, so it must go before they do.
    MethodChannelRegistry::removeHandler(channel);
}
