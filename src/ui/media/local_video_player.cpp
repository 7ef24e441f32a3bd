/*
 * Plays one local video in a widget, with optional controls over the picture and a full-screen
 * window. A path leads to a new VideoPlayer and an asynchronous open, during which a spinner is
 * painted; the answer then either adds the picture surface and controls or leaves an error text.
 * Surface, controls and full-screen window all work on that same player: user input calls it
 * directly, and its signals bring the views up to date. A generation number ties each open to its
 * player, so releasing the player makes a pending answer stale. Changing the path must release the
 * old player before creating the next one.
 */
#include "ui/media/local_video_player.h"

#include "core/localization/app_strings.h"
#include "ui/media/playback_coordinator.h"
#include "ui/widgets/widget_strings.h"

#include "core/container/guarded_task.h"
#include "kit/action_button.h"
#include "kit/app_glyphs.h"
#include "kit/diary_theme.h"
#include "kit/theme_hub.h"
#include "ui/media/audio_attachment_tile.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace velmora {

// Paints the player's current picture on black with the fit, centred, with low
// filter quality.
class VideoSurface : public QWidget {
public:
    VideoSurface(VideoPlayer* player, VideoFit fit, QWidget* parent)
        : QWidget(parent), m_player(player), m_fit(fit) {
        setObjectName(QStringLiteral("video-surface"));
        // Promises Qt that painting covers the whole widget, so no background is drawn first. The
        // black fill in paintEvent() keeps that promise where the picture leaves bars.
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(player, &VideoPlayer::frameChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const QImage frame = m_player ? m_player->currentFrame() : QImage();
        if (frame.isNull()) return;
        const QSizeF box = size();
        // A 1920x1080 picture in a 400x400 box becomes 400x225 with contain, starting at y = 87.5.
        // The other fit makes it about 711x400, starting near x = -156, and the widget clips the
        // overhang.
        QSizeF drawn =
            QSizeF(frame.size())
                .scaled(box, m_fit == VideoFit::contain ? Qt::KeepAspectRatio
                                                        : Qt::KeepAspectRatioByExpanding);
        const QRectF target(
            QPointF((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2), drawn);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, frame);
    }

private:
    // Turns null when the player is destroyed, so a late repaint draws plain black instead of
    // reading a dead object.
    QPointer<VideoPlayer> m_player;
    VideoFit m_fit;
};

namespace {

// A round, white-glyph button for use on top of the picture; a faint disc marks hover and a
// stronger one marks a press.
class ControlButton : public QAbstractButton {
public:
    ControlButton(const QString& name, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(36, 36);
    }
    void setIcon(AppGlyph icon) {
        m_icon = icon;
        update();
    }
    AppGlyph icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, isDown() ? 60 : 36));
            p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
        paintGlyph(p, m_icon, QRectF(rect()).adjusted(8, 8, -8, -8), Qt::white);
    }

private:
    AppGlyph m_icon = AppGlyph::playArrow;
};

// A thin track with a knob; dragging reports 0..1.
class ControlBar : public QWidget {
public:
    ControlBar(const QString& name, QWidget* parent) : QWidget(parent) {
        setObjectName(name);
        setFixedHeight(24);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Called for the user's presses and drags, not from setValue(), so showing the player's own
    // progress does not send a seek or volume change back to it.
    std::function<void(qreal)> onMoved;
    void setValue(qreal value) {
        // During a drag the mouse owns the knob; otherwise each position signal from the player
        // would pull it away from the pointer.
        if (m_dragging) return;
        m_value = qBound(0.0, value, 1.0);
        update();
    }
    qreal value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& t = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The track is inset by 6 px on both sides, the knob's radius, so the knob is not clipped
        // at either end. moveTo() uses the same inset.
        const QRectF track(6, height() / 2.0 - 2, width() - 12, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawRoundedRect(track, 2, 2);
        p.setBrush(t.scheme.primary.lighter(130));
        p.drawRoundedRect(
            QRectF(track.left(), track.top(), track.width() * m_value, track.height()), 2, 2);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(track.left() + track.width() * m_value, track.center().y()), 6, 6);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // A press already moves the knob to the pointer, so a plain click on the track works as a
        // jump.
        m_dragging = true;
        moveTo(e->position().x());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (m_dragging) moveTo(e->position().x());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!m_dragging) return;
        // The last move is reported while m_dragging is still set, so a refresh that the callback
        // triggers cannot shift the knob in between.
        moveTo(e->position().x());
        m_dragging = false;
    }

