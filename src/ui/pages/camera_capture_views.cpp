/*
 * Draws the camera page's visible states: the live picture with its mode pills and status message,
 * the captured photo, and the recorded video. The views hold only what their setters last gave
 * them, and take no pictures and change no capture state themselves. The live picture is pulled
 * from the controller on each paint, and the controller's change signal merely schedules that
 * paint. Photo and video panels share one layout idea: a caption at the bottom, with a centred,
 * width-limited grey panel filling the room above it.
 */
#include "ui/pages/camera_capture_views.h"

#include "core/media_capture/camera_service.h"
#include "kit/action_button.h"
#include "kit/pill.h"
#include "ui/media/local_video_player.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QColor kPanelGrey(0x1c, 0x1c, 0x1e);
constexpr qreal kRadius = 18;

QLabel* whiteLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text keeps Qt from reading markup in a message or caption, so characters such as <
    // appear as written.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.86); background: transparent;"));
    return label;
}

// The largest rectangle of the given aspect ratio inside box, centred.
QRectF fitted(const QRectF& box, qreal aspect) {
    // Returning the box unchanged here also keeps a zero aspect from reaching the division below.
    if (aspect <= 0 || box.isEmpty()) return box;
    qreal w = box.width();
    qreal h = w / aspect;
    // Full width is tried first, and height takes over only if that is too tall. At 16:9, a
    // 320x400 box gives 320x180, while a 320x90 box first gives 180 high, then becomes 160x90.
    if (h > box.height()) {
        h = box.height();
        w = h * aspect;
    }
    return QRectF(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
}

}  // namespace

CameraPreview::CameraPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("camera-preview"));
    setMinimumSize(160, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CameraPreview::setController(CameraController* controller) {
    if (m_controller == controller) return;
    // Drops every connection from the old controller to this widget, so its later frames no longer
    // cause repaints here.
    if (m_controller) disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (controller) {
        // QWidget::update has several overloads; the empty qOverload picks the one without
        // arguments, which repaints the whole widget.
        connect(controller, &CameraController::previewChanged, this, qOverload<>(&QWidget::update));
    }
    update();
}

void CameraPreview::setRecording(bool recording, const QString& badgeText) {
    m_recording = recording;
    m_badgeText = badgeText;
    update();
}

QRectF CameraPreview::pictureRect() const {
    QSize size = m_controller ? m_controller->previewSize() : QSize();
    // Without a controller, or before it reports a usable size, a 16:9 shape stands in. This also
    // keeps the height below from being zero.
    if (size.isEmpty()) size = QSize(16, 9);
    return fitted(QRectF(rect()), qreal(size.width()) / size.height());
}

void CameraPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = pictureRect();
    QPainterPath clip;
    clip.addRoundedRect(box, kRadius, kRadius);
    p.setClipPath(clip);
    // The grey stays visible as a placeholder while there is no frame to draw over it.
    p.fillRect(box, kPanelGrey);
    const QImage frame = m_controller ? m_controller->previewFrame() : QImage();
    // The frame is stretched to the box, whose shape comes from previewSize, so proportions hold
    // only while the frame has that same aspect.
    if (!frame.isNull()) p.drawImage(box, frame);
    // The badge is drawn unclipped, so a long text on a narrow picture is not cut at the rounded
    // edge.
    p.setClipping(false);
    if (!m_recording) return;
    QFont font = this->font();
    font.setBold(true);
    font.setPointSizeF(11);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const qreal height = 30;
    // The width adds left padding 12, dot 10, gap 8, the measured text and right padding 14, so a
    // text 40 wide gives 84. The dot and text offsets below repeat these numbers and must change
    // with them.
    const QRectF badge(box.left() + 14, box.top() + 14,
                       12 + 10 + 8 + fm.horizontalAdvance(m_badgeText) + 14, height);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe5, 0x39, 0x35, 235));
    p.drawRoundedRect(badge, height / 2, height / 2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(badge.left() + 12 + 5, badge.center().y()), 5, 5);
    p.setPen(Qt::white);
    p.drawText(badge.adjusted(12 + 10 + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_badgeText);
}

