/*
 * Turns button presses into coroutines that obtain a media file, wrap it in a DiaryMedia and
 * append it to the shared EditorDraft. The card keeps no media list of its own: the draft's
 * changed signal leads to syncFromDraft(), which splits the draft's media into the grid and the
 * audio tiles. Card and draft can both vanish while a coroutine is suspended, so each is held by
 * QPointer and tested again after waiting. For recordings, m_recorderBusy and m_recordingPath
 * together decide whether the destructor or the suspended coroutine stops the recorder and deletes
 * the file.
 */
#include "ui/pages/editor_attachment_card.h"

#include "core/container/app_container.h"
#include "core/container/async_value.h"
#include "core/container/guarded_task.h"
#include "core/data/diary_data_providers.h"
#include "core/domain/diary_media.h"
#include "core/editor/editor_draft.h"
#include "core/media_capture/audio_recorder.h"
#include "core/platform/local_storage_service.h"
#include "core/platform/platform_services.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "ui/media/audio_attachment_tile.h"
#include "ui/media/image_media_grid.h"
#include "ui/models/image_preview_data.h"
#include "ui/pages/editor_part_widgets.h"
#include "ui/widgets/widget_strings.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kMaxColumns = 4;
constexpr qreal kTileWidth = 170;

// The text table has no prefix for these two failures.
QString importFailedText(const AppStrings& s, const QString& error) {
    return (s.isChinese() ? QStringLiteral("导入图片失败：")
                          : QStringLiteral("Could not import image: ")) +
           error;
}

// The prefix is only the translated lead-in; the error text is appended as it comes.
QString recordingFailedText(const AppStrings& s, const QString& error) {
    return (s.isChinese() ? QStringLiteral("录音失败：") : QStringLiteral("Recording failed: ")) +
           error;
}

// Identifies a tile by id and path, so id "a1" with path "/m/x.m4a" gives "a1", a newline, then
// "/m/x.m4a". syncFromDraft() compares lists of these keys instead of whole media objects.
QString mediaKey(const DiaryMedia& media) {
    return media.id + QLatin1Char('\n') + media.path;
}

// An empty path means there is no file to delete. The result of the removal is ignored, so a file
// that is already missing is no error here.
void removeFile(const QString& path) {
    if (!path.isEmpty()) QFile::remove(path);
}

// Stops a recording nobody will keep (its page went away) and deletes what it
// wrote: the file belongs to no draft, so it must not stay in the media folder.
QCoro::Task<void> discardRecording(std::shared_ptr<AudioRecorder> recorder, QString path) {
    // Stays empty when stop() throws or reports no file; then only the requested path is deleted.
    // The recorder and the path are taken by value, so both outlive the card that started the
    // clean-up.
    std::optional<QString> written;
    try {
        auto stop = recorder->stop();
        written = co_await std::move(stop);
    } catch (...) {
        // Whatever the recorder left is deleted below all the same.
    }
    // The release comes after the stop has finished or failed, and before the files are deleted.
    recorder->release();
    removeFile(path);
    // The recorder may report another path than the one it was given, and then both files have to
    // go.
    if (written && *written != path) removeFile(*written);
}

// The label is left empty because retranslate() fills it in, both at construction and after a
// language change.
ActionButton* attachmentButton(AppGlyph glyph, const QString& key, QWidget* parent) {
    auto* button = new ActionButton(QString(), parent);
    button->setObjectName(key);
    button->setGlyph(glyph);
    button->setVariant(ActionButtonVariant::tinted);
    button->setMinHeight(46);
    return button;
}

}  // namespace

