/*
 * Shows one recording and turns clicks into calls on an AudioPlayer. The player's signals and
 * togglePlayback() write the state, position, duration and failure fields, and refresh() derives
 * the labels, the button and the bar from them, so a change to those fields has to be followed by
 * refresh(). The player is created by player() when playback is first asked for and given up by
 * releasePlayer(), setMedia() or the destructor. While it plays, the tile is registered with
 * PlaybackCoordinator together with a callback that pauses it.
 */
#include "ui/media/audio_attachment_tile.h"

#include "kit/keyboard_focus_rings.h"
#include "kit/focus_ring.h"

#include "core/container/guarded_task.h"
#include "core/localization/app_strings.h"
#include "kit/action_button.h"
#include "kit/app_glyphs.h"
#include "kit/diary_theme.h"
#include "kit/theme_hub.h"
#include "ui/media/media_player_support.h"
#include "ui/media/playback_coordinator.h"
#include "ui/widgets/widget_strings.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

// The round tinted play/pause button; a spinner while a request runs.
class AudioPlayButton : public QAbstractButton {
public:
    explicit AudioPlayButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("audio-play-button"));
        markOwnFocusRing(this);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(44, 44);
        m_spin = new QTimer(this);
        // One step every 80 ms, about twelve a second; m_step is the animation phase that
        // paintEvent passes to the indicator.
        m_spin->setInterval(80);
        connect(m_spin, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        repaintOnThemeChange(this);
    }

    // Called from each refresh() of the tile. The button is disabled while busy, so no second
    // click gets in, and the timer runs only then, so an idle tile does not keep repainting.
    void setLook(bool busy, bool playing) {
        m_busy = busy;
        m_playing = playing;
        setEnabled(!busy);
        if (busy)
            m_spin->start();
        else
            m_spin->stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& t = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One pixel of inset keeps the smoothed edge inside the widget: 44 px leaves a circle of
        // 42 px.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // Pressed wins over hovered, and hovered over idle, because a pressed button is usually
        // under the mouse as well.
        qreal fill = isDown() ? 0.24 : underMouse() ? 0.18 : 0.13;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(t.scheme.primary, fill));
        p.drawEllipse(box);
        const QRectF icon(box.center() - QPointF(11, 11), QSizeF(22, 22));
        if (m_busy)
            paintActivityIndicator(p, icon, t.scheme.primary, m_step);
        else
            paintGlyph(p, m_playing ? AppGlyph::pause : AppGlyph::playArrow, icon,
                       t.scheme.primary);
        if (hasFocus()) paintFocusRing(p, QRectF(rect()), height() / 2.0);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Keys that pressOnEnter() does not take go on to the base class, which handles Space.
        if (!pressOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
    }

private:
    QTimer* m_spin;
    int m_step = 0;
    bool m_busy = false;
    bool m_playing = false;
};