CameraLiveView::CameraLiveView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("camera-live-view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(10);
    m_photoPill = new Pill(QString(), this);
    m_photoPill->setObjectName(QStringLiteral("camera-mode-photo"));
    m_photoPill->setGlyph(AppGlyph::camera);
    m_videoPill = new Pill(QString(), this);
    m_videoPill->setObjectName(QStringLiteral("camera-mode-video"));
    m_videoPill->setGlyph(AppGlyph::videocam);
    pills->addStretch(1);
    pills->addWidget(m_photoPill);
    pills->addWidget(m_videoPill);
    pills->addStretch(1);
    column->addLayout(pills);

    m_preview = new CameraPreview(this);
    column->addWidget(m_preview, 1);

    m_message = new QWidget(this);
    auto* message = new QVBoxLayout(m_message);
    message->setSpacing(14);
    message->addStretch(1);
    m_spinner = new ActivitySpinner(28, m_message, QColor(Qt::white));
    message->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_status = whiteLabel(QStringLiteral("camera-status-text"), m_message);
    message->addWidget(m_status);
    m_openSettings = new ActionButton(QString(), m_message);
    m_openSettings->setObjectName(QStringLiteral("camera-open-settings"));
    m_openSettings->setVariant(ActionButtonVariant::outline);
    m_openSettings->setGlyph(AppGlyph::gear);
    message->addWidget(m_openSettings, 0, Qt::AlignHCenter);
    message->addStretch(1);
    // The preview and this message area have equal stretch, but show() makes just one visible at a
    // time, so that one gets all the room under the pills.
    column->addWidget(m_message, 1);
    show(Status::initializing, QString());
}

void CameraLiveView::show(Status status, const QString& message) {
    m_state = status;
    const bool preview = status == Status::preview;
    m_preview->setVisible(preview);
    m_message->setVisible(!preview);
    m_spinner->setVisible(status == Status::initializing);
    // The settings button appears only for a refused permission; other failures show the text
    // alone.
    m_openSettings->setVisible(status == Status::permissionRefused);
    m_status->setText(preview ? QString() : message);
}

CameraPhotoPanel::CameraPhotoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("camera-photo-preview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    m_caption = whiteLabel(QStringLiteral("camera-caption"), this);
    column->addWidget(m_caption);
}

void CameraPhotoPanel::setPhoto(const QImage& photo) {
    m_photo = photo;
    update();
}

void CameraPhotoPanel::setCaption(const QString& caption) {
    m_caption->setText(caption);
}

QString CameraPhotoPanel::caption() const {
    return m_caption->text();
}

void CameraPhotoPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The stretch in the layout pushes the caption to the bottom, so its top edge less a gap of 10
    // is the height left for the picture. It can go negative in a very small widget, hence the
    // clamp below.
    const int room = m_caption->geometry().top() - 10;
    const qreal width = qMin<qreal>(this->width(), 960);
    const QRectF panel((this->width() - width) / 2, 0, width, qMax(0, room));
    QPainterPath clip;
    clip.addRoundedRect(panel, kRadius, kRadius);
    p.setClipPath(clip);
    p.fillRect(panel, kPanelGrey);
    if (!m_photo.isNull()) {
        p.drawImage(fitted(panel.adjusted(8, 8, -8, -8),
                           qreal(m_photo.width()) / qMax(1, m_photo.height())),
                    m_photo);
    }
}

CameraVideoPanel::CameraVideoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("camera-video-preview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    m_caption = whiteLabel(QStringLiteral("camera-caption"), this);
    column->addWidget(m_caption);
}

void CameraVideoPanel::setVideo(const QString& path) {
    if (path.isEmpty()) {
        delete m_player;
        m_player = nullptr;
        return;
    }
    // Setting the same path again keeps the existing player, so a repeated refresh does not
    // rebuild it.
    if (m_player && m_player->path() == path) return;
    delete m_player;
    m_player = new LocalVideoPlayer(path, true, VideoFit::contain, this);
    m_player->setObjectName(QStringLiteral("camera-video-player"));
    // The player is not in the layout, so it is placed by hand here and again in resizeEvent. The
    // inset of 8 leaves a grey border of the panel showing around it.
    m_player->setGeometry(panelRect().adjusted(8, 8, -8, -8));
    // A child created after its parent is already visible stays hidden until shown explicitly.
    m_player->show();
}

void CameraVideoPanel::setCaption(const QString& caption) {
    m_caption->setText(caption);
}

QString CameraVideoPanel::caption() const {
    return m_caption->text();
}

QRect CameraVideoPanel::panelRect() const {
    // Painting and player placement both use this rectangle, which keeps the video inside the grey
    // panel. A widget 1400 wide gives a panel 1080 wide starting at 160.
    const int room = m_caption->geometry().top() - 10;
    const int width = qMin(this->width(), 1080);
    return QRect((this->width() - width) / 2, 0, width, qMax(0, room));
}

void CameraVideoPanel::resizeEvent(QResizeEvent*) {
    if (m_player) m_player->setGeometry(panelRect().adjusted(8, 8, -8, -8));
}

void CameraVideoPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kPanelGrey);
    p.drawRoundedRect(QRectF(panelRect()), kRadius, kRadius);
}

}  // namespace velmora