private:
    void moveTo(qreal x) {
        // At a width of 212 the usable track is 200 px, so x = 56 gives (56 - 6) / 200 = 0.25. The
        // lower limit of 1 prevents a division by zero in a bar of 12 px or less.
        const qreal usable = qMax(1.0, width() - 12.0);
        m_value = qBound(0.0, (x - 6) / usable, 1.0);
        update();
        if (onMoved) onMoved(m_value);
    }
    qreal m_value = 0;
    bool m_dragging = false;
};

}  // namespace

// Play/pause, time, seeking, sound and full screen over the bottom of the
// picture.
class VideoControls : public QWidget {
public:
    // toggleFullScreen is supplied by the owner, which lets the same controls open the full-screen
    // window from the embedded player and close it from inside that window; fullScreen only
    // selects the icon.
    VideoControls(VideoPlayer* player, bool fullScreen, std::function<void()> toggleFullScreen,
                  QWidget* parent)
        : QWidget(parent), m_player(player) {
        setObjectName(QStringLiteral("video-controls"));
        setFixedHeight(52);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(10);
        m_play = new ControlButton(QStringLiteral("video-play-button"), this);
        m_time = new QLabel(this);
        m_time->setObjectName(QStringLiteral("video-position-label"));
        QPalette pal = m_time->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        m_time->setPalette(pal);
        QFont f = ThemeHub::current().text.labelMedium.font();
        m_time->setFont(f);
        m_seek = new ControlBar(QStringLiteral("video-seek-bar"), this);
        m_mute = new ControlButton(QStringLiteral("video-mute-button"), this);
        m_volume = new ControlBar(QStringLiteral("video-volume-bar"), this);
        m_volume->setFixedWidth(84);
        m_full = new ControlButton(QStringLiteral("video-fullscreen-button"), this);
        m_full->setIcon(fullScreen ? AppGlyph::fullscreenExit : AppGlyph::fullscreen);
        row->addWidget(m_play);
        row->addWidget(m_time);
        row->addWidget(m_seek, 1);
        row->addWidget(m_mute);
        row->addWidget(m_volume);
        row->addWidget(m_full);

        connect(m_play, &QAbstractButton::clicked, this, [this] {
            if (!m_player) return;
            if (m_player->isPlaying())
                m_player->pause();
            else
                m_player->play();
        });
        connect(m_mute, &QAbstractButton::clicked, this, [this] {
            if (m_player) m_player->setMuted(!m_player->isMuted());
        });
        connect(m_full, &QAbstractButton::clicked, this, [toggleFullScreen] {
            if (toggleFullScreen) toggleFullScreen();
        });
        m_seek->onMoved = [this](qreal v) {
            // Without a known duration the fraction cannot be turned into a time, so the drag is
            // ignored. With 80000 ms, a value of 0.25 seeks to 20000.
            if (m_player && m_player->duration() > 0)
                m_player->seek(qint64(v * m_player->duration()));
        };
        m_volume->onMoved = [this](qreal v) {
            if (!m_player) return;
            m_player->setVolume(float(v));
            // Raising the volume of a muted player also unmutes it, while dragging to zero leaves
            // the mute setting alone. The refreshes this may trigger do not move the bar, because
            // it is still being dragged.
            if (m_player->isMuted() && v > 0) m_player->setMuted(false);
        };
        connect(player, &VideoPlayer::playingChanged, this, [this] { refresh(); });
        connect(player, &VideoPlayer::positionChanged, this, [this] { refresh(); });
        connect(player, &VideoPlayer::durationChanged, this, [this] { refresh(); });
        connect(player, &VideoPlayer::audioChanged, this, [this] { refresh(); });
        // The player may already have a duration, position or volume, for which no further signal
        // would come, so the first state is read here.
        refresh();
    }

    // Reads everything from the player again, whichever signal arrived, so the controls keep no
    // playback state of their own that could drift. During a seek drag the time label still
    // follows the player, although the seek bar ignores the value.
    void refresh() {
        if (!m_player) return;
        m_play->setIcon(m_player->isPlaying() ? AppGlyph::pause : AppGlyph::playArrow);
        const qint64 duration = m_player->duration();
        const qint64 position = m_player->position();
        m_time->setText(AudioAttachmentTile::formatDuration(position) + QStringLiteral(" / ") +
                        AudioAttachmentTile::formatDuration(duration));
        m_seek->setValue(duration > 0 ? qreal(position) / duration : 0);
        m_mute->setIcon(m_player->isMuted() || m_player->volume() <= 0 ? AppGlyph::volumeOff
                                                                       : AppGlyph::volume);
        // Muted shows as an empty bar, but the player's volume is not written here; once unmuted,
        // the bar takes its level from volume() again.
        m_volume->setValue(m_player->isMuted() ? 0 : m_player->volume());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The strip darkens from fully clear at its top to a half-dark bottom edge, which keeps
        // the white text and glyphs readable on bright pictures.
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 150));
        p.fillRect(rect(), shade);
    }

