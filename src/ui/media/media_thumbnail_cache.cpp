/*
 * Answers thumbnail requests from memory, from the desktop's thumbnail store or by decoding the
 * file. A request becomes a job under its key; schedule() starts queued jobs within the limits,
 * pool threads load, decode and crop, and a queued call brings the result back to finish(), which
 * caches it, calls the waiters and schedules again. Pool jobs work on copies and leave the maps,
 * queue and counters alone. These have no lock, so find() and request() belong on the cache's own
 * thread.
 */
#include "ui/media/media_thumbnail_cache.h"

#include <QTimer>

#include "core/platform/background_priority.h"
#include "ui/media/freedesktop_thumbnail_store.h"
#include "ui/media/video_frame_helper.h"
#include "ui/media/video_player.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include <array>
#include <cmath>

namespace velmora {
namespace {

// Also the pool's thread count, so the pool steps of video jobs share these two threads with
// photos.
constexpr int kMaxPhotoJobs = 2;
constexpr int kMaxVideoJobs = 2;
constexpr int kVideoSettleMs = 200;
// About 125 thumbnails of 256 px, several screens of the list; one scrolled
// further away comes back from the desktop's thumbnail cache.
constexpr int kCacheKilobytes = 32 * 1024;
// Failures are inserted at QCache's default cost of 1, so this limit is a number of entries, not
// kilobytes.
constexpr int kMaxRememberedFailures = 512;
// A broken photo costs a quick failed read; a video costs a media player, so
// its failure is kept longer before the next try.
constexpr std::chrono::milliseconds kPhotoRetryDelay{5000};
constexpr std::chrono::milliseconds kVideoRetryDelay{30000};

}  // namespace

// The QPointer becomes null when the application object deletes the cache, so a call under a later
// application object creates a new one.
MediaThumbnailCache& MediaThumbnailCache::shared() {
    // Owned by the application object: it goes (after its decoders finish)
    // before the rest of Qt does, never from a static destructor.
    static QPointer<MediaThumbnailCache> cache;
    if (!cache) cache = new MediaThumbnailCache(QCoreApplication::instance());
    return *cache;
}

MediaThumbnailCache::MediaThumbnailCache(QObject* parent)
    : QObject(parent),
      m_done(kCacheKilobytes),
      m_failed(kMaxRememberedFailures),
      m_photoRetryDelay(kPhotoRetryDelay),
      m_videoRetryDelay(kVideoRetryDelay) {
    m_clock.start();
    m_pool.setMaxThreadCount(kMaxPhotoJobs);
    m_pool.setExpiryTimeout(5000);
}

// Results already posted to this object are dropped with it, so requests still open at this point
// are never answered.
MediaThumbnailCache::~MediaThumbnailCache() {
    // Workers post their results to this object: none may outlive it.
    m_pool.waitForDone();
}

// Picks the smallest bucket that is large enough: 100 gives 128, and 128 stays 128. Above 1536 the
// edge is used as it is, so 2000 stays 2000.
int MediaThumbnailCache::bucketEdge(int edge) {
    static constexpr std::array<int, 14> buckets{32,  48,  64,  96,  128, 160,  192,
                                                 256, 320, 384, 512, 768, 1024, 1536};
    for (int b : buckets) {
        if (edge <= b) return b;
    }
    return edge;
}

// A 100 px photo request for /a.jpg gives "p:128:/a.jpg". finish() reads the kind from the first
// letter and standingFailure() the path from the third field on, so the layout must change in all
// three places. The path is filled in last so that a percent sign in it is not taken for a
// placeholder.
QString MediaThumbnailCache::keyOf(Kind kind, const QString& path, int edge) {
    return QStringLiteral("%1:%2:%3")
        .arg(kind == Kind::photo ? 'p' : 'v')
        .arg(bucketEdge(edge))
        .arg(path);
}

// Size and modification time together tell whether a file changed. A missing file has an empty
// stamp, so its failure stops standing as soon as the file appears.
QString MediaThumbnailCache::fileStampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return {};
    return QStringLiteral("%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

// The pointer belongs to m_failed and holds only until that cache changes, so callers copy what it
// points to. With the 5000 ms photo delay, a failure at 2000 ms still stands at 6999 ms and is
// dropped at 7000 ms.
const MediaThumbnail* MediaThumbnailCache::standingFailure(const QString& key) const {
    const Failure* failure = m_failed.object(key);
    if (!failure) return nullptr;
    const auto delay = failure->kind == Kind::photo ? m_photoRetryDelay : m_videoRetryDelay;
    // Takes everything from the third field on, so a path that contains colons comes back whole.
    const QString path = key.section(QLatin1Char(':'), 2);
    if (m_clock.elapsed() - failure->failedAtMs < delay.count() &&
        fileStampOf(path) == failure->fileStamp) {
        return &failure->thumbnail;
    }
    m_failed.remove(key);
    return nullptr;
}

// An empty result means nothing is known yet and a request is needed; a remembered failure comes
// back as a thumbnail without a picture.
std::optional<MediaThumbnail> MediaThumbnailCache::find(Kind kind, const QString& path,
                                                        int edge) const {
    const QString key = keyOf(kind, path, edge);
    if (const MediaThumbnail* hit = m_done.object(key)) return *hit;
    if (const MediaThumbnail* failure = standingFailure(key)) return *failure;
    return std::nullopt;
}

void MediaThumbnailCache::request(Kind kind, const QString& path, int edge, QObject* context,
                                  Callback done) {
    const QString key = keyOf(kind, path, edge);
    const MediaThumbnail* hit = m_done.object(key);
    if (!hit) hit = standingFailure(key);
    if (hit) {
        // Even a known answer goes through the event loop, so done never runs inside request().
        // The thumbnail is copied because the cache may drop its entry before the call arrives.
        QMetaObject::invokeMethod(
            context, [done = std::move(done), thumbnail = *hit] { done(thumbnail); },
            Qt::QueuedConnection);
        return;
    }
    // Requests with the same key share one job: tiles of 100 and 120 px both wait for the 128 px
    // picture.
    auto found = m_jobs.find(key);
    if (found == m_jobs.end()) {
        found = m_jobs.insert(key, Job{kind, path, bucketEdge(edge), {}, {}});
    }
    found->waiters.push_back({QPointer<QObject>(context), std::move(done)});
    // Asked again means on screen again: to the front.
    std::erase(m_queue, key);
    m_queue.push_front(key);
    if (kind == Kind::videoFrame) {
        if (!m_videoSettle) {
            m_videoSettle = new QTimer(this);
            m_videoSettle->setSingleShot(true);
            m_videoSettle->setInterval(kVideoSettleMs);
            connect(m_videoSettle, &QTimer::timeout, this, [this] {
                m_videosAllowed = true;
                schedule();
            });
        }
        // Each video request closes the gate and restarts the timer. Requests at 0, 150 and 300 ms
        // let videos start at 500 ms; photos are not held back.
        m_videosAllowed = false;
        m_videoSettle->start();
    }
    // Started on the next turn of the event loop: the first video starts the
    // media engine, which must not hold up the frame that asked for it.
    if (!m_scheduled) {
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            schedule();
        });
    }
}

