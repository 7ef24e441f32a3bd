/*
 * Drives the camera page from opening to the stored result, with fakes in place of the camera, the
 * permission host, the app folders and the position source. SetUp installs these before the router
 * builds a page; the helpers then press the page's own buttons and poll its state, because
 * starting, capturing, saving and closing finish asynchronously. Results are read from the page,
 * from the script that the test shares with the fake camera, from files in a temporary folder, and
 * from the answer the route hands back.
 */
#include "ui/pages/camera_capture_page.h"

#include "core/container/app_container.h"
#include "core/localization/app_strings.h"
#include "core/location/location_providers.h"
#include "core/platform/platform_services.h"
#include "kit/action_button.h"
#include "kit/app_router.h"
#include "kit/app_snack_bar.h"
#include "ui/media/local_video_player.h"
#include "ui/pages/camera_crop_view.h"
#include "ui/pages/route_pages.h"

#include "camera_fake_camera.h"
#include "fake_platform_services.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <any>
#include <vector>

namespace velmora {
namespace {

const AppStrings en{QLocale(QLocale::English)};

// Each position request answers 1°, 2°, ... and can be held until its gate opens.
class QueuedPositions : public PositionSource {
public:
    // Read when a request arrives, so set it before taking the photo. Clearing it later does not
    // release a request that already waits.
    bool hold = false;
    // One gate for each held request, in order of arrival. The pointers keep a gate's address
    // stable when the vector grows, since a waiting request holds on to it.
    std::vector<std::unique_ptr<test::Gate>> gates;

