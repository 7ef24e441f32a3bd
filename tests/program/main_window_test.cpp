/*
 * Tests the main window as the host side of two method channels, one for title and icon and one
 * for capture permissions, and as the place where closing is decided. Calls go through
 * MethodChannelRegistry to the window made by the fixture, and the reply is collected in an
 * Answer. Icons are read on the global thread pool, so tests wait for the pending flag before
 * looking at the result. Closing can be put off by leave guards or by the data layer lock, and
 * then happens later through the event loop.
 */
#include "program/main_window.h"
#include "core/platform/method_channel.h"
#include "kit/leave_guards.h"
#include "program/capture_permission_service.h"
#include "ui/widgets/data_layer_lock.h"

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace velmora;
using namespace velmora::host;

namespace {

// Answers from two flags instead of the system, and records each request in order so that tests
// can compare the whole sequence. Both kinds are granted unless a test changes the flag.
class FakePermissions : public CapturePermissionService {
public:
    bool cameraGranted = true;
    bool microphoneGranted = true;
    std::vector<CaptureKind> asked;
    QStringList opened;
    bool accessGranted(CaptureKind kind) override {
        asked.push_back(kind);
        return kind == CaptureKind::camera ? cameraGranted : microphoneGranted;
    }
    void openPrivacySettings(const QString& anchor) override { opened << anchor; }
};

struct Answer {
    int kind = -1;  // 0 success, 1 error, 2 not implemented
    QVariant value;
    QString code;
    QString message;
};

// The callback writes into a local variable by reference, so this suits only handlers that reply
// before send returns. A kind of -1 means no reply came in that time.
Answer call(const char* channel, const QString& method, const QVariant& args = {}) {
    Answer answer;
    MethodChannelRegistry::send(QString::fromLatin1(channel), MethodCall{method, args},
                                [&](int kind, QVariant value, QString code, QString message) {
                                    answer = {kind, value, code, message};
                                });
    return answer;
}

class HostWindowTest : public ::testing::Test {
protected:
    // Declared before the window because members are initialised in order and the window's
    // initialiser uses this pointer.
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    MainWindow window{permissions};

    // The picture is read on the pool; this waits until the icon is set.
    bool iconApplied() {
        // Gives false if the icon is still pending after 5000 ms, so callers assert on it before
        // comparing icons.
        return QTest::qWaitFor([&] { return !window.applicationIconPending(); }, 5000);
    }
};

// The picture is 64 by 48, wider than it is tall. The file name is fixed, so a second call with
// the same directory overwrites the first picture, and the directory object must outlive the
// reading.
QString writeSquare(const QTemporaryDir& dir, QColor color) {
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    image.save(path);
    return path;
}

}  // namespace

TEST_F(HostWindowTest, StartsTitledDiary) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("日记"));
}

TEST_F(HostWindowTest, MalformedCallsAnswerInvalidArgsWithTheArgumentsAsReceived) {
    struct Case {
        const char* channel;
        const char* method;
        QVariant args;
        const char* message;
    };
    // Two ways to get the type wrong: the key is missing, or it is there but holds a number. Both
    // get the same message, because only a string is accepted.
    const QVariant noType = QVariantMap{{QStringLiteral("kind"), QStringLiteral("camera")}};
    const QVariant numberType = QVariantMap{{QStringLiteral("type"), 3}};
    const std::vector<Case> cases = {
        {MainWindow::windowIdentityChannel, "applyWindowIdentity", QVariant(),
         "Missing window identity payload"},
        {MainWindow::windowIdentityChannel, "applyWindowIdentity", QStringLiteral("title"),
         "Missing window identity payload"},
        {MainWindow::cameraPermissionsChannel, "requestPermission", noType,
         "Missing permission type"},
        {MainWindow::cameraPermissionsChannel, "requestPermission", numberType,
         "Missing permission type"},
        {MainWindow::cameraPermissionsChannel, "openSettings", QVariant(), "Missing settings type"},
    };
    for (const auto& c : cases) {
        const Answer a = call(c.channel, QString::fromLatin1(c.method), c.args);
        EXPECT_EQ(a.kind, 1) << c.method;
        EXPECT_EQ(a.code, QStringLiteral("invalid_args"));
        EXPECT_EQ(a.message, QString::fromLatin1(c.message));
        // The received arguments come back as the error's details, including the empty QVariant
        // and the plain string that is not a map.
        EXPECT_EQ(a.value, c.args);
    }
    // The malformed openSettings call must fail before it reaches the service.
    EXPECT_TRUE(permissions->opened.isEmpty());
}

TEST_F(HostWindowTest, UnknownMethodsAreNotImplementedOnBothChannels) {
    // Each method is sent to the other channel, where it is unknown although the window does
    // handle it on its own channel.
    EXPECT_EQ(call(MainWindow::windowIdentityChannel, QStringLiteral("requestPermission")).kind, 2);
    EXPECT_EQ(
        call(MainWindow::cameraPermissionsChannel, QStringLiteral("applyWindowIdentity")).kind, 2);

    MethodChannel client(QString::fromLatin1(MainWindow::cameraPermissionsChannel));
    // On the client side the "not implemented" reply turns up as an exception, not as an empty
    // result.
    EXPECT_THROW(test::await(client.invokeMethod(QStringLiteral("resize"))),
                 MissingPluginException);
}