private:
    QPointer<VideoPlayer> m_player;
    ControlButton* m_play;
    QLabel* m_time;
    ControlBar* m_seek;
    ControlButton* m_mute;
    ControlBar* m_volume;
    ControlButton* m_full;
};

namespace {

// The same player shown over the whole screen; Escape or the button leaves.
class FullScreenVideoWindow : public QWidget {
public:
    FullScreenVideoWindow(VideoPlayer* player, std::function<void()> onLeave)
        : QWidget(nullptr, Qt::Window), m_onLeave(std::move(onLeave)) {
        setObjectName(QStringLiteral("video-fullscreen-window"));
        // Closing schedules the deletion through the event loop, so the full-screen button inside
        // this window can call close() from its own click handler.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* surface = new VideoSurface(player, VideoFit::contain, this);
        // Kept out of the layout, which would put the controls below the picture rather than over
        // it; resizeEvent() places them along the bottom edge.
        m_controls = new VideoControls(
            player, true, [this] { close(); }, this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(surface);
        m_controls->raise();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        m_controls->setGeometry(0, height() - m_controls->height(), width(), m_controls->height());
        m_controls->raise();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape)
            close();
        else
            QWidget::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (m_onLeave) m_onLeave();
        QWidget::closeEvent(e);
    }

private:
    VideoControls* m_controls;
    std::function<void()> m_onLeave;
};

}  // namespace

// Opening starts right here, so the phaseChanged signal for the opening phase goes out before a
// caller can connect to it.
LocalVideoPlayer::LocalVideoPlayer(QString path, bool showControls, VideoFit fit, QWidget* parent)
    : QWidget(parent), m_path(std::move(path)), m_showControls(showControls), m_fit(fit) {
    setObjectName(QStringLiteral("local-video-player"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_spinner = new QTimer(this);
    m_spinner->setInterval(80);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        ++m_spinStep;
        update();
    });
    // Playback stops when the program is sent to the background.
    connect(
        qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Only a hidden or suspended program pauses the video. Merely losing focus, which Qt
            // reports as inactive, lets it play on.
            if (m_player && (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended))
                m_player->pause();
        });
    initializePlayer();
}

LocalVideoPlayer::~LocalVideoPlayer() {
    // Reported explicitly, because releasePlayer() disconnects from the player and a final
    // playingChanged(false) would no longer arrive here.
    PlaybackCoordinator::stopped(this);
    releasePlayer();
}

// The failure kind is stored rather than a finished sentence, and the text is built on each call.
// Without a kind, the raw exception text is returned; unplayable leaves the switch for the general
// message at the end.
QString LocalVideoPlayer::errorText() const {
    if (!m_failure) return m_error;
    const AppStrings s = stringsOf(this);
    switch (*m_failure) {
        case MediaFailure::notFound:
            return s.playbackFailed(s.mediaFileNotFound());
        case MediaFailure::noSoundDevice:
            return s.playbackFailed(s.mediaNoSoundDevice());
        case MediaFailure::unplayable:
            break;
    }
    return s.playbackFailed(s.mediaFileUnplayable());
}

void LocalVideoPlayer::setPath(QString path) {
    // The same path changes nothing: a running video is not restarted, and a failed open is not
    // tried again.
    if (path == m_path) return;
    m_path = std::move(path);
    releasePlayer();
    initializePlayer();
}

QImage LocalVideoPlayer::currentFrame() const {
    return m_player ? m_player->currentFrame() : QImage();
}

void LocalVideoPlayer::initializePlayer() {
    m_player = createVideoPlayer();
    m_error.clear();
    m_failure.reset();
    connect(m_player.get(), &VideoPlayer::playingChanged, this, [this](bool playing) {
        if (!playing) {
            PlaybackCoordinator::stopped(this);
            return;
        }
        // The callback looks up m_player when it runs instead of capturing the player, since
        // setPath() may have replaced it by then.
        PlaybackCoordinator::started(this, [this] {
            if (m_player) m_player->pause();
        });
    });
    // Must come before the launch: a QCoro task runs at once up to its first suspension, so an
    // open that finishes without waiting would otherwise have its final phase overwritten by
    // opening.
    setPhase(Phase::opening);
    // If the first open got number 1, setPath() raises the counter to 2 in releasePlayer() and to
    // 3 here, and the answer for 1 no longer matches.
    const quint64 generation = ++m_generation;
    launchGuarded(this, openVideo(generation));
}

