/*
 * Tests two parts of the editor that wait for something outside it: filling in the place from a
 * position, and exporting a draft to a picked folder. The locate tests click the button over a
 * scripted position source and read the outcome from the applied places, the draft and the toast.
 * The export tests await the export coroutine and note the draft's exporting flag whenever the
 * draft signals a change. Both also destroy a participant halfway through and expect no toast
 * afterwards.
 */
#include "ui/pages/editor_export.h"
#include "ui/pages/editor_locate_button.h"

#include "core/localization/app_strings.h"
#include "core/location/location_providers.h"

#include "editor_parts_fixture.h"
#include "editor_test_gate.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTest>

#include <qcoro/qcorosignal.h>

namespace velmora {
namespace {

const AppStrings en{QLocale(QLocale::English)};

// The system's location service as the test sets it; a position request can
// be held until the gate opens.
class ScriptedPositionSource : public PositionSource {
public:
    bool enabled = true;
    LocationPermission permission = LocationPermission::whileInUse;
    // With four decimals this becomes 31.2304, 121.4737, the text the first test expects.
    PositionOutcome outcome = PositionOutcome::fix({31.230416, 121.473701});
    bool hold = false;
    test::Gate gate;

    QCoro::Task<bool> isServiceEnabled() override { co_return enabled; }
    QCoro::Task<LocationPermission> checkPermission() override { co_return permission; }
    // Gives the same answer as the check, so a denied permission stays denied after asking.
    QCoro::Task<LocationPermission> requestPermission() override { co_return permission; }
    // The time limit is ignored, so a timeout has to be scripted through outcome. The outcome is
    // read after the gate opens, not when the request is made.
    QCoro::Task<PositionOutcome> currentPosition(std::chrono::milliseconds) override {
        if (hold) co_await qCoro(&gate, &test::Gate::opened);
        co_return outcome;
    }
    // Without an earlier position there is nothing to fall back on, so a failed request surfaces
    // as a failure.
    QCoro::Task<std::optional<GeoPosition>> lastKnownPosition() override { co_return std::nullopt; }
};

class EditorLocateButtonTest : public test::EditorPartsTest {
protected:
    // The service is overridden before makeButton runs, so a button finds the scripted source from
    // its first click.
    void SetUp() override {
        EditorPartsTest::SetUp();
        positions = std::make_shared<ScriptedPositionSource>();
        // Nothing listens there: the name falls back to the coordinates at once.
        container.overrideWith(locationServiceProvider,
                               std::make_shared<LocationService>(
                                   positions, QUrl(QStringLiteral("http://127.0.0.1:1"))));
    }
    // The callback does what the page would do with a place and also notes it, so applied holds
    // the answers that got through.
    EditorLocateButton* makeButton() {
        auto* button = new EditorLocateButton(
            draft.get(), context(),
            [this](const QString& place) {
                applied << place;
                draft->setLocation(place);
            },
            &window);
        button->show();
        return button;
    }
    // Clicks must go to the inner button, as the outer widget also shows the progress.
    static QAbstractButton* inner(QWidget* button) {
        return button->findChild<QAbstractButton*>(QStringLiteral("editor-locate-button"));
    }

    std::shared_ptr<ScriptedPositionSource> positions;
    QStringList applied;
};

TEST_F(EditorLocateButtonTest, FillsThePlaceAndShowsProgressWhileLocating) {
    draft->setLocation(QStringLiteral("Old place"));
    // Holds the request so that the locating state lasts long enough to be checked.
    positions->hold = true;
    QPointer<EditorLocateButton> button = makeButton();
    QTest::mouseClick(inner(button), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return draft->isLocating(); }));
    EXPECT_TRUE(inner(button)->isHidden());
    Q_EMIT positions->gate.opened();
    ASSERT_TRUE(test::waitUntil([&] { return !draft->isLocating(); }));
    EXPECT_EQ(applied, QStringList{QStringLiteral("Coordinates 31.2304, 121.4737")});
    EXPECT_EQ(draft->location(), QStringLiteral("Coordinates 31.2304, 121.4737"));
    EXPECT_EQ(toastText(), en.locationUpdated());
    EXPECT_EQ(toastTone(), AppSnackBarTone::success);
    EXPECT_TRUE(inner(button)->isVisible());

    // An answer for a button that went away is dropped.
    clearToast();
    // hold is still set, so this second request waits at the gate until the button has been
    // deleted.
    QTest::mouseClick(inner(button), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return draft->isLocating(); }));
    delete button.data();
    Q_EMIT positions->gate.opened();
    QTest::qWait(20);
    // The one entry comes from the first request, so the late answer was not applied.
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(toastText(), QString());
}

TEST_F(EditorLocateButtonTest, EachFailureHasItsTextAndKeepsTheField) {
    struct Case {
        std::function<void(ScriptedPositionSource&)> setUp;
        QString toast;
    };
    const Case cases[] = {
        {[](auto& p) { p.enabled = false; }, en.locationServiceDisabled()},
        {[](auto& p) { p.permission = LocationPermission::denied; }, en.locationPermissionDenied()},
        {[](auto& p) { p.permission = LocationPermission::deniedForever; },
         en.locationPermissionDeniedForever()},
        {[](auto& p) { p.outcome = PositionOutcome::failure(QStringLiteral("no fix")); },
         QStringLiteral("Could not get location: no fix")},
        {[](auto& p) { p.outcome = PositionOutcome::timeout(); },
         QStringLiteral("Could not get location")},
    };
    draft->setLocation(QStringLiteral("Home"));
    // One button serves all the cases, which also shows that it can be used again after each
    // failure.
    auto* button = makeButton();
    for (const Case& c : cases) {
        // Service and permission are reset, but outcome is not: the first three cases end before a
        // position is asked for, and the last two set their own.
        positions->enabled = true;
        positions->permission = LocationPermission::whileInUse;
        c.setUp(*positions);
        clearToast();
        QTest::mouseClick(inner(button), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return !toastText().isEmpty(); }));
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_EQ(toastTone(), AppSnackBarTone::error);
        EXPECT_FALSE(draft->isLocating());
        EXPECT_EQ(draft->location(), QStringLiteral("Home"));
    }
    EXPECT_TRUE(applied.isEmpty());
}