TEST_F(HostWindowTest, BlankTitleKeepsTitleButStillAppliesIcon) {
    QTemporaryDir dir;
    const QString path = writeSquare(dir, Qt::red);
    // A title of only whitespace is ignored without failing the call, so the icon in the same
    // payload still takes effect.
    const Answer a = call(MainWindow::windowIdentityChannel, QStringLiteral("applyWindowIdentity"),
                          QVariantMap{{QStringLiteral("title"), QStringLiteral(" \n\t")},
                                      {QStringLiteral("iconPath"), path},
                                      {QStringLiteral("preferDarkFrame"), true}});
    EXPECT_EQ(a.kind, 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("日记"));
    ASSERT_TRUE(iconApplied());
    EXPECT_FALSE(QApplication::windowIcon().isNull());

    call(MainWindow::windowIdentityChannel, QStringLiteral("applyWindowIdentity"),
         QVariantMap{{QStringLiteral("title"), QStringLiteral("  My journal ")}});
    // Set as received, not trimmed.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("  My journal "));
}

TEST_F(HostWindowTest, EmptyOrUnreadableIconPathRestoresTheStartupIcon) {
    QTemporaryDir dir;
    const QString path = writeSquare(dir, Qt::blue);
    // Four values lead back to the startup icon: an empty string, blanks, a value that is not a
    // string, and a path with no file behind it. The blue picture is applied again in each round,
    // so every value has something to undo.
    for (const QVariant& restore :
         {QVariant(QString()), QVariant(QStringLiteral("   ")), QVariant(5),
          QVariant(dir.filePath(QStringLiteral("missing.png")))}) {
        window.applyApplicationIcon(path);
        ASSERT_TRUE(iconApplied());
        EXPECT_FALSE(QApplication::windowIcon().isNull());
        call(MainWindow::windowIdentityChannel, QStringLiteral("applyWindowIdentity"),
             QVariantMap{{QStringLiteral("iconPath"), restore}});
        ASSERT_TRUE(iconApplied());
        // Equal cache keys mean the very same icon, a stricter test than comparing how two icons
        // look.
        EXPECT_EQ(QApplication::windowIcon().cacheKey(), window.defaultApplicationIcon().cacheKey())
            << restore.toString().toStdString();
    }
}

// A picture still being read when the next request comes is not set after it.
TEST_F(HostWindowTest, TheLastIconRequestedWinsOverOneStillBeingRead) {
    QTemporaryDir dir;
    const QString red = writeSquare(dir, Qt::red);
    // The later request is either an empty path, which needs no file, or a missing file, which has
    // to be tried first. In both cases the red picture asked for earlier must not win.
    for (const bool restore : {true, false}) {
        window.applyApplicationIcon(red);
        if (restore) {
            window.applyApplicationIcon(QString());
        } else {
            window.applyApplicationIcon(dir.filePath(QStringLiteral("missing.png")));
        }
        ASSERT_TRUE(iconApplied());
        // Time for the red picture's job to end too.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::windowIcon().cacheKey(),
                  window.defaultApplicationIcon().cacheKey());
        EXPECT_EQ(window.windowIcon().cacheKey(), window.defaultApplicationIcon().cacheKey());
    }
    window.applyApplicationIcon(red);
    ASSERT_TRUE(iconApplied());
    // Fitted into 16 pixels, the 64 by 48 picture becomes 16 by 12, so (8, 6) is its middle and
    // lies clear of the rounded corners.
    EXPECT_EQ(window.windowIcon().pixmap(16).toImage().pixelColor(8, 6), QColor(Qt::red));
}

// A window closed while its icon is read leaves the reading behind safely.
TEST(HostWindowIcon, AWindowGoneWhileItsIconIsReadIsLeftAlone) {
    QTemporaryDir dir;
    const QString red = writeSquare(dir, Qt::red);
    // Taken before the window exists, because the application's icon is shared by the process and
    // earlier tests may have changed it.
    const QIcon before = QApplication::windowIcon();
    auto window = std::make_unique<MainWindow>(std::make_shared<FakePermissions>());
    window->applyApplicationIcon(red);
    // Destroyed without waiting, so the reading may still be running. The two lines after it let
    // the job end and deliver whatever it queued, with no window left to receive it.
    window.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), before.cacheKey());
}