    QCoro::Task<bool> isServiceEnabled() override { co_return true; }
    QCoro::Task<LocationPermission> checkPermission() override {
        co_return LocationPermission::whileInUse;
    }
    QCoro::Task<LocationPermission> requestPermission() override {
        co_return LocationPermission::whileInUse;
    }
    QCoro::Task<PositionOutcome> currentPosition(std::chrono::milliseconds) override {
        // Numbered before the wait, so a held request keeps its own answer whatever order the
        // gates open in.
        const double degrees = double(++m_calls);
        if (hold) {
            gates.push_back(std::make_unique<test::Gate>());
            test::Gate* gate = gates.back().get();
            // Nothing suspends between adding the gate and waiting on it. A test that sees the
            // vector grow can emit the signal at once without it being lost.
            co_await qCoro(gate, &test::Gate::opened);
        }
        co_return PositionOutcome::fix({degrees, degrees});
    }
    QCoro::Task<std::optional<GeoPosition>> lastKnownPosition() override { co_return std::nullopt; }

private:
    int m_calls = 0;
};

class CameraPageTest : public ::testing::Test {
protected:
    // The app's folders lie below this one, which is removed with its contents when the fixture
    // goes.
    QTemporaryDir m_folder;

    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English));
        ASSERT_TRUE(m_folder.isValid());
        // The folders, the ids and the camera service are set for the whole process. They must be
        // in place before a page is built, and TearDown undoes them.
        PlatformServices::setDirectories(std::make_shared<test::FakeDirectoryService>(
            m_folder.filePath(QStringLiteral("Documents"))));
        PlatformServices::setUuid(std::make_shared<test::SequentialUuidGenerator>());
        // Held by both the test and the fake service, so a test can change the cameras or delay a
        // stop and then read what the page asked for.
        script = std::make_shared<test::FakeCameraScript>();
        setCameraService(std::make_shared<test::FakeCameraService>(script));
        host.install();
        positions = std::make_shared<QueuedPositions>();
        // Nothing listens there: the place is the coordinates at once.
        container.overrideWith(locationServiceProvider,
                               std::make_shared<LocationService>(
                                   positions, QUrl(QStringLiteral("http://127.0.0.1:1"))));
        using T = RouteTransition;
        // The plain page at "/" lies beneath the camera page, so pop has somewhere to return to
        // and a depth above 1 means that a page is still open on top.
        router = std::make_unique<AppRouter>(
            &container, std::vector<RouteDefinition>{
                            {QStringLiteral("/"),
                             {},
                             T::section,
                             [](const PageContext&) { return new QWidget; }},
                            {QStringLiteral("/camera"), {}, T::detail, createCameraCapturePage}});
        // The view has to be shown: press refuses buttons that are not visible, and a child is
        // visible only inside a shown window.
        router->view()->resize(1000, 700);
        router->view()->show();
        router->go(QStringLiteral("/"));
    }

    // The order matters. The toast goes first so that the next test does not read it, the players
    // are waited for while the view that holds them exists, and the camera service is cleared only
    // after the pages that use it.
    void TearDown() override {
        delete AppSnackBarOverlay::current();
        waitForPlayers();
        delete router->view();
        router.reset();
        setCameraService(nullptr);
        PlatformServices::registerDefaults();
    }

    // A player closed while still opening its file leaves its wait behind.
    void waitForPlayers() {
        for (auto* player : router->view()->findChildren<LocalVideoPlayer*>()) {
            // Waiting runs the event loop, which may delete the player. The guard then turns null
            // and ends the wait instead of leaving a dangling pointer.
            QPointer<LocalVideoPlayer> guard(player);
            test::waitUntil(
                [guard] { return !guard || guard->phase() != LocalVideoPlayer::Phase::opening; });
        }
    }

    // Returns the page once its start has finished, whether the camera came up or was refused, or
    // null when the route gave no camera page. The push stays pending meanwhile, and its result
    // lands in answer.
    CameraCapturePage* open(const QString& location = QStringLiteral("/camera")) {
        // The push may resolve after this test has ended.
        auto waiting = [](AppRouter* router, QString location,
                          std::shared_ptr<std::optional<std::any>> answer) -> QCoro::Task<void> {
            // The router, location and answer are parameters and not captures. A coroutine keeps
            // its parameters in its own frame, while captures would die with the lambda when open
            // returns.
            auto push = router->push(location);
            *answer = co_await std::move(push);
        };
        // A new holder for each page, so a late result of an earlier push cannot pass for the
        // answer of this one.
        answer = std::make_shared<std::optional<std::any>>();
        waiting(router.get(), location, answer);
        // The coroutine runs at once up to its first wait, so the router already shows the new
        // page here.
        auto* page = qobject_cast<CameraCapturePage*>(router->currentPage());
        if (page) test::waitUntil([page] { return !page->isInitializing(); });
        // Reads the member on each call, so moving clock forward later takes effect on a page that
        // is already open.
        if (page) page->setClock([this] { return clock; });
        return page;
    }

    static ActionButton* button(QWidget* page, const char* name) {
        return page->findChild<ActionButton*>(QLatin1String(name));
    }
    // False for a button that is absent, hidden or not pressable, so a test cannot get past a
    // control that a user could not use.
    static bool press(QWidget* page, const char* name) {
        ActionButton* b = button(page, name);
        if (!b || !b->isVisible() || !b->isPressable()) return false;
        b->click();
        return true;
    }
    static QString statusText(QWidget* page) {
        return page->findChild<QLabel*>(QStringLiteral("camera-status-text"))->text();
    }
    // Empty while no toast is up, which lets a test poll for the text.
    static QString toastText() {
        auto* toast = AppSnackBarOverlay::current();
        return toast ? toast->panel()->message() : QString();
    }
    QString documents(const QString& path) const {
        return m_folder.filePath(QStringLiteral("Documents/velmora/") + path);
    }
    // A folder that does not exist yet gives an empty list too, so it counts as holding no
    // captures.
    QStringList captureFiles() const {
        return QDir(documents(QStringLiteral("capture"))).entryList(QDir::Files);
    }
    // Waits for the path and also for the page to be idle, so the next button can be pressed
    // straight away.
    bool takePhoto(CameraCapturePage* page) {
        return press(page, "camera-shutter") &&
               test::waitUntil([page] { return page->photoPath() && !page->isBusy(); });
    }
    bool recordVideo(CameraCapturePage* page) {
        if (!press(page, "camera-shutter") ||
            !test::waitUntil([page] { return page->isRecording(); }))
            return false;
        // Time moves by hand: the recording lasts 42.6 seconds by the page's clock without any
        // real waiting. The same shutter button then stops it.
        clock = clock.addMSecs(42'600);
        return press(page, "camera-shutter") &&
               test::waitUntil([page] { return page->videoPath() && !page->isBusy(); });
    }

    // Declared before the router, which keeps a pointer to it, so it is destroyed after the
    // router.
    AppContainer container;
    std::unique_ptr<AppRouter> router;
    std::shared_ptr<test::FakeCameraScript> script;
    test::FakePermissionHost host;
    std::shared_ptr<QueuedPositions> positions;
    // Null until open is called, an empty optional while the page is open, and filled once the
    // push resolves.
    std::shared_ptr<std::optional<std::any>> answer;
    QDateTime clock = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
};