class EditorExportTest : public test::EditorPartsTest {
protected:
    // Created on first use and again after a test deleted it, because the QPointer turns null by
    // itself.
    QPointer<QWidget> host() {
        if (!m_host) {
            m_host = new QWidget(&window);
            m_host->show();
        }
        return m_host;
    }
    // Runs the export and notes every exporting flag the draft showed.
    void runExport() {
        // The connection ends with its draft, so a test that replaces the draft gets one note per
        // change. Two runs on the same draft would note each change twice.
        QObject::connect(draft.get(), &EditorDraft::changed, &window,
                         [this] { flags << draft->isExporting(); });
        test::await(exportEditorDraft(draft.get(), &container, host()));
    }
    QList<bool> flags;
    QPointer<QWidget> m_host;
};

TEST_F(EditorExportTest, ExportsTheUnsavedDraftIntoThePickedFolder) {
    const QString target = folder(QStringLiteral("exports"));
    QDir().mkpath(target);
    picker->directoryAnswers.enqueue(target);
    draft->setTitle(QStringLiteral("Trip"));
    draft->setContent(QStringLiteral("Not saved yet"));
    runExport();
    EXPECT_EQ(picker->directoryTitles, QStringList{en.selectExportFolder()});
    // The export makes its own subfolder, so the picked folder must hold exactly one.
    const QStringList made = QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1);
    const QString written = QDir(target).filePath(made.first());
    QFile markdown(written + QStringLiteral("/entry.md"));
    ASSERT_TRUE(markdown.open(QIODevice::ReadOnly));
    EXPECT_TRUE(markdown.readAll().contains("Not saved yet"));
    EXPECT_TRUE(QFile::exists(written + QStringLiteral("/entry.txt")));
    EXPECT_EQ(toastText(), en.entryExported(written));
    EXPECT_EQ(toastTone(), AppSnackBarTone::success);
    // The title and content were set before the notes began, so the list holds the flag going up
    // once and down once.
    EXPECT_EQ(flags, (QList<bool>{true, false}));
    // Exporting must not count as saving.
    EXPECT_TRUE(draft->hasUnsavedChanges());
}

TEST_F(EditorExportTest, NoFolderOrAFailingExportIsReportedAndClearsTheFlag) {
    struct Case {
        std::optional<QString> folder;
        QString toastStart;
        AppSnackBarTone tone;
        QList<bool> flags;
    };
    const QString notAFolder = folder(QStringLiteral("plain-file"));
    // The temporary QFile closes at the end of the statement and leaves an empty plain file, in
    // which no export folder can be made.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    const Case cases[] = {
        {std::nullopt, en.exportFolderNotSelected(), AppSnackBarTone::warning, {}},
        {notAFolder, en.entryExportFailed(QString()), AppSnackBarTone::error, {true, false}},
    };
    for (const Case& c : cases) {
        // Without a folder the flag must never go up, hence the empty list in that case. The
        // failing export has to lower it again.
        flags.clear();
        clearToast();
        if (c.folder) picker->directoryAnswers.enqueue(*c.folder);
        draft = std::make_unique<EditorDraft>(std::nullopt);
        draft->setTitle(QStringLiteral("Trip"));
        runExport();
        EXPECT_TRUE(toastText().startsWith(c.toastStart)) << toastText().toStdString();
        EXPECT_EQ(toastTone(), c.tone);
        EXPECT_EQ(flags, c.flags);
        EXPECT_FALSE(draft->isExporting());
    }
}

TEST_F(EditorExportTest, ADraftGoneWhileTheFolderIsPickedStopsQuietly) {
    // The page closes while the folder dialog is open.
    struct ClosingPicker : test::FakeFilePicker {
        std::function<void()> whileOpen;
        // Runs the closing action between the request for a folder and its answer, so the export
        // resumes with its draft or host gone.
        QCoro::Task<std::optional<QString>> pickDirectory(QString) override {
            whileOpen();
            co_return QDir::tempPath();
        }
    };
    auto closing = std::make_shared<ClosingPicker>();
    PlatformServices::setFilePicker(closing);
    for (bool dropDraft : {true, false}) {
        clearToast();
        draft = std::make_unique<EditorDraft>(std::nullopt);
        closing->whileOpen = [&] {
            if (dropDraft) {
                draft.reset();
            } else {
                delete m_host.data();
            }
        };
        // Turns null when the draft is reset, so the export can notice the loss.
        QPointer<EditorDraft> watched = draft.get();
        test::await(exportEditorDraft(watched, &container, host()));
        EXPECT_EQ(toastText(), QString());
        // The draft is still there only when the host was the one deleted, and then its flag must
        // be down.
        if (draft) EXPECT_FALSE(draft->isExporting());
    }
}

}  // namespace
}  // namespace velmora