// The delay is read at lookup, so a new value also applies to failures remembered earlier.
void MediaThumbnailCache::setRetryDelay(Kind kind, std::chrono::milliseconds delay) {
    (kind == Kind::photo ? m_photoRetryDelay : m_videoRetryDelay) = delay;
}

void MediaThumbnailCache::clear() {
    m_done.clear();
    m_failed.clear();
}

// Counts jobs, waiting or running, so several waiters on one key count once.
int MediaThumbnailCache::pendingCount() const {
    return int(m_jobs.size());
}

bool MediaThumbnailCache::hasLiveWaiter(const Job& job) const {
    for (const Waiter& w : job.waiters) {
        if (w.context) return true;
    }
    return false;
}

// Walks the whole queue, so a video that has to wait does not block the photos behind it.
// Held-back keys go to later in their old order, which keeps the newest first. That list replaces
// m_queue at the end, so nothing started in the loop may add to the queue directly; the start
// methods deliver their results through queued calls.
void MediaThumbnailCache::schedule() {
    std::deque<QString> later;
    while (!m_queue.empty()) {
        // Copied, because pop_front() destroys the queue's own string.
        const QString key = m_queue.front();
        m_queue.pop_front();
        auto found = m_jobs.find(key);
        if (found == m_jobs.end()) continue;
        if (!hasLiveWaiter(*found)) {
            // Every tile that wanted it has gone or moved on.
            m_jobs.erase(found);
            continue;
        }
        if (found->kind == Kind::photo) {
            if (m_runningPhotos >= kMaxPhotoJobs) {
                later.push_back(key);
                continue;
            }
            startPhoto(key);
        } else {
            if (m_runningVideos >= kMaxVideoJobs || !m_videosAllowed) {
                later.push_back(key);
                continue;
            }
            startVideo(key);
        }
    }
    m_queue = std::move(later);
}

