/*
 * Drives an EditorAttachmentCard through its buttons and tiles and checks what reaches the
 * EditorDraft, the media folders and the toast. Tests prepare the outside world first: they queue
 * picked files, set the camera's answer or script the recorder, and then press the button that
 * consumes it. The card works asynchronously, so a press is usually followed by a wait on the
 * draft or the toast before anything is read. A card is tied to the draft it was built with, which
 * is why tests that replace the draft also build a new card.
 */
#include "ui/pages/editor_attachment_card.h"

#include "core/localization/app_strings.h"
#include "kit/action_button.h"
#include "ui/media/audio_attachment_tile.h"
#include "ui/media/image_media_grid.h"
#include "ui/media/visual_media_tile.h"
#include "ui/models/image_preview_data.h"

#include "editor_fake_recorder.h"
#include "editor_parts_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace velmora {
namespace {

const AppStrings en{QLocale(QLocale::English)};

// Accepts the lower-case, hyphenated form alone. The third group must start with 4 and the fourth
// with 8, 9, a or b, so an id whose third group is 1abc is refused.
bool isV4(const QString& id) {
    // Static, so the expression is built on the first call and reused afterwards.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return pattern.match(id).hasMatch();
}

// A file that cannot be opened reads as empty, so two missing files would compare equal.
// Comparisons therefore need a source known to hold some bytes.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes are flushed when the QFile goes out of scope, so the file is complete once this
// returns. A failed ASSERT leaves this helper but not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Origin, times, duration and location keep their defaults, as the tile test does not look at
// them.
DiaryMedia attachment(const QString& id, MediaType type, const QString& path) {
    DiaryMedia media;
    media.id = id;
    media.type = type;
    media.path = path;
    return media;
}

// Adds the card, a clock that tests can move and scripted recorders to the shared fixture, from
// which draft, window, picker, router and the camera's answer come.
class EditorAttachmentCardTest : public test::EditorPartsTest {
protected:
    // The window is the parent and owns the card unless a test deletes it earlier. The card gets a
    // real size and is shown because the tests click on it by position.
    EditorAttachmentCard* makeCard() {
        auto* card = new EditorAttachmentCard(draft.get(), context(), &window);
        // The lambda reads the member on each call, so a test that changes clock later also moves
        // the card's time.
        card->setClock([this] { return clock; });
        card->resize(700, 600);
        card->show();
        return card;
    }
    // Checks that the button exists and is enabled before the click, since a click on a disabled
    // button would do nothing and show up later as an unexplained timeout.
    static void press(QWidget* card, const char* key) {
        auto* button = card->findChild<ActionButton*>(QLatin1String(key));
        ASSERT_NE(button, nullptr) << key;
        ASSERT_TRUE(button->isEnabled()) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QString recordLabel(QWidget* card) {
        return card->findChild<ActionButton*>(QStringLiteral("editor-recording"))->label();
    }

    QDateTime clock = QDateTime(QDate(2026, 5, 3), QTime(9, 30));
    // Covers tests that script no recorder of their own. A second FakeRecorderInstall replaces the
    // factory and clears it when destroyed, so this one supplies no recorders after that.
    test::FakeRecorderInstall recorders;
};

TEST_F(EditorAttachmentCardTest, ImportsPickedImagesInPickerOrderAndKeepsTheCopiesThatWorked) {
    QStringList picked;
    // The names are out of alphabetical order and each file holds its own name, so an import that
    // sorted them would put a.PNG first and fail the byte comparison below.
    for (const char* name : {"b.jpg", "a.PNG", "c.jpeg"}) {
        picked << folder(QLatin1String(name));
        writeFile(picked.last(), QByteArray("bytes of ") + name);
    }
    picker->imageAnswers.enqueue(picked);
    auto* card = makeCard();
    press(card, "editor-import-image");
    ASSERT_TRUE(test::waitUntil([&] { return draft->media().size() == 3; }));

    // Collects the ids to find duplicates: three equal ids would leave a set of size one.
    QSet<QString> ids;
    for (int i = 0; i < 3; ++i) {
        const DiaryMedia& media = draft->media()[i];
        EXPECT_TRUE(isV4(media.id)) << media.id.toStdString();
        ids.insert(media.id);
        EXPECT_EQ(media.type, MediaType::image);
        EXPECT_EQ(media.origin, MediaOrigin::imported);
        // The draft must point at the copy in the media folder, not at the picked file.
        EXPECT_EQ(QFileInfo(media.path).absolutePath(), mediaFolder("images"));
        EXPECT_EQ(readAll(media.path), readAll(picked[i])) << i;
        EXPECT_EQ(media.addedAt, clock);
        // A picked file says nothing about length, capture time or place, so none of these may be
        // filled in.
        EXPECT_FALSE(media.durationLabel || media.capturedAt || media.location);
    }
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(toastText(), en.importedImages(3));
    EXPECT_EQ(toastTone(), AppSnackBarTone::success);
    // The grid follows the draft with a delay of its own, so it needs a separate wait.
    auto* grid = card->findChild<ImageMediaGrid*>(QStringLiteral("editor-media-grid"));
    ASSERT_TRUE(test::waitUntil([&] { return grid->items().size() == 3 && grid->isVisible(); }));

    // One file that cannot be copied: reported, and the others still come in.
    picker->imageAnswers.enqueue({picked[0], folder(QStringLiteral("gone.jpg")), picked[2]});
    press(card, "editor-import-image");
    // The three earlier items plus the two that can be copied make five.
    ASSERT_TRUE(test::waitUntil([&] { return draft->media().size() == 5; }));
    // The success toast of the first import may still be up, so the tone is awaited before the
    // text is read.
    ASSERT_TRUE(test::waitUntil([&] { return toastTone() == AppSnackBarTone::error; }));
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Could not import image: ")));
    EXPECT_TRUE(toastText().contains(QStringLiteral("gone.jpg")));
    // Picks 0 and 2 land at positions 3 and 4, which shows that the failure in between did not end
    // the import.
    EXPECT_EQ(readAll(draft->media()[4].path), readAll(picked[2]));
    EXPECT_EQ(filesIn("images").size(), 5);

    // A cancelled picker adds nothing and says nothing.
    clearToast();
    // No answer is queued for this press, which plays the part of the cancelled dialog.
    press(card, "editor-import-image");
    // There is no change to wait for, so a short fixed wait gives an unwanted import or toast time
    // to show itself.
    QTest::qWait(20);
    EXPECT_EQ(draft->media().size(), 5);
    EXPECT_EQ(toastText(), QString());
}

TEST_F(EditorAttachmentCardTest, CameraResultsBecomeCapturedPhotosAndRecordedVideos) {
    // Differs from the card's clock, so a mix-up of capturedAt and addedAt would be noticed.
    const QDateTime shot(QDate(2026, 5, 2), QTime(18, 4));
    // An empty type marks the cancelled camera. The origin and duration of that case are never
    // compared.
    struct Case {
        const char* button;
        const char* location;
        std::any answer;
        std::optional<MediaType> type;
        MediaOrigin origin;
        std::optional<QString> duration;
        QString toast;
    };
    const Case cases[] = {
        {"editor-record-video", "/camera?mode=video",
         CapturedMediaResult{MediaType::video, QStringLiteral("/media/v.mp4"),
                             QStringLiteral("00:42"), shot, QStringLiteral("West Lake")},
         MediaType::video, MediaOrigin::recorded, QStringLiteral("00:42"), en.videoImported()},
        // A photo never carries a duration, whatever the result says.
        {"editor-take-photo", "/camera",
         CapturedMediaResult{MediaType::image, QStringLiteral("/media/p.jpg"),
                             QStringLiteral("00:09"), shot, QStringLiteral("West Lake")},
         MediaType::image, MediaOrigin::captured, std::nullopt, en.photoImported()},
        {"editor-take-photo", "/camera", std::any(), std::nullopt, MediaOrigin::unknown,
         std::nullopt, QString()},
    };
    auto* card = makeCard();
    // Each case gets an empty draft, a new card and cleared records, so nothing from the previous
    // camera visit can satisfy its wait.
    for (const Case& c : cases) {
        draft = std::make_unique<EditorDraft>(std::nullopt);
        delete card;
        card = makeCard();
        clearToast();
        pushed.clear();
        cameraAnswer = c.answer;
        press(card, c.button);
        // The router's depth is 1 before the camera opens as well as after it closes. Requiring a
        // pushed route rules out the first of these, and a case with a result also waits for its
        // media.
        ASSERT_TRUE(test::waitUntil([&] {
            return router->depth() == 1 && !pushed.isEmpty() &&
                   (!c.type || !draft->media().isEmpty());
        }));
        QTest::qWait(10);
        EXPECT_EQ(pushed, QStringList{QLatin1String(c.location)});
        if (!c.type) {
            EXPECT_TRUE(draft->media().isEmpty());
            EXPECT_EQ(toastText(), QString());
            continue;
        }
        ASSERT_EQ(draft->media().size(), 1) << c.location;
        const DiaryMedia& media = draft->media().first();
        EXPECT_TRUE(isV4(media.id));
        EXPECT_EQ(media.type, *c.type);
        EXPECT_EQ(media.origin, c.origin);
        // The photo's result says 00:09, yet the case expects no duration at all.
        EXPECT_EQ(media.durationLabel, c.duration);
        EXPECT_EQ(media.capturedAt, shot);
        EXPECT_EQ(media.addedAt, clock);
        EXPECT_EQ(media.location, QStringLiteral("West Lake"));
        EXPECT_EQ(toastText(), c.toast);
    }
}

TEST_F(EditorAttachmentCardTest, TilesOpenPreviewsAndRemoveFromTheDraftWithoutDeletingFiles) {
    const QString photo = folder(QStringLiteral("p.jpg"));
    const QString sound = folder(QStringLiteral("a.m4a"));
    writeFile(photo, "p");
    writeFile(sound, "a");
    DiaryEntry entry;
    entry.id = QStringLiteral("e1");
    entry.createdAt = QDateTime(QDate(2026, 4, 1), QTime(8, 0));
    entry.media = {
        attachment(QStringLiteral("p1"), MediaType::image, photo),
        attachment(QStringLiteral("v1"), MediaType::video, folder(QStringLiteral("none.mp4"))),
        attachment(QStringLiteral("a1"), MediaType::audio, sound)};
    draft = std::make_unique<EditorDraft>(entry);
    // The place is changed in the draft alone and keeps its outer spaces, so the preview check
    // below shows that it receives the draft's current text, untrimmed.
    draft->setLocation(QStringLiteral(" Home "));
    auto* card = makeCard();
    // Looks the tile up anew on each call and gives null when there is none, so it can also be
    // used to wait for a tile to vanish.
    auto tile = [&](const char* key) {
        return card->findChild<VisualMediaTile*>(QLatin1String(key));
    };
    // The tile must have been laid out first, because the clicks below use positions inside it.
    ASSERT_TRUE(test::waitUntil(
        [&] { return tile("image-media-tile-p1") && tile("image-media-tile-p1")->width() > 0; }));
    ASSERT_NE(card->findChild<AudioAttachmentTile*>(QStringLiteral("audio-attachment-tile-a1")),
              nullptr);

    // A point well inside the tile opens the preview, while the top right corner, used further
    // down, removes the item.
    QTest::mouseClick(tile("image-media-tile-p1"), Qt::LeftButton, {}, QPoint(40, 100));
    ASSERT_TRUE(test::waitUntil([&] { return pushed.size() == 1; }));
    EXPECT_EQ(pushed.last(), QStringLiteral("/image-preview"));
    const auto preview = ImagePreviewData::fromRouteExtra(lastExtra);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->media.id, QStringLiteral("p1"));
    EXPECT_EQ(preview->entryTime, entry.createdAt);
    EXPECT_EQ(preview->entryLocation, QStringLiteral(" Home "));
    router->pop();
    QTest::mouseClick(tile("video-media-tile-v1"), Qt::LeftButton, {}, QPoint(40, 100));
    ASSERT_TRUE(test::waitUntil([&] { return pushed.size() == 2; }));
    EXPECT_EQ(pushed.last(), QStringLiteral("/video-preview"));
    // The pointer form of any_cast gives null for another type, so the test stops here instead of
    // throwing on the next line.
    ASSERT_NE(std::any_cast<DiaryMedia>(&lastExtra), nullptr);
    EXPECT_EQ(std::any_cast<DiaryMedia>(lastExtra).id, QStringLiteral("v1"));
    router->pop();

