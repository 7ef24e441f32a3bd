#pragma once

#include "kit/activity_spinner.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace velmora {

class ActionButton;
class CameraController;
class LocalVideoPlayer;
class Pill;

// The live picture of a camera at its own aspect ratio with rounded corners;
// while recording, a red badge at its top left.
class CameraPreview : public QWidget {
    Q_OBJECT
public:
    explicit CameraPreview(QWidget* parent = nullptr);
    void setController(CameraController* controller);
    void setRecording(bool recording, const QString& badgeText);
    bool showsRecordingBadge() const { return m_recording; }
    // Where the picture is drawn inside the widget.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CameraController> m_controller;
    bool m_recording = false;
    QString m_badgeText;
};

// The live view: the two mode pills over the preview or, in its place, what
// keeps it from showing (initialising, a refused permission, a failure, no
// camera).
class CameraLiveView : public QWidget {
    Q_OBJECT
public:
    enum class Status { initializing, permissionRefused, failed, preview, noCamera };

    explicit CameraLiveView(QWidget* parent = nullptr);
    Pill* photoPill() const { return m_photoPill; }
    Pill* videoPill() const { return m_videoPill; }
    CameraPreview* preview() const { return m_preview; }
    ActionButton* openSettingsButton() const { return m_openSettings; }
    QLabel* statusLabel() const { return m_status; }
    // message is shown for every status but preview.
    void show(Status status, const QString& message);
    Status status() const { return m_state; }

private:
    Pill* m_photoPill;
    Pill* m_videoPill;
    CameraPreview* m_preview;
    ActivitySpinner* m_spinner;
    QLabel* m_status;
    ActionButton* m_openSettings;
    QWidget* m_message;
    Status m_state = Status::initializing;
};

// A photo on a dark grey panel (at most 960 px wide) with a caption under it.
class CameraPhotoPanel : public QWidget {
    Q_OBJECT
public:
    explicit CameraPhotoPanel(QWidget* parent = nullptr);
    void setPhoto(const QImage& photo);
    const QImage& photo() const { return m_photo; }
    void setCaption(const QString& caption);
    QString caption() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_photo;
    QLabel* m_caption;
};

// The recorded video in a player with controls on a dark grey panel (at most
// 1080 px wide) with a caption under it. The player exists only while a video
// is set.
class CameraVideoPanel : public QWidget {
    Q_OBJECT
public:
    explicit CameraVideoPanel(QWidget* parent = nullptr);
    void setVideo(const QString& path);
    LocalVideoPlayer* player() const { return m_player; }
    void setCaption(const QString& caption);
    QString caption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect panelRect() const;
    LocalVideoPlayer* m_player = nullptr;
    QLabel* m_caption;
};

}  // namespace velmora