TEST_F(CameraPageTest, OpensInVideoModeOnlyForTheExactVideoQuery) {
    // Another letter case, another word and an empty value fall back to photo mode.
    const std::vector<std::pair<QString, CameraCaptureMode>> cases = {
        {QStringLiteral("/camera?mode=video"), CameraCaptureMode::video},
        {QStringLiteral("/camera"), CameraCaptureMode::photo},
        {QStringLiteral("/camera?mode=Video"), CameraCaptureMode::photo},
        {QStringLiteral("/camera?mode=photo"), CameraCaptureMode::photo},
        {QStringLiteral("/camera?mode="), CameraCaptureMode::photo},
    };
    for (const auto& [location, mode] : cases) {
        SCOPED_TRACE(location.toStdString());
        CameraCapturePage* page = open(location);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->captureMode(), mode);
        const bool video = mode == CameraCaptureMode::video;
        EXPECT_EQ(page->pageTitle(), video ? en.recordVideo() : en.cameraCapture());
        EXPECT_EQ(button(page, "camera-shutter")->label(),
                  video ? en.startVideoRecording() : en.takePhoto());
        router->pop();
    }
}

TEST_F(CameraPageTest, SwitchingCyclesThroughTheCamerasAndIsHiddenWithOne) {
    struct Case {
        QStringList cameras;
        QStringList expected;  // initialised after three presses of the switch
    };
    const std::vector<Case> cases = {
        {{"Front"}, {"Front"}},
        {{"A", "B", "C"}, {"A", "B", "C", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameras.join(',').toStdString());
        // Set before the page opens, because the page starts its first camera while opening.
        script->cameraNames = c.cameras;
        script->initialized.clear();
        CameraCapturePage* page = open();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(button(page, "camera-switch")->isVisible(), c.cameras.size() > 1);
        for (int i = 0; i < 3; ++i) {
            // With one camera the switch is hidden, so the loop ends in the first round and only
            // the initial start is recorded.
            if (!press(page, "camera-switch")) break;
            test::waitUntil([page] { return !page->isInitializing(); });
        }
        EXPECT_EQ(script->initialized, c.expected);
        // Three presses over three cameras make four starts, and (4 - 1) % 3 = 0 is the first
        // camera again. With one camera (1 - 1) % 1 is 0 as well.
        EXPECT_EQ(page->selectedCameraIndex(), (c.expected.size() - 1) % c.cameras.size());
        router->pop();
    }
}

// No answer, a wrong kind of answer, a refusal and a missing host all refuse.
TEST_F(CameraPageTest, ARefusedCameraShowsItsMessageAndOpensTheCameraSettings) {
    // An invalid QVariant is a host that answers null, while nullopt takes the host away. The text
    // "true" must not be converted to a yes.
    const std::vector<std::pair<const char*, std::optional<QVariant>>> cases = {
        {"false", QVariant(false)},
        {"null", QVariant()},
        {"text", QVariant(QStringLiteral("true"))},
        {"no host", std::nullopt},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        host.install();
        if (value)
            host.answers[QStringLiteral("camera")] = *value;
        else
            MethodChannelRegistry::removeHandler(QString::fromLatin1(host.channel));
        host.calls.clear();
        script->initialized.clear();
        CameraCapturePage* page = open();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(statusText(page), en.cameraPermissionOpenSettings());
        EXPECT_TRUE(script->initialized.isEmpty());
        EXPECT_FALSE(button(page, "camera-shutter")->isPressable());
        // Puts back the handler that the "no host" case removed, as the settings request needs a
        // host to receive it. Clearing the calls leaves out the permission question asked earlier.
        host.install();
        host.calls.clear();
        ASSERT_TRUE(press(page, "camera-open-settings"));
        ASSERT_TRUE(test::waitUntil([this] { return !host.calls.isEmpty(); }));
        EXPECT_EQ(host.calls.last().method, QStringLiteral("openSettings"));
        EXPECT_EQ(host.calls.last().arguments,
                  QVariant(QVariantMap{{QStringLiteral("type"), QStringLiteral("camera")}}));
        router->pop();
    }
}

// The recorded file is taken only once the recorder has finished it; the
// duration counts whole seconds.
TEST_F(CameraPageTest, StoppingAfter42Point6SecondsShows0042) {
    // The recorded video's preview player leaves the media engine's threads
    // running in a state the leak checker's stop-the-world cannot handle: the
    // checker crashed after this test had passed ("Tracer caught signal 11").
    test::skipLeakCheck();
    // Minutes are not carried into hours: 3725 seconds are 62 * 60 + 5.
    EXPECT_EQ(CameraCapturePage::formatDuration(3725), QStringLiteral("62:05"));
    script->holdStop = true;
    CameraCapturePage* page = open(QStringLiteral("/camera?mode=video"));
    ASSERT_TRUE(press(page, "camera-shutter"));
    ASSERT_TRUE(test::waitUntil([page] { return page->isRecording(); }));
    // Starting a recording asks for the microphone, after the camera was granted on opening.
    EXPECT_TRUE(host.calls.last().arguments.toMap().value("type") == QStringLiteral("microphone"));
    clock = clock.addMSecs(42'600);
    ASSERT_TRUE(press(page, "camera-shutter"));
    // Gives the page a chance to take the file too early. While the gate is shut it has to stay
    // busy, show no video and label the button as saving.
    QTest::qWait(20);
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(page->videoPath().has_value());
    EXPECT_EQ(button(page, "camera-shutter")->label(), en.saving());
    Q_EMIT script->stopGate.opened();
    ASSERT_TRUE(test::waitUntil([page] { return page->videoPath().has_value(); }));
    // The fraction is cut off; rounding 42.6 would give 00:43.
    EXPECT_EQ(page->durationLabel(), QStringLiteral("00:42"));
    EXPECT_EQ(page->pageTitle(), en.previewVideo());
    EXPECT_EQ(toastText(), en.videoRecordingSaved());
}

TEST_F(CameraPageTest, ALatePlaceAnswerAfterARetakeIsDropped) {
    positions->hold = true;
    CameraCapturePage* page = open();
    // Succeeds although the position request is held, so a photo does not wait for its place.
    ASSERT_TRUE(takePhoto(page));
    ASSERT_TRUE(test::waitUntil([this] { return positions->gates.size() == 1; }));
    ASSERT_TRUE(press(page, "camera-retake-photo"));
    ASSERT_TRUE(takePhoto(page));
    ASSERT_TRUE(test::waitUntil([this] { return positions->gates.size() == 2; }));
    // This answer belongs to the photo that was thrown away. The wait gives it time to arrive, and
    // an answer not matched to its photo would now show 1.0000.
    Q_EMIT positions->gates[0]->opened();
    QTest::qWait(200);
    EXPECT_FALSE(page->photoPlace().has_value());
    Q_EMIT positions->gates[1]->opened();
    ASSERT_TRUE(test::waitUntil([page] { return page->photoPlace().has_value(); }));
    // The second request answers 2 degrees, which shows that the place came from the photo on
    // screen.
    EXPECT_EQ(page->photoPlace(), QStringLiteral("Coordinates 2.0000, 2.0000"));
}

TEST_F(CameraPageTest, UseStoresTheCroppedPhotoAsJpegOrCopiesTheCapture) {
    for (const bool crop : {true, false}) {
        SCOPED_TRACE(crop ? "cropped" : "as taken");
        CameraCapturePage* page = open();
        ASSERT_TRUE(takePhoto(page));
        // Kept for the round without a crop, where the stored file is compared with it byte by
        // byte.
        const QByteArray taken = page->displayedPhotoBytes();
        if (crop) {
            ASSERT_TRUE(press(page, "camera-crop-photo"));
            auto* view = page->findChild<CameraCropView*>();
            // The rectangle is in pixels of the picture: 100 by 50 here is also the size of the
            // stored file below.
            view->setCropRect(QRect(0, 0, 100, 50));
            // Enter applies, as the button does.
            QTest::keyClick(view, Qt::Key_Return);
            ASSERT_TRUE(test::waitUntil([page] { return !page->isCropping() && !page->isBusy(); }));
            EXPECT_EQ(toastText(), en.photoCropped());
        }
        ASSERT_TRUE(press(page, "camera-use-photo"));
        ASSERT_TRUE(test::waitUntil([this] { return answer->has_value(); }));
        const auto result = CapturedMediaResult::fromRouteResult(**answer);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->type, MediaType::image);
        // The clock has not moved since the shutter was pressed, so the two times are equal.
        EXPECT_EQ(result->capturedAt, clock);
        EXPECT_TRUE(result->path.startsWith(documents(QStringLiteral("user_data/diary/images/"))));
        EXPECT_TRUE(result->path.endsWith(QStringLiteral(".jpg")));
        QFile stored(result->path);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        const QByteArray bytes = stored.readAll();
        QImageReader reader(result->path);
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        EXPECT_EQ(reader.size(), crop ? QSize(100, 50) : QSize(200, 100));
        // Equal bytes show that an untouched capture is copied. Encoding it as JPEG again would
        // change the data.
        if (!crop) EXPECT_EQ(bytes, taken);
    }
}

TEST_F(CameraPageTest, AFailedCropClearsBusyAndShowsTheCaptureFailure) {
    // A null image still lets the capture succeed, so the failure appears only when the crop tries
    // to read the photo.
    script->photo = QImage();
    CameraCapturePage* page = open();
    ASSERT_TRUE(takePhoto(page));
    ASSERT_TRUE(press(page, "camera-crop-photo"));
    ASSERT_TRUE(press(page, "camera-apply-crop"));
    ASSERT_TRUE(test::waitUntil([] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), en.cameraCaptureFailed(QStringLiteral("The photo cannot be read")));
    // After the failure the page stays in the crop view with both buttons usable, so the user can
    // cancel or try again.
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(button(page, "camera-cancel-crop")->isPressable());
    EXPECT_TRUE(button(page, "camera-apply-crop")->isPressable());
}

// Focus moving to another window keeps the camera; minimising or hiding the
// window gives it up (a running recording is stopped first and kept), and
// showing the window again takes it back.
TEST_F(CameraPageTest, OnlyAMinimisedOrHiddenWindowReleasesTheCamera) {
    QWidget* window = router->view()->window();
    struct Case {
        const char* name;
        std::function<void()> leave;
        std::function<void()> come_back;
        bool releases;
    };
    // The focus events are sent by hand and leave the window's real state alone, while the other
    // two cases change the window itself.
    const std::vector<Case> cases = {
        {"focus lost",
         [window] {
             QEvent out(QEvent::WindowDeactivate);
             QCoreApplication::sendEvent(window, &out);
         },
         [window] {
             QEvent in(QEvent::WindowActivate);
             QCoreApplication::sendEvent(window, &in);
         },
         false},
        {"minimised", [window] { window->setWindowState(Qt::WindowMinimized); },
         [window] { window->setWindowState(Qt::WindowNoState); }, true},
        {"hidden", [window] { window->hide(); }, [window] { window->show(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script->initialized.clear();
        script->released = 0;
        CameraCapturePage* page = open();
        ASSERT_EQ(script->initialized.size(), 1);
        c.leave();
        // Lets queued work run. In the focus case this also gives a wrong release time to show up.
        QTest::qWait(20);
        EXPECT_EQ(script->released, c.releases ? 1 : 0);
        EXPECT_EQ(page->controller() == nullptr, c.releases);
        c.come_back();
        ASSERT_TRUE(
            test::waitUntil([page] { return page->controller() && !page->isInitializing(); }));
        // Coming back starts the camera a second time only if it was given up; a second start
        // after a mere loss of focus would fail here.
        EXPECT_EQ(script->initialized.size(), c.releases ? 2 : 1);
        QPointer<CameraCapturePage> closing(page);
        router->pop();
        // A popped page can outlive the pop. Still alive, it would react to the next case's window
        // change and disturb the counts in the script.
        ASSERT_TRUE(test::waitUntil([&closing] { return !closing; }));
    }

    // Minimised while recording: the recording ends and its video stays.
    CameraCapturePage* page = open(QStringLiteral("/camera?mode=video"));
    ASSERT_TRUE(press(page, "camera-shutter"));
    ASSERT_TRUE(test::waitUntil([page] { return page->isRecording(); }));
    window->setWindowState(Qt::WindowMinimized);
    // Waits for both, as the recording has to be finished before the camera is let go; the file
    // must then still exist.
    ASSERT_TRUE(test::waitUntil([page] { return page->videoPath() && !page->controller(); }));
    EXPECT_FALSE(page->isRecording());
    EXPECT_TRUE(QFile::exists(*page->videoPath()));
    window->setWindowState(Qt::WindowNoState);
}

// Captures are written to the app's own capture folder and are gone from it
// after use, retake and close.
TEST_F(CameraPageTest, TemporaryFilesAreDeletedOnUseRetakeAndClose) {
    struct Case {
        const char* name;
        bool video;
        const char* finish;  // a button, or nullptr to close the page
    };
    const std::vector<Case> cases = {
        {"use photo", false, "camera-use-photo"},
        {"retake photo", false, "camera-retake-photo"},
        {"close with photo", false, nullptr},
        {"use video", true, "camera-use-video"},
        {"retake video", true, "camera-retake-video"},
        {"close with video", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraCapturePage* page =
            open(c.video ? QStringLiteral("/camera?mode=video") : QString("/camera"));
        ASSERT_TRUE(c.video ? recordVideo(page) : takePhoto(page));
        // One file must exist first, or the empty folder checked later would prove nothing about
        // deletion.
        EXPECT_EQ(captureFiles().size(), 1);
        waitForPlayers();
        if (c.finish) {
            ASSERT_TRUE(press(page, c.finish));
        } else {
            ASSERT_TRUE(press(page, "detail-back-button"));
        }
        ASSERT_TRUE(test::waitUntil([&] { return captureFiles().isEmpty(); }))
            << captureFiles().join(',').toStdString();
        // A page that is still open, as after a retake, is closed here so the next case starts
        // from "/".
        if (router->depth() > 1) router->pop();
    }
    // The script's lists are not cleared between the cases, so this covers the photos and
    // recordings of all six.
    const QStringList written = script->picturePaths + script->recordingPaths;
    for (const QString& path : written) {
        EXPECT_TRUE(path.startsWith(documents(QStringLiteral("capture/")))) << path.toStdString();
    }
}

}  // namespace
}  // namespace velmora