// The priority is lowered inside each job since the pool ends idle threads and starts new ones.
void MediaThumbnailCache::startInPool(std::function<void()> job) {
    m_pool.start([job = std::move(job)] {
        lowerThisThreadPriority();
        job();
    });
}

void MediaThumbnailCache::startPhoto(const QString& key) {
    Job& job = m_jobs[key];
    // Taken before the decode: a file replaced meanwhile is not mistaken for
    // the one that failed.
    job.fileStamp = fileStampOf(job.path);
    ++m_runningPhotos;
    startInPool([this, key, path = job.path, edge = job.edge] {
        QString error;
        QImage fitted;
        // fitted is filled only by a fresh decode, so a picture that came from the store is not
        // written back to it.
        QImage image = photoThumbnail(path, edge, &error, &fitted);
        QMetaObject::invokeMethod(
            this,
            [this, key, image = std::move(image), error] {
                // Lowered before finish(), whose schedule() call can then use the free slot. The
                // pixmap is also made here because QPixmap belongs on the GUI thread, while the
                // worker handles only QImage.
                --m_runningPhotos;
                MediaThumbnail thumbnail;
                if (!image.isNull())
                    thumbnail.picture = QPixmap::fromImage(image);
                else
                    thumbnail.error = error;
                finish(key, std::move(thumbnail));
            },
            Qt::QueuedConnection);
        // Written after the tile has its picture: the disk is for the next start.
        if (!fitted.isNull()) {
            if (const auto flavor = FreedesktopThumbnailStore::flavorFor(edge))
                FreedesktopThumbnailStore::save(path, *flavor, fitted);
        }
    });
}

// The store keeps the whole picture at its own size, and the square is cropped from that. An edge
// without a store flavor is decoded directly and not stored.
QImage MediaThumbnailCache::photoThumbnail(const QString& path, int edge, QString* error,
                                           QImage* toStore) {
    const auto flavor = FreedesktopThumbnailStore::flavorFor(edge);
    if (!flavor) return decodePhoto(path, edge, error);
    const QImage stored = FreedesktopThumbnailStore::load(path, *flavor);
    if (!stored.isNull()) return coverSquare(stored, edge);
    const QImage fitted = decodeFitted(path, FreedesktopThumbnailStore::edgeOf(*flavor), error);
    if (fitted.isNull()) return {};
    if (toStore)
        *toStore = fitted;
    else
        FreedesktopThumbnailStore::save(path, *flavor, fitted);
    return coverSquare(fitted, edge);
}

