/*
 * Follows calls through a channel to the handler registered under the same name and back. The
 * handler answers at once, later, with an error or not at all, by method name, and the caller sees
 * a value or an exception.
 */
#include "core/platform/method_channel.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "test_support.h"

#include <QTimer>

using namespace velmora;

TEST(MethodChannel, DeliversResultsErrorsAndLaterAnswers) {
    const QString name = QStringLiteral("test/echo");
    MethodChannelRegistry::setHandler(name, [](const MethodCall& call, const MethodResult& result) {
        if (call.method == QLatin1String("echo")) {
            result.success(call.arguments);
        } else if (call.method == QLatin1String("later")) {
            // The handler returns before it has answered. The lambda copies result, as the
            // reference may be gone after 5 ms, and the timer fires only while an event loop runs.
            QTimer::singleShot(5, [result] { result.success(7); });
        } else if (call.method == QLatin1String("fail")) {
            result.error(QStringLiteral("bad"), QStringLiteral("Bad thing"), 3);
        } else {
            result.notImplemented();
        }
    });
    MethodChannel channel(name);
    EXPECT_EQ(test::await(channel.invokeMethod(QStringLiteral("echo"), QStringLiteral("hi"))),
              QVariant(QStringLiteral("hi")));
    EXPECT_EQ(test::await(channel.invokeMethod(QStringLiteral("later"))), QVariant(7));
    try {
        test::await(channel.invokeMethod(QStringLiteral("fail")));
        FAIL();
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("bad"));
        EXPECT_EQ(e.message(), QStringLiteral("Bad thing"));
        EXPECT_EQ(e.details(), QVariant(3));
    }
    EXPECT_THROW(test::await(channel.invokeMethod(QStringLiteral("other"))),
                 MissingPluginException);
    // The same channel answered "echo" before, so the handler is looked up at each call. A missing
    // handler and an unknown method raise the same exception.
    MethodChannelRegistry::removeHandler(name);
    EXPECT_THROW(test::await(channel.invokeMethod(QStringLiteral("echo"))),
                 MissingPluginException);
}