    auto* p1 = tile("image-media-tile-p1");
    QTest::mouseClick(p1, Qt::LeftButton, {}, QPoint(p1->width() - 12, 12));
    ASSERT_TRUE(test::waitUntil([&] { return draft->media().size() == 2; }));
    auto* remove = card->findChild<AudioAttachmentTile*>(QStringLiteral("audio-attachment-tile-a1"))
                       ->findChild<QAbstractButton*>(QStringLiteral("audio-remove-button"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return draft->media().size() == 1; }));
    EXPECT_EQ(draft->media().first().id, QStringLiteral("v1"));
    EXPECT_TRUE(draft->hasUnsavedChanges());
    // Removal is still an unsaved change and the entry the draft came from names both files, so
    // they have to stay on disk.
    EXPECT_TRUE(QFile::exists(photo));
    EXPECT_TRUE(QFile::exists(sound));
    ASSERT_TRUE(test::waitUntil(
        [&] { return !card->findChild<AudioAttachmentTile*>() && !tile("image-media-tile-p1"); }));
}

// One button both starts and stops. The length comes from the card's clock at the two presses, not
// from the recorder.
TEST_F(EditorAttachmentCardTest, RecordingTimesItsLabelFromStartToStop) {
    auto* card = makeCard();
    EXPECT_EQ(recordLabel(card), en.startRecording());
    press(card, "editor-recording");
    ASSERT_TRUE(test::waitUntil([&] { return draft->isRecording(); }));
    EXPECT_EQ(draft->recordingStartedAt(), clock);
    EXPECT_TRUE(draft->needsLeaveQuestion());
    EXPECT_EQ(recordLabel(card), en.stopRecording());
    ASSERT_EQ(recorders.script->startedPaths.size(), 1);
    const QString path = recorders.script->startedPaths.first();
    EXPECT_EQ(QFileInfo(path).absolutePath(), mediaFolder("audio"));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".m4a")));

    // 65,900 ms is 65 whole seconds, so the label is 01:05. Rounding up would give 01:06.
    clock = clock.addMSecs(65'900);
    press(card, "editor-recording");
    ASSERT_TRUE(test::waitUntil([&] { return !draft->isRecording(); }));
    ASSERT_EQ(draft->media().size(), 1);
    const DiaryMedia& media = draft->media().first();
    EXPECT_EQ(media.type, MediaType::audio);
    EXPECT_EQ(media.origin, MediaOrigin::recorded);
    EXPECT_EQ(media.durationLabel, QStringLiteral("01:05"));
    // The recorder's own file becomes the attachment in place, without a copy under another name.
    EXPECT_EQ(media.path, path);
    EXPECT_EQ(media.addedAt, clock);
    EXPECT_TRUE(isV4(media.id));
    EXPECT_EQ(toastText(), en.audioRecordingSaved());
    EXPECT_EQ(recordLabel(card), en.startRecording());
    EXPECT_NE(
        card->findChild<AudioAttachmentTile*>(QStringLiteral("audio-attachment-tile-") + media.id),
        nullptr);

    // A clock that went backwards gives no negative duration.
    press(card, "editor-recording");
    ASSERT_TRUE(test::waitUntil([&] { return draft->isRecording(); }));
    // The elapsed time would be minus 30 seconds, which has to be shown as 00:00.
    clock = clock.addSecs(-30);
    press(card, "editor-recording");
    ASSERT_TRUE(test::waitUntil([&] { return draft->media().size() == 2; }));
    EXPECT_EQ(draft->media().last().durationLabel, QStringLiteral("00:00"));
}