// The recorder is created together with the card, but the microphone permission is asked for only
// in startRecording(). A null draft is accepted: the card still builds its widgets, and toggling a
// recording then does nothing.
EditorAttachmentCard::EditorAttachmentCard(EditorDraft* draft, const PageContext& context,
                                           QWidget* parent)
    : QWidget(parent), m_draft(draft), m_context(context), m_recorder(createAudioRecorder()) {
    setObjectName(QStringLiteral("editor-attachment-card"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new EditorCardFrame(this);
    outer->addWidget(frame);
    QVBoxLayout* column = frame->column();
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    auto* buttons = new WrapRow(frame, 10);
    buttons->setObjectName(QStringLiteral("editor-attachment-buttons"));
    m_importButton =
        attachmentButton(AppGlyph::photo, QStringLiteral("editor-import-image"), buttons);
    m_photoButton =
        attachmentButton(AppGlyph::camera, QStringLiteral("editor-take-photo"), buttons);
    m_videoButton =
        attachmentButton(AppGlyph::videocam, QStringLiteral("editor-record-video"), buttons);
    m_recordButton = attachmentButton(AppGlyph::mic, QStringLiteral("editor-recording"), buttons);
    m_importButton->setOnPressed([this] { pickImages(); });
    m_photoButton->setOnPressed([this] { takePhoto(); });
    m_videoButton->setOnPressed([this] { recordVideo(); });
    m_recordButton->setOnPressed([this] { toggleRecording(); });
    for (ActionButton* b : {m_importButton, m_photoButton, m_videoButton, m_recordButton}) {
        buttons->add(b);
    }
    column->addWidget(buttons);

    m_grid = new ImageMediaGrid(kMaxColumns, kTileWidth, 1.0, frame);
    m_grid->setObjectName(QStringLiteral("editor-media-grid"));
    m_grid->setTapAction([this](const DiaryMedia& media) { openVisualMediaPreview(media); });
    m_grid->setDeleteAction([this](const DiaryMedia& media) { removeLater(media.id); });
    column->addWidget(m_grid);

    m_audioBox = new QWidget(frame);
    m_audioBox->setObjectName(QStringLiteral("editor-audio-list"));
    m_audioLayout = new QVBoxLayout(m_audioBox);
    m_audioLayout->setContentsMargins(0, 0, 0, 0);
    m_audioLayout->setSpacing(10);
    column->addWidget(m_audioBox);

    // Every change of the draft comes back through this one connection, so the coroutines need not
    // touch the grid or the tiles after appending. The connection ends with the card, as this is
    // its context object.
    if (m_draft) connect(m_draft, &EditorDraft::changed, this, [this] { syncFromDraft(); });
    retranslate();
    syncFromDraft();
}

EditorAttachmentCard::~EditorAttachmentCard() {
    // A start or stop still on its way sees the card gone and cleans up itself.
    if (m_recorderBusy) return;
    // A path is stored only once a start has succeeded, so a value here means sound is still being
    // recorded. The clean-up gets its own shared reference to the recorder and runs on after the
    // card is destroyed.
    if (m_recordingPath) {
        discardRecording(m_recorder, *m_recordingPath);
    } else {
        m_recorder->release();
    }
}

// Errors that escape a task end up as a snack bar. The handler tests self first because a task can
// fail after the card has been destroyed.
void EditorAttachmentCard::launch(QCoro::Task<void>&& task) {
    QPointer<EditorAttachmentCard> self(this);
    launchGuarded(this, std::move(task), [self](std::exception_ptr error) {
        if (self) {
            showAppSnackBar(self, errorText(error), AppSnackBarTone::error);
        }
    });
}

void EditorAttachmentCard::pickImages() {
    launch(importImages());
}
void EditorAttachmentCard::takePhoto() {
    launch(captureWithCamera(CameraCaptureMode::photo));
}
void EditorAttachmentCard::recordVideo() {
    launch(captureWithCamera(CameraCaptureMode::video));
}

void EditorAttachmentCard::toggleRecording() {
    // Presses during a pending start or stop are dropped. A QCoro task runs at once up to its
    // first suspension, so startRecording() and stopRecording() have set the busy flag before a
    // second click can arrive.
    if (!m_draft || m_recorderBusy) return;
    if (m_draft->isRecording()) {
        launch(stopRecording());
    } else {
        launch(startRecording());
    }
}

// Copies the picked files one after another and appends the successful ones in a single call. If
// the second of three files fails, the other two are still added, the success message counts 2,
// and the failure is shown after it.
QCoro::Task<void> EditorAttachmentCard::importImages() {
    QPointer<EditorAttachmentCard> self(this);
    auto pick = PlatformServices::filePicker().pickImageFiles();
    const QStringList files = co_await std::move(pick);
    if (!self || files.isEmpty() || !m_context.container) co_return;
    // The service is held by a shared pointer for the whole loop, so the copies do not depend on
    // the card's context still being there.
    const std::shared_ptr<LocalStorageService> storage =
        m_context.container->read(localStorageServiceProvider);

    QList<DiaryMedia> made;
    std::optional<QString> failure;
    for (const QString& file : files) {
        try {
            // The copy runs on the thread pool; the window stays responsive.
            auto copy = storage->copyImageToAppStorage(file);
            const QString stored = co_await std::move(copy);
            DiaryMedia media;
            media.id = PlatformServices::uuid().v4();
            media.type = MediaType::image;
            media.path = stored;
            media.origin = MediaOrigin::imported;
            made << media;
        } catch (...) {
            // Only the first failure is kept; later ones neither replace it nor stop the loop.
            if (!failure) failure = errorText(std::current_exception());
        }
        // The test follows the bookkeeping, so a copy that finished just now is already in the
        // list and is covered by the clean-up below.
        if (!self || !m_draft) break;
    }
    if (!self || !m_draft) {
        // The draft these copies were for is gone; nothing refers to them.
        for (const DiaryMedia& media : made) removeFile(media.path);
        co_return;
    }
    const AppStrings s = stringsOf(this);
    if (!made.isEmpty()) {
        // One time is read for the whole batch, so all images of one import carry the same
        // addedAt.
        const QDateTime addedAt = now();
        for (DiaryMedia& media : made) media.addedAt = addedAt;
        m_draft->appendMedia(made);
        showAppSnackBar(this, s.importedImages(int(made.size())), AppSnackBarTone::success);
    }
    // Shown last, so the failure stays on screen.
    if (failure) showAppSnackBar(this, importFailedText(s, *failure), AppSnackBarTone::error);
}

// Opens the camera page through the router and waits for the value that page returns. The mode
// only selects the route; whether the result is stored as a photo or a video follows from the type
// in the answer.
QCoro::Task<void> EditorAttachmentCard::captureWithCamera(CameraCaptureMode mode) {
    QPointer<EditorAttachmentCard> self(this);
    QPointer<AppRouter> router = m_context.router;
    if (!router) co_return;
    const QString location = mode == CameraCaptureMode::video ? QStringLiteral("/camera?mode=video")
                                                              : QStringLiteral("/camera");
    auto push = router->push(location);
    const std::any answer = co_await std::move(push);
    if (!self || !m_draft) co_return;
    const std::optional<CapturedMediaResult> result = CapturedMediaResult::fromRouteResult(answer);
    // An answer without a result, or with an empty path, ends quietly: nothing is appended and no
    // message appears.
    if (!result || result->path.isEmpty()) co_return;
    const bool video = result->type == MediaType::video;
    DiaryMedia media;
    media.id = PlatformServices::uuid().v4();
    media.type = video ? MediaType::video : MediaType::image;
    media.path = result->path;
    // Photos keep an empty label, since only a video has a duration to show.
    if (video) media.durationLabel = result->durationLabel;
    media.capturedAt = result->capturedAt;
    media.addedAt = now();
    media.location = result->placeName;
    media.origin = video ? MediaOrigin::recorded : MediaOrigin::captured;
    m_draft->appendMedia({media});
    const AppStrings s = stringsOf(this);
    showAppSnackBar(this, video ? s.videoImported() : s.photoImported(), AppSnackBarTone::success);
}

// Goes through permission, path and start, and marks the draft as recording only when all three
// have succeeded. Each exit before that clears the busy flag if the card still exists.
QCoro::Task<void> EditorAttachmentCard::startRecording() {
    QPointer<EditorAttachmentCard> self(this);
    const std::shared_ptr<AudioRecorder> recorder = m_recorder;
    // Must be set before the first wait: it blocks further presses and tells the destructor to
    // leave the recorder to this coroutine.
    m_recorderBusy = true;
    std::optional<QString> path;
    try {
        auto ask = recorder->hasPermission();
        const bool granted = co_await std::move(ask);
        // The destructor returned early because of the busy flag, so the release it skipped
        // happens here. Nothing has been started yet and there is no file to delete.
        if (!self) {
            recorder->release();
            co_return;
        }
        if (!granted) {
            m_recorderBusy = false;
            showAppSnackBar(this, stringsOf(this).microphonePermissionDenied(),
                            AppSnackBarTone::warning);
            co_return;
        }
        // Thrown inside the try block so that a missing container is reported like any other
        // failed start. The path is still empty then, and the handler deletes nothing.
        if (!m_context.container) throw std::runtime_error("No media storage");
        // The path is stored before start() is called, which lets the handler below find and
        // delete a partly written file.
        path = m_context.container->read(localStorageServiceProvider)->createAudioRecordingPath();
        auto start = recorder->start(*path);
        co_await std::move(start);
    } catch (...) {
        const QString error = errorText(std::current_exception());
        // Whatever a failed start left is no recording.
        if (path) removeFile(*path);
        if (self) {
            m_recorderBusy = false;
            showAppSnackBar(this, recordingFailedText(stringsOf(this), error),
                            AppSnackBarTone::error);
        } else {
            recorder->release();
        }
        co_return;
    }
    // The start worked, but the card or the draft went away during the wait. The running recording
    // is stopped and its file deleted, because no draft can take it.
    if (!self || !m_draft) {
        if (self) m_recorderBusy = false;
        auto discard = discardRecording(recorder, *path);
        co_await std::move(discard);
        co_return;
    }
    m_recorderBusy = false;
    // Set only after the start has returned. From here on the destructor, no longer held back by
    // the busy flag, discards this recording if the card goes away.
    m_recordingPath = path;
    // The start time is kept in the draft, and stopRecording() reads it back to work out the
    // duration.
    m_draft->setRecording(true, now());
}

// Stops the recorder, reduces the outcome to either one usable file or none, and only then looks
// at whether card and draft still exist. The file clean-up therefore happens in every case.
QCoro::Task<void> EditorAttachmentCard::stopRecording() {
    QPointer<EditorAttachmentCard> self(this);
    const std::shared_ptr<AudioRecorder> recorder = m_recorder;
    // Copied to a local because the member is gone if the card is destroyed during the wait.
    // Without a stored path this is empty, which removeFile() ignores.
    const QString path = m_recordingPath.value_or(QString());
    m_recorderBusy = true;
    std::optional<QString> written;
    std::optional<QString> failure;
    try {
        auto stop = recorder->stop();
        written = co_await std::move(stop);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // A file that holds nothing is no recording.
    if (!failure && written && QFileInfo(*written).size() <= 0) {
        failure = stringsOf(self).isChinese() ? QStringLiteral("录音文件为空")
                                              : QStringLiteral("The recording is empty");
    }
    // After this step a value in written means a usable recording. On failure both the requested
    // and the reported file are deleted; on success only a leftover at the requested path goes,
    // when the recorder wrote elsewhere.
    if (failure || !written) {
        removeFile(path);
        if (written) removeFile(*written);
        written.reset();
    } else if (*written != path) {
        removeFile(path);
    }
    if (!self) {
        // The draft went with the card: nothing will refer to the file.
        if (written) removeFile(*written);
        // The destructor left the release to this coroutine, as the busy flag was set when the
        // card went away.
        recorder->release();
        co_return;
    }
    m_recorderBusy = false;
    // Cleared together with the busy flag, so the destructor later only releases the recorder and
    // does not discard a finished recording.
    m_recordingPath.reset();
    if (!m_draft) {
        if (written) removeFile(*written);
        co_return;
    }
    // Read before setRecording(false), so the duration does not depend on what that call does with
    // the start time.
    const std::optional<QDateTime> startedAt = m_draft->recordingStartedAt();
    const QDateTime stoppedAt = now();
    m_draft->setRecording(false);
    const AppStrings s = stringsOf(this);
    if (failure) {
        showAppSnackBar(this, recordingFailedText(s, *failure), AppSnackBarTone::error);
        co_return;
    }
    // The recorder stopped without an error but reported no file, so there is nothing to append.
    if (!written) co_return;
    // Whole seconds, rounded down: 65400 ms gives 65. A clock set back during the recording would
    // give a negative span, which becomes 0, as does a missing start time.
    const qint64 seconds =
        startedAt ? std::max<qint64>(0, startedAt->msecsTo(stoppedAt) / 1000) : 0;
    DiaryMedia media;
    media.id = PlatformServices::uuid().v4();
    media.type = MediaType::audio;
    media.path = *written;
    media.durationLabel = formatDurationLabel(seconds);
    media.addedAt = stoppedAt;
    media.origin = MediaOrigin::recorded;
    m_draft->appendMedia({media});
    showAppSnackBar(this, s.audioRecordingSaved(), AppSnackBarTone::success);
}

// A video travels to its page as the bare media object, while an image also takes along the
// draft's creation time and location.
void EditorAttachmentCard::openVisualMediaPreview(const DiaryMedia& media) {
    QPointer<AppRouter> router = m_context.router;
    if (!router || !m_draft) return;
    QString location;
    std::any extra;
    if (media.type == MediaType::video) {
        location = QStringLiteral("/video-preview");
        extra = media;
    } else {
        location = QStringLiteral("/image-preview");
        extra = ImagePreviewData{media, m_draft->createdAt(), m_draft->location()};
    }
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's own
    // frame, whereas captures would live in the temporary lambda object, which is destroyed at the
    // end of this statement while the page may still be open.
    launch([](QPointer<AppRouter> router, QString location, std::any extra) -> QCoro::Task<void> {
        if (!router) co_return;
        auto push = router->push(location, std::move(extra));
        co_await std::move(push);
    }(router, location, std::move(extra)));
}

void EditorAttachmentCard::removeLater(const QString& mediaId) {
    // The tile that asked is rebuilt by the removal: not from inside its own click.
    QTimer::singleShot(0, this, [this, mediaId] {
        if (m_draft) m_draft->removeMedia(mediaId);
    });
}

// Runs on each change of the draft, so the button state is always refreshed but grid and tiles
// only when their keys differ. Typing in the editor thus does not rebuild the media widgets.
void EditorAttachmentCard::syncFromDraft() {
    const bool recording = m_draft && m_draft->isRecording();
    const AppStrings s = stringsOf(this);
    m_recordButton->setLabel(recording ? s.stopRecording() : s.startRecording());
    m_recordButton->setGlyph(recording ? AppGlyph::stop : AppGlyph::mic);
    m_recordButton->setDanger(recording);

    QList<DiaryMedia> visual;
    QList<DiaryMedia> audio;
    if (m_draft) {
        for (const DiaryMedia& media : m_draft->media()) {
            (media.type == MediaType::audio ? audio : visual).append(media);
        }
    }
    QStringList visualKeys;
    for (const DiaryMedia& media : visual) visualKeys << mediaKey(media);
    // Adding, removing, reordering or a new path changes the key list and refills the grid.
    if (visualKeys != m_shownVisualKeys) {
        m_shownVisualKeys = visualKeys;
        m_grid->setItems(visual);
        m_grid->setVisible(!visual.isEmpty());
    }
    QStringList audioKeys;
    for (const DiaryMedia& media : audio) audioKeys << mediaKey(media);
    if (audioKeys != m_shownAudioKeys) {
        m_shownAudioKeys = audioKeys;
        rebuildAudioTiles(audio);
    }
}

void EditorAttachmentCard::rebuildAudioTiles(const QList<DiaryMedia>& audio) {
    // takeAt() hands over the layout item but not its widget, so both are deleted. The tiles are
    // destroyed at once, which is why removeLater() waits until a tile's click handler has
    // returned.
    while (QLayoutItem* item = m_audioLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const DiaryMedia& media : audio) {
        // The id is copied because media refers to an element of a list that is gone by the time
        // the tile's button is pressed.
        const QString id = media.id;
        auto* tile = new AudioAttachmentTile(
            media, [this, id] { removeLater(id); }, m_audioBox);
        m_audioLayout->addWidget(tile);
        tile->show();
    }
    m_audioBox->setVisible(!audio.isEmpty());
}

void EditorAttachmentCard::retranslate() {
    const AppStrings s = stringsOf(this);
    m_importButton->setLabel(s.importImage());
    m_photoButton->setLabel(s.takePhoto());
    m_videoButton->setLabel(s.recordVideo());
    // The record button has two texts, so its label has to follow the current state and not just
    // the language.
    const bool recording = m_draft && m_draft->isRecording();
    m_recordButton->setLabel(recording ? s.stopRecording() : s.startRecording());
}

void EditorAttachmentCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

}  // namespace velmora