void LocalVideoPlayer::releasePlayer() {
    // Raised before anything is torn down, so an open still in progress finds itself outdated and
    // does not build views on a player that is gone.
    ++m_generation;
    if (m_fullScreen) {
        m_fullScreen->disconnect(this);
        delete m_fullScreen;
    }
    delete m_controls;
    m_controls = nullptr;
    delete m_surface;
    m_surface = nullptr;
    if (m_player) {
        // Cuts the connections first, so signals sent while the player shuts down cannot run this
        // widget's handlers halfway through the release.
        m_player->disconnect(this);
        m_player.reset();
    }
}

QCoro::Task<void> LocalVideoPlayer::openVideo(quint64 generation) {
    // The widget can be deleted while the open is suspended. Results are therefore collected in
    // locals, and self is tested before m_generation, which is a member and readable only while
    // the widget lives.
    QPointer<LocalVideoPlayer> self(this);
    QString error;
    std::optional<MediaFailure> kind;
    try {
        co_await m_player->open(m_path);
    } catch (const MediaPlaybackError& e) {
        // Caught ahead of the general handler so that the kind survives and errorText() can choose
        // a translated message.
        kind = e.kind();
        error = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        // The check below recognises a failure by its text or its kind. A plain exception has no
        // kind, so an empty what() would pass for success without this filler.
        if (error.isEmpty()) error = QStringLiteral("unknown error");
    }
    // Answers for a released player or a widget that has gone are dropped.
    if (!self || generation != m_generation) co_return;
    if (!error.isEmpty() || kind) {
        m_error = error;
        m_failure = kind;
        setPhase(Phase::failed);
        co_return;
    }
    m_surface = new VideoSurface(m_player.get(), m_fit, this);
    // Without controls, mouse events pass through the surface to the widgets beneath it, so a
    // surrounding widget can react to clicks on the picture.
    m_surface->setAttribute(Qt::WA_TransparentForMouseEvents, !m_showControls);
    m_surface->setGeometry(rect());
    m_surface->show();
    if (m_showControls) {
        m_controls = new VideoControls(
            m_player.get(), false, [this] { toggleFullScreen(); }, this);
        m_controls->setGeometry(0, height() - m_controls->height(), width(), m_controls->height());
        m_controls->show();
        m_controls->raise();
    }
    // Announced last, so listeners to phaseChanged find the surface and controls already in place.
    setPhase(Phase::shown);
}

// The window gets the same player, so playback carries on without reopening the file, and the
// embedded surface stays connected as well. With no player there is nothing to show, and the call
// does nothing.
void LocalVideoPlayer::toggleFullScreen() {
    if (m_fullScreen) {
        m_fullScreen->close();
        return;
    }
    if (!m_player) return;
    auto* window = new FullScreenVideoWindow(m_player.get(), [] {});
    m_fullScreen = window;
    window->showFullScreen();
}

void LocalVideoPlayer::setPhase(Phase phase) {
    m_phase = phase;
    // The spinner timer runs during opening only; in the other phases it would cause a repaint
    // every 80 ms for nothing.
    if (phase == Phase::opening)
        m_spinner->start();
    else
        m_spinner->stop();
    update();
    Q_EMIT phaseChanged(phase);
}

// Surface and controls are placed by hand because they overlap: in a widget 300 px high, the 52 px
// controls start at y = 248, on top of the picture.
void LocalVideoPlayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_surface) m_surface->setGeometry(rect());
    if (m_controls)
        m_controls->setGeometry(0, height() - m_controls->height(), width(), m_controls->height());
}

void LocalVideoPlayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Needed in each phase, since the opaque attribute set in the constructor stops Qt from
    // clearing the background; without it, old spinner strokes would remain.
    p.fillRect(rect(), Qt::black);
    if (m_phase == Phase::opening) {
        const QRectF box(QPointF(width() / 2.0 - 14, height() / 2.0 - 14), QSizeF(28, 28));
        paintActivityIndicator(p, box, QColor(255, 255, 255, 220), m_spinStep);
    } else if (m_phase == Phase::failed) {
        p.setPen(QColor(0xBD, 0xBD, 0xBD));
        p.setFont(ThemeHub::current().text.bodyMedium.font());
        p.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                   errorText());
    }
}

}  // namespace velmora