TEST_F(HostWindowTest, RoundedIconCutsCornersAtTheRatio) {
    QImage source(200, 100, QImage::Format_ARGB32);
    // Fully opaque, so a pixel with alpha 0 in the result can only come from the rounding.
    source.fill(Qt::green);
    const QImage rounded = MainWindow::roundedApplicationIcon(source);
    EXPECT_EQ(rounded.size(), QSize(200, 100));
    EXPECT_EQ(qAlpha(rounded.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(199, 99)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(100, 50)), 255);
    // Radius 0.225 x 100 = 22.5: the edge midpoints stay, a point inside the corner arc is cut.
    EXPECT_EQ(qAlpha(rounded.pixel(100, 0)), 255);
    // The arc's centre is at (22.5, 22.5). The middle of pixel (4, 4) is 18 away in both
    // directions, about 25.5 in a straight line, which is more than the radius of 22.5. Pixel (22,
    // 22) lies almost on the centre and stays.
    EXPECT_EQ(qAlpha(rounded.pixel(4, 4)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(22, 22)), 255);
    // A null image still gives a usable picture of one pixel instead of another null image.
    EXPECT_EQ(MainWindow::roundedApplicationIcon(QImage()).size(), QSize(1, 1));
}

TEST_F(HostWindowTest, PermissionRequestsCheckCameraUnlessMicrophone) {
    // With the camera refused and the microphone granted, the answer alone tells which of the two
    // was checked.
    permissions->cameraGranted = false;
    // The match is exact: "Microphone" with a capital letter and the unknown "screen" are both
    // treated as the camera.
    for (const char* type : {"camera", "Microphone", "screen"}) {
        const Answer a =
            call(MainWindow::cameraPermissionsChannel, QStringLiteral("requestPermission"),
                 QVariantMap{{QStringLiteral("type"), QString::fromLatin1(type)}});
        // A refusal is a successful call with the value false, not an error.
        EXPECT_EQ(a.kind, 0);
        EXPECT_EQ(a.value, QVariant(false)) << type;
    }
    const Answer mic =
        call(MainWindow::cameraPermissionsChannel, QStringLiteral("requestPermission"),
             QVariantMap{{QStringLiteral("type"), QStringLiteral("microphone")}});
    EXPECT_EQ(mic.value, QVariant(true));
    EXPECT_EQ(permissions->asked,
              (std::vector<CaptureKind>{CaptureKind::camera, CaptureKind::camera,
                                        CaptureKind::camera, CaptureKind::microphone}));

    call(MainWindow::cameraPermissionsChannel, QStringLiteral("openSettings"),
         QVariantMap{{QStringLiteral("type"), QStringLiteral("microphone")}});
    // An unknown type opens the camera's settings, the same fallback as for requests.
    call(MainWindow::cameraPermissionsChannel, QStringLiteral("openSettings"),
         QVariantMap{{QStringLiteral("type"), QStringLiteral("anything")}});
    EXPECT_EQ(permissions->opened, (QStringList{QStringLiteral("Privacy_Microphone"),
                                                QStringLiteral("Privacy_Camera")}));
}

TEST_F(HostWindowTest, ClosingAsksTheLeaveGuardsAndClosesOnlyOnYes) {
    // Stands in for a screen with unsaved work; it answers once released.
    QObject screen;
    QAction answerer;
    bool allow = false;
    int asked = 0;
    // The guard counts the question at once and then stays suspended until answerer is triggered.
    // It reads allow only after that, so a test can change the answer while the question is open.
    LeaveGuards::add(&screen, [&]() -> QCoro::Task<bool> {
        ++asked;
        co_await qCoro(&answerer, &QAction::triggered);
        co_return allow;
    });
    window.show();
    ASSERT_TRUE(window.isVisible());

    // The close waits for the answer; a second request meanwhile asks nothing more.
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(asked, 1);
    answerer.trigger();
    QCoreApplication::processEvents();
    // The answer was no, so the window stays. The refusal must also end the pending state, or the
    // quit request below would not ask again.
    EXPECT_TRUE(window.isVisible());

    // A quit request of the application goes through the same question.
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    // Sent directly and not posted, so the question has been asked by the time sendEvent returns.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(window.isVisible());
    allow = true;
    answerer.trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !window.isVisible(); }));

    // Once the screen is gone the window closes at once.
    LeaveGuards::remove(&screen);
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_EQ(asked, 2);
}

TEST_F(HostWindowTest, ClosingWaitsForTheDataLayerAndAsksNothingMeanwhile) {
    QObject screen;
    int asked = 0;
    // This guard says yes at once, so only the lock can delay the close.
    LeaveGuards::add(&screen, [&]() -> QCoro::Task<bool> {
        ++asked;
        co_return true;
    });
    window.show();
    // Taken before the first close, so both requests meet a data layer that is in use.
    auto hold = DataLayerLock::instance().hold();

    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    // The guards come after the lock, so a user would not be asked about leaving while the window
    // cannot close yet.
    EXPECT_EQ(asked, 0);

    // Freed, the one close that waited goes the usual way, through the guards.
    hold.release();
    ASSERT_TRUE(test::waitUntil([&] { return !window.isVisible(); }));
    // Two requests were made during the wait but only one question follows, so they were merged
    // into one close.
    EXPECT_EQ(asked, 1);
    LeaveGuards::remove(&screen);
}
