#pragma once

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// A finished thumbnail: a picture, or the reason there is none.
struct MediaThumbnail {
    QPixmap picture;
    QString error;
    bool isValid() const { return !picture.isNull(); }
};

// The thumbnails of every tile in the program, decoded once and shared. Photos
// are decoded scaled on a small thread pool; a video gives its first frame,
// grabbed in a short-lived helper process (VideoFrameHelper). What is decoded
// is also kept in the desktop's shared thumbnail cache
// (FreedesktopThumbnailStore), so a later start decodes only files it has not
// seen, or that changed since. Pictures are
// square centre crops of a size bucket at least as large as asked for, so a
// tile that grows a little reuses what it has. Only what a live tile still
// waits for is decoded: scrolling past thousands of entries queues little.
class MediaThumbnailCache : public QObject {
    Q_OBJECT
public:
    enum class Kind { photo, videoFrame };
    using Callback = std::function<void(const MediaThumbnail&)>;

    static MediaThumbnailCache& shared();

    explicit MediaThumbnailCache(QObject* parent = nullptr);
    ~MediaThumbnailCache() override;

    // The edge (device pixels) of the square picture kept for a tile whose
    // larger side needs `edge` pixels.
    static int bucketEdge(int edge);

    // A finished thumbnail, when there is one.
    std::optional<MediaThumbnail> find(Kind kind, const QString& path, int edge) const;
    // Asks for a thumbnail; done runs later on this thread, only while context
    // exists (a recycled tile checks that the answer is still its own).
    void request(Kind kind, const QString& path, int edge, QObject* context, Callback done);

    // How long a failure is answered from memory before the file is tried
    // again (sooner when the file changes).
    void setRetryDelay(Kind kind, std::chrono::milliseconds delay);

    // Forgets every finished thumbnail (work in progress still completes).
    void clear();
    // Requests not answered yet.
    int pendingCount() const;

    // The square centre crop of the photo, decoded at about edge pixels
    // (never the full picture). Safe on any thread. Null with *error set when
    // the file cannot be decoded.
    static QImage decodePhoto(const QString& path, int edge, QString* error = nullptr);
    // The square centre crop of a picture at edge pixels.
    static QImage coverSquare(const QImage& image, int edge);
    // The whole photo scaled down to fit a square of edge pixels. Safe on any thread.
    static QImage decodeFitted(const QString& path, int edge, QString* error = nullptr);
    // The thumbnail a tile of edge pixels shows: from the desktop's thumbnail
    // cache when it holds one for the file as it is now, else decoded and (unless
    // toStore takes the picture to store later) stored there. Safe on any thread.
    static QImage photoThumbnail(const QString& path, int edge, QString* error = nullptr,
                                 QImage* toStore = nullptr);

private:
    struct Waiter {
        QPointer<QObject> context;
        Callback done;
    };
    struct Job {
        Kind kind;
        QString path;
        int edge;
        std::vector<Waiter> waiters;
        QString fileStamp;
    };
    // A thumbnail that could not be made, kept only until its retry time or
    // until the file changes: a file that is still being copied, is replaced
    // or comes back gets another chance.
    struct Failure {
        MediaThumbnail thumbnail;
        Kind kind;
        QString fileStamp;
        qint64 failedAtMs;
    };

    static QString keyOf(Kind kind, const QString& path, int edge);
    static QString fileStampOf(const QString& path);
    // The remembered failure under key, when it still stands (one that has
    // expired is dropped).
    const MediaThumbnail* standingFailure(const QString& key) const;
    void schedule();
    bool hasLiveWaiter(const Job& job) const;
    // Runs a job on the pool at the priority of background work.
    void startInPool(std::function<void()> job);
    void startPhoto(const QString& key);
    void startVideo(const QString& key);
    void finish(const QString& key, MediaThumbnail thumbnail);

    QCache<QString, MediaThumbnail> m_done;
    mutable QCache<QString, Failure> m_failed;
    std::chrono::milliseconds m_photoRetryDelay;
    std::chrono::milliseconds m_videoRetryDelay;
    QElapsedTimer m_clock;
    QHash<QString, Job> m_jobs;
    // Newest first: the tiles asked for last are the ones on screen now.
    std::deque<QString> m_queue;
    QThreadPool m_pool;
    int m_runningPhotos = 0;
    int m_runningVideos = 0;
    bool m_scheduled = false;
    // Video frames are grabbed once the list has been still for a moment:
    // opening a player costs the UI thread a frame or more.
    bool m_videosAllowed = false;
    class QTimer* m_videoSettle = nullptr;
};

}  // namespace velmora