namespace {

// Parameters are taken by value because the coroutine outlives the call that starts it. The cache
// may be deleted during the wait, so it is checked again before done is called.
QCoro::Task<void> grabFirstFrame(QPointer<MediaThumbnailCache> cache, QString path,
                                 std::function<void(QImage, QString)> done) {
    QImage frame;
    QString error;
    {
        std::unique_ptr<VideoPlayer> player = createVideoPlayer();
        try {
            co_await player->open(path);
            frame = player->currentFrame();
            if (frame.isNull()) error = QStringLiteral("no video picture");
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
        // The player is released here, before the picture is even scaled.
    }
    if (!cache) co_return;
    done(frame, error);
}

}  // namespace

// Looks in the store first, then grabs a frame, then fits and crops it on the pool. The job holds
// its video slot through all these steps, so each path must lower m_runningVideos exactly once,
// just before finish().
void MediaThumbnailCache::startVideo(const QString& key) {
    Job& job = m_jobs[key];
    job.fileStamp = fileStampOf(job.path);
    ++m_runningVideos;
    const QString path = job.path;
    const int edge = job.edge;
    const auto flavor = FreedesktopThumbnailStore::flavorFor(edge);
    QPointer<MediaThumbnailCache> self(this);
    // The frame as the cache keeps it: stored for the next start, then cropped.
    auto deliver = [self, key, path, edge, flavor](QImage frame, QString error) {
        if (!self) return;
        // A plain pointer is enough inside the pool job, because the destructor waits for the
        // pool.
        self->startInPool([self = self.data(), key, path, edge, flavor, frame, error] {
            QImage fitted = frame;
            if (!frame.isNull() && flavor)
                fitted = FreedesktopThumbnailStore::fitted(frame, *flavor);
            QImage square = coverSquare(fitted, edge);
            QMetaObject::invokeMethod(
                self,
                [self, key, square = std::move(square), error] {
                    --self->m_runningVideos;
                    MediaThumbnail thumbnail;
                    if (!square.isNull())
                        thumbnail.picture = QPixmap::fromImage(square);
                    else
                        thumbnail.error = error;
                    self->finish(key, std::move(thumbnail));
                },
                Qt::QueuedConnection);
            if (!fitted.isNull() && flavor) FreedesktopThumbnailStore::save(path, *flavor, fitted);
        });
    };
    auto grab = [self, path, edge, flavor, deliver] {
        if (!self) return;
        // A test's own players run here; the real engine runs in a process of its own.
        const QString helper =
            hasVideoPlayerFactory() ? QString() : VideoFrameHelper::programPath();
        if (!helper.isEmpty()) {
            // The crop needs the shorter side to reach edge, so the limit without a flavor is
            // twice that. A 16:9 picture 3072 wide is 1728 high, enough for a 1536 px square.
            const int maxEdge = flavor ? FreedesktopThumbnailStore::edgeOf(*flavor) : edge * 2;
            VideoFrameHelper::grab(path, maxEdge, self, deliver);
        } else {
            grabFirstFrame(self, path, deliver);
        }
    };
    if (!flavor) {
        grab();
        return;
    }
    // A frame grabbed before, by this program or another, is read from the disk.
    startInPool([self = QPointer<MediaThumbnailCache>(this), key, path, edge, flavor, grab] {
        const QImage stored = FreedesktopThumbnailStore::load(path, *flavor);
        QImage square = stored.isNull() ? QImage() : coverSquare(stored, edge);
        QMetaObject::invokeMethod(
            self,
            [self, key, square = std::move(square), grab] {
                // Nothing usable was stored: the grab starts from this thread and keeps the slot
                // already taken.
                if (square.isNull()) {
                    grab();
                    return;
                }
                --self->m_runningVideos;
                MediaThumbnail thumbnail;
                thumbnail.picture = QPixmap::fromImage(square);
                self->finish(key, std::move(thumbnail));
            },
            Qt::QueuedConnection);
    });
}

// Takes the waiters out and erases the job before any callback runs, so a callback may call
// request() again, even for the same key. If the job is already gone, the result is still
// remembered but nobody is called.
void MediaThumbnailCache::finish(const QString& key, MediaThumbnail thumbnail) {
    std::vector<Waiter> waiters;
    const Kind kind = key.startsWith(QLatin1Char('v')) ? Kind::videoFrame : Kind::photo;
    QString fileStamp;
    if (auto found = m_jobs.find(key); found != m_jobs.end()) {
        waiters = std::move(found->waiters);
        fileStamp = found->fileStamp;
        m_jobs.erase(found);
    }
    if (thumbnail.isValid()) {
        const qint64 bytes = qint64(thumbnail.picture.width()) * thumbnail.picture.height() * 4;
        // The cost is in kilobytes, four bytes per pixel: 256 x 256 gives 256 + 1 = 257. QCache
        // owns the copy and deletes it at once if it exceeds the whole limit, so the waiters get
        // the local thumbnail.
        m_done.insert(key, new MediaThumbnail(thumbnail), int(bytes / 1024) + 1);
    } else {
        m_failed.insert(key, new Failure{thumbnail, kind, fileStamp, m_clock.elapsed()});
    }
    for (Waiter& w : waiters) {
        // Checked for each waiter in turn, since an earlier callback may have deleted a later
        // one's context.
        if (w.context) w.done(thumbnail);
    }
    schedule();
}

// Scales until the shorter side equals edge, enlarging small pictures too, then cuts out the
// middle. For 301 x 256 and edge 128 the factor is 0.5, the scaled size 151 x 128, and the crop
// starts at x = 11.
QImage MediaThumbnailCache::coverSquare(const QImage& image, int edge) {
    if (image.isNull() || edge <= 0) return {};
    QImage scaled = image;
    const int shortSide = qMin(image.width(), image.height());
    if (shortSide != edge) {
        const qreal factor = qreal(edge) / shortSide;
        // Rounding up and the lower bound keep both sides at edge or more; a pixel less and copy()
        // would fill the rest with transparent pixels.
        scaled = image.scaled(qMax(edge, int(std::ceil(image.width() * factor))),
                              qMax(edge, int(std::ceil(image.height() * factor))),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const int x = (scaled.width() - edge) / 2;
    const int y = (scaled.height() - edge) / 2;
    return scaled.copy(x, y, edge, edge).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage MediaThumbnailCache::decodePhoto(const QString& path, int edge, QString* error) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The format is settled before reading; without one there is nothing to decode.
    if (reader.format().isEmpty()) {
        if (error) *error = reader.errorString();
        return {};
    }
    const QSize original = reader.size();
    if (original.isValid() && !original.isEmpty()) {
        // Cover a square of edge pixels: the shorter side becomes edge (a
        // square target needs no care for the stored orientation).
        const qreal factor = qreal(edge) / qMin(original.width(), original.height());
        // Only shrinks: 4096 x 2048 at edge 256 is read as 512 x 256. A smaller picture, or one
        // whose size is unknown before reading, is read in full and scaled by coverSquare().
        if (factor < 1.0) {
            reader.setScaledSize(QSize(qMax(1, int(std::ceil(original.width() * factor))),
                                       qMax(1, int(std::ceil(original.height() * factor)))));
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (error) *error = reader.errorString();
        return {};
    }
    return coverSquare(image, edge);
}

// Keeps the proportions and crops nothing: 4096 x 2048 at edge 256 becomes 256 x 128. A picture
// that already fits keeps its size.
QImage MediaThumbnailCache::decodeFitted(const QString& path, int edge, QString* error) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.format().isEmpty()) {
        if (error) *error = reader.errorString();
        return {};
    }
    const QSize original = reader.size();
    if (original.isValid() && !original.isEmpty() &&
        (original.width() > edge || original.height() > edge)) {
        // The box is square: the stored orientation does not matter.
        reader.setScaledSize(original.scaled(edge, edge, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (error) *error = reader.errorString();
        return {};
    }
    return image;
}

}  // namespace velmora