// The first two cases fail on the first press and the other two on the second, which
// startsRecording tells apart.
TEST_F(EditorAttachmentCardTest, RecordingThatCannotStartOrStopReportsItAndLeavesNoFile) {
    struct Case {
        const char* label;
        std::function<void(test::FakeRecorderScript&)> setUp;
        bool startsRecording;
        QString toast;
        std::optional<AppSnackBarTone> tone;
    };
    const Case cases[] = {
        {"refused", [](auto& s) { s.permitted = false; }, false, en.microphonePermissionDenied(),
         AppSnackBarTone::warning},
        {"start fails", [](auto& s) { s.startFailure = QStringLiteral("device busy"); }, false,
         QStringLiteral("Recording failed: device busy"), AppSnackBarTone::error},
        {"stop fails", [](auto& s) { s.stopFailure = QStringLiteral("disk full"); }, true,
         QStringLiteral("Recording failed: disk full"), AppSnackBarTone::error},
        {"nothing recorded", [](auto& s) { s.stopGivesNothing = true; }, true, QString(),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::FakeRecorderInstall install;
        c.setUp(*install.script);
        draft = std::make_unique<EditorDraft>(std::nullopt);
        auto* card = makeCard();
        clearToast();
        press(card, "editor-recording");
        if (c.startsRecording) {
            ASSERT_TRUE(test::waitUntil([&] { return draft->isRecording(); }));
            press(card, "editor-recording");
            ASSERT_TRUE(test::waitUntil([&] { return !draft->isRecording(); }));
        }
        // For the case without a toast the expected text is empty, so this wait can end at once.
        ASSERT_TRUE(test::waitUntil([&] { return toastText() == c.toast; }, 1000))
            << toastText().toStdString();
        EXPECT_EQ(toastTone(), c.tone);
        EXPECT_FALSE(draft->isRecording());
        EXPECT_TRUE(draft->media().isEmpty());
        // The fake leaves its empty file behind when a start or stop fails, so an empty folder
        // means the editor removed it.
        EXPECT_EQ(filesIn("audio"), QStringList());
        EXPECT_EQ(recordLabel(card), en.startRecording());
        // The button works again.
        install.script->permitted = true;
        install.script->startFailure.reset();
        press(card, "editor-recording");
        ASSERT_TRUE(test::waitUntil([&] { return draft->isRecording(); }));
        // The stop settings are still in force, so in the last two cases the file must go even
        // though the stop throws or gives nothing.
        delete card;
        ASSERT_TRUE(test::waitUntil([&] { return filesIn("audio").isEmpty(); }));
    }
}

TEST_F(EditorAttachmentCardTest, CardGoingAwayStopsTheRecordingAndDeletesItsFile) {
    // Names what the card is doing when it is deleted: recording, waiting for a stop, or waiting
    // for the permission answer.
    enum class When { recording, recordingSlowStop, stopping, asking };
    struct Case {
        const char* label;
        When when;
    };
    for (const Case& c : {Case{"recording", When::recording},
                          Case{"recording, slow to stop", When::recordingSlowStop},
                          Case{"stopping", When::stopping}, Case{"asking", When::asking}}) {
        SCOPED_TRACE(c.label);
        test::FakeRecorderInstall install;
        auto& script = *install.script;
        draft = std::make_unique<EditorDraft>(std::nullopt);
        QPointer<EditorAttachmentCard> card = makeCard();
        script.holdPermission = c.when == When::asking;
        press(card, "editor-recording");
        if (c.when != When::asking) {
            ASSERT_TRUE(test::waitUntil([&] { return draft->isRecording(); }));
            ASSERT_EQ(filesIn("audio").size(), 1);
        }
        // Set after the recording began and before the next press or the deletion, so it is the
        // stop that waits at the gate.
        script.holdStop = c.when == When::stopping || c.when == When::recordingSlowStop;
        if (c.when == When::stopping) {
            press(card, "editor-recording");
            ASSERT_TRUE(test::waitUntil([&] { return script.stopCalls == 1; }));
        }
        delete card.data();
        QTest::qWait(5);
        // Lets a held permission or stop request resume after the card is gone. Where nothing is
        // held, the signal has no effect.
        Q_EMIT script.gate.opened();
        ASSERT_TRUE(test::waitUntil([&] { return script.releaseCalls >= 1; }));
        EXPECT_TRUE(filesIn("audio").isEmpty());
        // While asking, nothing was started, so there is nothing to stop. Otherwise exactly one
        // stop is allowed, even if the card vanishes while that stop is still running.
        EXPECT_EQ(script.stopCalls, c.when == When::asking ? 0 : 1);
        EXPECT_FALSE(script.recording);
        EXPECT_TRUE(draft->media().isEmpty());
    }
}

}  // namespace
}  // namespace velmora
