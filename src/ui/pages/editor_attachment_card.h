#pragma once

#include "kit/app_router.h"
#include "ui/models/captured_media_result.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace velmora {

class ActionButton;
class AudioRecorder;
class EditorDraft;
class ImageMediaGrid;
struct DiaryMedia;

// The editor's card of attachments: import photos, take a photo or record a
// video through the camera, record sound, and the photo/video grid and the
// audio tiles with removal and previews. It owns the page's sound recorder;
// a recording still running when the card goes away is stopped and its file
// deleted, since the draft it would belong to is dropped with the page.
class EditorAttachmentCard : public QWidget {
    Q_OBJECT
public:
    EditorAttachmentCard(EditorDraft* draft, const PageContext& context, QWidget* parent = nullptr);
    ~EditorAttachmentCard() override;

    // What the buttons run.
    void pickImages();
    void takePhoto();
    void recordVideo();
    // Starts a recording, or stops the running one.
    void toggleRecording();
    void openVisualMediaPreview(const DiaryMedia& media);

    // The clock that stamps new attachments and times recordings.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> importImages();
    QCoro::Task<void> captureWithCamera(CameraCaptureMode mode);
    QCoro::Task<void> startRecording();
    QCoro::Task<void> stopRecording();
    void launch(QCoro::Task<void>&& task);
    void syncFromDraft();
    void rebuildAudioTiles(const QList<DiaryMedia>& audio);
    void retranslate();
    void removeLater(const QString& mediaId);
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    QPointer<EditorDraft> m_draft;
    PageContext m_context;
    std::function<QDateTime()> m_clock;
    std::shared_ptr<AudioRecorder> m_recorder;
    // The file of the running recording.
    std::optional<QString> m_recordingPath;
    // A start or stop is on its way; it also cleans up if the card goes meanwhile.
    bool m_recorderBusy = false;

    ActionButton* m_importButton;
    ActionButton* m_photoButton;
    ActionButton* m_videoButton;
    ActionButton* m_recordButton;
    ImageMediaGrid* m_grid;
    QWidget* m_audioBox;
    QVBoxLayout* m_audioLayout;
    QStringList m_shownVisualKeys;
    QStringList m_shownAudioKeys;
};

}  // namespace velmora