// A 6 px rounded track filled to the progress; a press or a drag on it seeks.
// Taller than the track, so it is easy to hit.
class AudioProgressBar : public QWidget {
public:
    explicit AudioProgressBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("audio-progress-bar"));
        setFixedHeight(14);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        repaintOnThemeChange(this);
    }
    std::function<void(qreal)> onSeek;
    void setValue(qreal value) {
        // qFuzzyCompare compares relative to the size of its arguments and so is of no use near
        // zero; adding 1 to both sides avoids that. Equal values return early, which spares a
        // repaint when a refresh leaves the progress as it was.
        if (qFuzzyCompare(1.0 + value, 1.0 + m_value)) return;
        m_value = value;
        update();
    }
    qreal value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& t = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The track is centred in the taller widget: with a height of 14 it starts at y = 4 and
        // ends at y = 10.
        const QRectF track(0, (height() - 6) / 2.0, width(), 6);
        p.setBrush(t.progressTrack.isValid() ? t.progressTrack : withAlpha(t.scheme.primary, 0.16));
        p.drawRoundedRect(track, 3, 3);
        if (m_value > 0) {
            p.setBrush(t.progress.isValid() ? t.progress : t.scheme.primary);
            // The filled part is a share of the width: 0.25 on a track of 300 px fills 75 px.
            p.drawRoundedRect(
                QRectF(track.left(), track.top(), track.width() * m_value, track.height()), 3, 3);
        }
    }

    void mousePressEvent(QMouseEvent* event) override { seekTo(event); }
    void mouseMoveEvent(QMouseEvent* event) override {
        // A drag with only another button held does not seek.
        if (event->buttons() & Qt::LeftButton) seekTo(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override { seekTo(event); }

private:
    // Maps the x position to a fraction: x = 50 on a 200 px bar gives 0.25, and a drag past either
    // end is held at 0 or 1. The bar moves at once, without waiting for the player to report its
    // new position.
    void seekTo(QMouseEvent* event) {
        event->accept();
        if (width() <= 0) return;
        const qreal fraction = qBound(0.0, event->position().x() / width(), 1.0);
        setValue(fraction);
        if (onSeek) onSeek(fraction);
    }

    qreal m_value = 0;
};

// Builds the widgets first and calls refresh() last, because refresh() writes to the labels, the
// play button and the progress bar without checking them. The remove button exists only when a
// callback was given.
AudioAttachmentTile::AudioAttachmentTile(DiaryMedia media, std::function<void()> onRemove,
                                         QWidget* parent)
    : QWidget(parent), m_media(std::move(media)), m_onRemove(std::move(onRemove)) {
    setObjectName(QStringLiteral("audio-attachment-tile-") + m_media.id);
    const DiaryTheme& t = ThemeHub::current();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_playButton = new AudioPlayButton(this);
    row->addWidget(m_playButton, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("audio-title"));
    // Plain text, so a title that happens to contain markup is shown as written.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(t.text.titleSmall.font());
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("audio-status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setFont(t.text.bodySmall.font());
    texts->addWidget(m_title);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);

    if (m_onRemove) {
        m_removeButton = new ActionButton(QString(), this);
        m_removeButton->setObjectName(QStringLiteral("audio-remove-button"));
        m_removeButton->setGlyph(AppGlyph::bin);
        m_removeButton->setVariant(ActionButtonVariant::plain);
        m_removeButton->setDanger(true);
        m_removeButton->setMinHeight(40);
        m_removeButton->setPadding(QMargins(10, 8, 10, 8));
        m_removeButton->setOnPressed([this] {
            // Runs a copy, because the callback may destroy this tile and m_onRemove with it while
            // it is still executing.
            auto action = m_onRemove;
            if (action) action();
        });
        row->addWidget(m_removeButton, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    m_progressBar = new AudioProgressBar(this);
    m_progressBar->onSeek = [this](qreal fraction) {
        // Before the first press there is no player, and until a duration is reported a fraction
        // has no time to stand for. Otherwise 0.25 of 60000 ms seeks to 15000 ms.
        if (!m_player || m_durationMs < 1) return;
        m_player->seek(qint64(fraction * qreal(m_durationMs)));
    };
    column->addWidget(m_progressBar);
    // Shown at once, as a photo or video tile shows its placeholder.
    if (!QFileInfo::exists(m_media.path)) m_failure = MediaFailure::notFound;

    connect(m_playButton, &QAbstractButton::clicked, this, [this] {
        if (m_busy) return;
        launchGuarded(this, togglePlayback());
    });
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] {
        // The labels keep the fonts they were given, so a new theme's fonts are set here;
        // refresh() only renews texts and colours.
        const DiaryTheme& theme = ThemeHub::current();
        m_title->setFont(theme.text.titleSmall.font());
        m_status->setFont(theme.text.bodySmall.font());
        refresh();
    });
    refresh();
}

// A paused recording counts as in use, since releasing its player would lose the place to resume
// from.
bool AudioAttachmentTile::isReusable() const {
    return !m_busy && m_state != AudioPlayerState::playing && m_state != AudioPlayerState::paused;
}

void AudioAttachmentTile::releasePlayer() {
    if (!m_player || !isReusable()) return;
    PlaybackCoordinator::stopped(this);
    // Disconnected before the reset, so that nothing the player emits while it is torn down
    // changes the fields cleared below.
    m_player->disconnect(this);
    m_player.reset();
    m_state = AudioPlayerState::stopped;
    m_positionMs = 0;
    m_durationMs = 0;
    refresh();
}

void AudioAttachmentTile::setMedia(DiaryMedia media) {
    // A call while the tile is in use is ignored without notice, so callers have to ask
    // isReusable() first.
    if (!isReusable()) return;
    releasePlayer();
    m_media = std::move(media);
    setObjectName(QStringLiteral("audio-attachment-tile-") + m_media.id);
    // releasePlayer() returns early when there is no player and leaves the error fields alone, so
    // the whole state is reset here.
    m_state = AudioPlayerState::stopped;
    m_positionMs = 0;
    m_durationMs = 0;
    m_error.reset();
    m_failure.reset();
    if (!QFileInfo::exists(m_media.path)) m_failure = MediaFailure::notFound;
    refresh();
}

AudioAttachmentTile::~AudioAttachmentTile() {
    // The callback handed to the coordinator captures this tile, so the tile signs off before its
    // members go.
    PlaybackCoordinator::stopped(this);
    // No event of the player reaches a tile that is going away.
    if (m_player) m_player->disconnect(this);
    m_player.reset();
}

// Rounds down to whole seconds and treats negative input as zero: 65999 gives 01:05, 3725000 gives
// 62:05 and -1 gives 00:00.
QString AudioAttachmentTile::formatDuration(qint64 milliseconds) {
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString AudioAttachmentTile::titleText() const {
    return stringsOf(this).mediaLabel(m_media, QFileInfo(m_media.path).fileName());
}

QString AudioAttachmentTile::statusText() const {
    const AppStrings s = stringsOf(this);
    // A failure of a known kind comes before a free error text, and both come before the playback
    // state.
    if (m_failure) {
        switch (*m_failure) {
            case MediaFailure::notFound:
                return s.playbackFailed(s.mediaFileNotFound());
            case MediaFailure::unplayable:
                return s.playbackFailed(s.mediaFileUnplayable());
            case MediaFailure::noSoundDevice:
                return s.playbackFailed(s.mediaNoSoundDevice());
        }
    }
    if (m_error) return s.playbackFailed(*m_error);
    const QString label = m_media.durationLabel.value_or(QString()).trimmed();
    // A duration of 0 means not known yet, and the stored label stands in. With 5000 of 65000 ms
    // played this gives "00:05 / 01:05".
    const QString progress =
        m_durationMs == 0
            ? label
            : formatDuration(m_positionMs) + QStringLiteral(" / ") + formatDuration(m_durationMs);
    auto join = [](const QString& status, const QString& detail) {
        return detail.isEmpty() ? status : status + QStringLiteral(" - ") + detail;
    };
    switch (m_state) {
        case AudioPlayerState::playing:
            return join(s.audioPlaying(), progress);
        case AudioPlayerState::paused:
            return join(s.audioPaused(), progress);
        default:
            // Outside playing and paused the stored label is preferred, so a finished recording
            // shows its length and not a position of zero.
            return join(s.audioReady(), label.isEmpty() ? progress : label);
    }
}

std::optional<qreal> AudioAttachmentTile::progress() const {
    if (m_durationMs < 1) return std::nullopt;
    // A reported position can lie past the reported duration: 65200 of 65000 ms still gives 1.
    return qBound(0.0, qreal(m_positionMs) / qreal(m_durationMs), 1.0);
}

AudioPlayer* AudioAttachmentTile::player() {
    if (m_player) return m_player.get();
    // Made on the first press: a list shows many tiles that are never played,
    // and an engine per tile costs threads and a sound device.
    m_player = createAudioPlayer();
    connect(m_player.get(), &AudioPlayer::stateChanged, this, [this](AudioPlayerState state) {
        m_state = state;
        if (state == AudioPlayerState::playing) {
            // The coordinator takes a plain callback, so the pausing coroutine is launched from it
            // and not awaited.
            PlaybackCoordinator::started(this, [this] { launchGuarded(this, pauseForAnother()); });
        } else {
            // Pausing signs off too, so a paused tile is no longer registered when another
            // recording starts.
            PlaybackCoordinator::stopped(this);
        }
        refresh();
    });
    connect(m_player.get(), &AudioPlayer::positionChanged, this, [this](qint64 ms) {
        m_positionMs = ms;
        refresh();
    });
    connect(m_player.get(), &AudioPlayer::durationChanged, this, [this](qint64 ms) {
        m_durationMs = ms;
        refresh();
    });
    connect(m_player.get(), &AudioPlayer::completed, this, [this] {
        PlaybackCoordinator::stopped(this);
        // The player also reports completed through stateChanged; this handler settles on stopped
        // at position 0, so the next press plays from the start. The duration is kept.
        m_state = AudioPlayerState::stopped;
        m_positionMs = 0;
        refresh();
    });
    return m_player.get();
}

// Picks resume, pause or play from the current state. It does not set m_state itself: the new
// state arrives through the player's stateChanged signal, so a failed call leaves the old one.
// m_busy is held from here to the end and keeps a second toggle from starting meanwhile.
QCoro::Task<void> AudioAttachmentTile::togglePlayback() {
    if (m_busy) co_return;
    QPointer<AudioAttachmentTile> self(this);
    m_busy = true;
    m_error.reset();
    m_failure.reset();
    refresh();
    // The outcome is gathered in locals, which live in the coroutine and can be written even after
    // the tile is gone; the members follow once self has been checked.
    QString failure;
    std::optional<MediaFailure> kind;
    try {
        switch (m_state) {
            case AudioPlayerState::paused:
                co_await player()->resume();
                break;
            case AudioPlayerState::playing:
                co_await player()->pause();
                break;
            case AudioPlayerState::stopped:
            case AudioPlayerState::completed:
                co_await player()->play(m_media.path);
                break;
            case AudioPlayerState::disposed:
                break;
        }
    } catch (const MediaPlaybackError& e) {
        // The engine's words are English and may hold a path: the user reads why instead.
        kind = e.kind();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        // An empty text would read as success below, so it is replaced.
        if (failure.isEmpty()) failure = QStringLiteral("unknown error");
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!self) co_return;
    if (!failure.isEmpty()) m_error = failure;
    m_failure = kind;
    m_busy = false;
    refresh();
}

QCoro::Task<void> AudioAttachmentTile::pauseForAnother() {
    // The recording may have been paused or ended since the coordinator's callback was set.
    // Nothing after the await touches the tile, so no QPointer is needed here.
    if (!m_player || m_state != AudioPlayerState::playing) co_return;
    try {
        auto pause = m_player->pause();
        co_await std::move(pause);
    } catch (...) {
        // The other recording plays regardless; this one reports its own state.
    }
}

void AudioAttachmentTile::mousePressEvent(QMouseEvent* event) {
    // The tile is a control of its own: a click on it never opens what lies behind.
    event->accept();
}

void AudioAttachmentTile::mouseReleaseEvent(QMouseEvent* event) {
    // The release is taken like the press, so a parent that reacts to releases does not see half a
    // click.
    event->accept();
}

// Runs for each position report as well as for state changes, so work added here is repeated
// throughout playback.
void AudioAttachmentTile::refresh() {
    const DiaryTheme& t = ThemeHub::current();
    m_title->setText(titleText());
    m_status->setText(statusText());
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, t.scheme.onSurface);
    m_title->setPalette(titlePalette);
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::WindowText,
                           m_error || m_failure ? t.scheme.error : t.mutedText());
    m_status->setPalette(statusPalette);
    m_playButton->setLook(m_busy, m_state == AudioPlayerState::playing);
    // The bar belongs to a recording under way; the tile grows to hold it.
    const auto value = progress();
    // Both conditions count: a recording that plays with an unknown duration has no bar, and
    // neither has a stopped one whose duration is known.
    const bool underWay =
        m_state == AudioPlayerState::playing || m_state == AudioPlayerState::paused;
    m_progressBar->setVisible(value.has_value() && underWay);
    // Falls back to 0, so the fill of an earlier recording does not stay in the hidden bar.
    m_progressBar->setValue(value.value_or(0));
}

void AudioAttachmentTile::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The texts are looked up when refresh() runs, so labels already on screen need another run to
    // change language.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LanguageChange) refresh();
}

}  // namespace velmora
