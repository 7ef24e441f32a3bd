// Fills a private HOME with a small, varied diary (photos, a video, recordings,
// tags, places, an AI analysis) for screenshots and manual checks.
//
//   velmora_seed HOME [--empty]
#include "core/container/app_container.h"
#include "core/platform/local_storage_service.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_repository.h"
#include "core/data/diary_database.h"

#include <qcoro/qcorofuture.h>

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

// Draws a 1200 by 900 gradient with a ring and returns it as PNG bytes. The index picks the
// colours modulo 4 and shifts the ring by 120 pixels, so index 0 has its centre at x = 300 and
// index 3 at x = 660.
QByteArray pngPicture(int index) {
    QImage image(1200, 900, QImage::Format_RGB32);
    QPainter p(&image);
    static const QColor colors[][2] = {{QColor(0xff8a65), QColor(0x7e57c2)},
                                       {QColor(0x4fc3f7), QColor(0x1de9b6)},
                                       {QColor(0xffd54f), QColor(0xef5350)},
                                       {QColor(0x81c784), QColor(0x3949ab)}};
    QLinearGradient g(0, 0, 1200, 900);
    g.setColorAt(0, colors[index % 4][0]);
    g.setColorAt(1, colors[index % 4][1]);
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 150), 10));
    p.drawEllipse(QPointF(300 + index * 120, 320), 180, 180);
    // Painting ends before the image is read for saving.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// True only if the program ends within a minute with exit code 0. A program that cannot be started
// also gives false, so a missing tool costs its media and not the whole run.
bool run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

DiaryMedia media(const QString& id, MediaType type, const QString& path, MediaOrigin origin,
                 QDateTime at) {
    DiaryMedia m;
    m.id = id;
    m.type = type;
    m.path = path;
    m.origin = origin;
    m.addedAt = at;
    // Recordings and imported files get no capture time; for them only the time of adding is
    // known.
    if (type != MediaType::audio && origin != MediaOrigin::imported) m.capturedAt = at;
    return m;
}

// Works as a coroutine in which each storage or database step is awaited before the next. The
// container is a local, so it and what was read from it last until the final co_return. With empty
// set, it stops before any media is made.
QCoro::Task<int> seed(bool empty) {
    AppContainer container;
    auto repository = container.read(diaryRepositoryProvider);
    if (empty) {
        co_await repository->listEntries();  // creates the database
        co_return 0;
    }
    auto storage = container.read(localStorageServiceProvider);
    auto database = container.read(diaryDatabaseProvider);
    // Removed with its contents when the coroutine ends, so the clip made here has to be copied to
    // app storage before then.
    QTemporaryDir scratch;
    const QDateTime now = QDateTime::currentDateTime();
    const auto& moods = DiaryMood::defaults();

    QStringList photos;
    // Stored in index order, so the photoIndexes below can name them from 0 to 3.
    for (int i = 0; i < 4; ++i) photos << co_await storage->saveImageBytesToAppStorage(pngPicture(i));
    // Stays empty if the clip cannot be made, and the entries then go without a video. At 30
    // frames a second the 60 buffers last 2 seconds, which matches the label 00:02 used later.
    QString video;
    const QString clip = scratch.filePath(QStringLiteral("clip.mp4"));
    if (run(QStringLiteral("gst-launch-1.0"),
            {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=60"),
             QStringLiteral("pattern=ball"), QStringLiteral("!"),
             QStringLiteral("video/x-raw,width=640,height=360,framerate=30/1"), QStringLiteral("!"),
             QStringLiteral("x264enc"), QStringLiteral("!"), QStringLiteral("mp4mux"),
             QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + clip})) {
        video = co_await storage->copyVideoToAppStorage(clip);
    }
    // The recording is written straight to its path in app storage, so unlike the video it needs
    // no copy. The result of the run is not read; whether the file exists decides later.
    const QString audio = storage->createAudioRecordingPath();
    run(QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=200"),
         QStringLiteral("!"), QStringLiteral("audioconvert"), QStringLiteral("!"),
         QStringLiteral("wavenc"), QStringLiteral("!"), QStringLiteral("filesink"),
         QStringLiteral("location=") + audio});

    struct Seed {
        // Counted back from the day of the run, so the diary looks recent whenever it is seeded.
        int daysAgo;
        int hour;
        const char* title;
        const char* content;
        // Index into the default moods. The seeds use 0 to 4, so the defaults must hold at least
        // five.
        int mood;
        // Null leaves the entry, and its video if it has one, without a location.
        const char* place;
        QStringList tags;
        QList<int> photoIndexes;
        bool withVideo;
        bool withAudio;
        bool withAi;
    };
    // The ages run from today to 40 days back, and the rows vary in language, length, media and
    // tags, so lists and filters have something to tell apart.
    const QList<Seed> seeds = {
        {0, 9, "Morning by the river", "Walked along the river before work. The light on the water was soft and the city still quiet. 早上沿着河边走了一圈，心情很好。", 0, "Riverside Park", {QStringLiteral("#walk"), QStringLiteral("#morning")}, {0, 1}, true, true, true},
        {0, 21, "晚上的读书会", "和朋友们聊了《小王子》。每个人都有自己最喜欢的段落，我最喜欢狐狸说的那句话。", 1, "城市图书馆", {QStringLiteral("#读书"), QStringLiteral("#朋友")}, {2}, false, false, false},
        {1, 18, "A quiet day", "Nothing special happened, and that was fine.", 2, nullptr, {}, {}, false, true, false},
        {2, 14, "Rainy afternoon", "Rain all afternoon. Made tea, listened to old records and finally fixed the bookshelf.", 3, "Home", {QStringLiteral("#rain")}, {3}, false, false, false},
        {4, 11, "Project deadline", "The release slipped again. Frustrating, but the team stayed calm and we found the bug in the end.", 4, "Office", {QStringLiteral("#work")}, {}, true, false, false},
        {9, 8, "Weekend hike", "Climbed to the ridge and watched the clouds roll in below us.", 0, "North Ridge", {QStringLiteral("#hike"), QStringLiteral("#outdoors")}, {1, 2, 3}, true, false, false},
        {40, 20, "Last month", "An entry from last month to show the range filters.", 1, nullptr, {}, {}, false, false, false},
    };
    int counter = 0;
    for (const Seed& s : seeds) {
        DiaryEntry entry;
        // The counter is padded to 12 digits, so the first entry ends in 000000000001. The ids
        // depend only on the order of the seeds and are the same on every run.
        entry.id = QStringLiteral("00000000-0000-4000-8000-%1").arg(++counter, 12, 10, QLatin1Char('0'));
        entry.title = QString::fromUtf8(s.title);
        entry.content = QString::fromUtf8(s.content);
        entry.mood = moods.at(s.mood);
        entry.createdAt = QDateTime(now.date().addDays(-s.daysAgo), QTime(s.hour, 12));
        if (s.place) entry.location = QString::fromUtf8(s.place);
        entry.tags = s.tags;
        int mediaCounter = 0;
        // Joins the entry's number and the item's number within it, six digits each: the second
        // item of the first entry ends in 000001000002. The item number restarts for each entry,
        // and the entry number keeps the ids apart.
        auto mediaId = [&] {
            return QStringLiteral("10000000-0000-4000-8000-%1%2").arg(counter, 6, 10, QLatin1Char('0')).arg(++mediaCounter, 6, 10, QLatin1Char('0'));
        };
        for (int index : s.photoIndexes) {
            // Photos 1 and 3 count as captured and so get a capture time; 0 and 2 count as
            // imported and get none.
            entry.media << media(mediaId(), MediaType::image, photos.at(index),
                                 index % 2 ? MediaOrigin::captured : MediaOrigin::imported, entry.createdAt);
        }
        if (s.withVideo && !video.isEmpty()) {
            // Entries with a video all point to the one stored file; only the media id, time and
            // place differ.
            DiaryMedia m = media(mediaId(), MediaType::video, video, MediaOrigin::recorded, entry.createdAt);
            m.durationLabel = QStringLiteral("00:02");
            if (s.place) m.location = QString::fromUtf8(s.place);
            entry.media << m;
        }
        if (s.withAudio && QFile::exists(audio)) {
            DiaryMedia m = media(mediaId(), MediaType::audio, audio, MediaOrigin::recorded, entry.createdAt);
            m.durationLabel = QStringLiteral("00:04");
            entry.media << m;
        }
        if (s.withAi) {
            DiaryEntryAiAnalysis ai;
            ai.overviewText = QStringLiteral("A calm, grateful start to the day.");
            ai.suggestedTags = {QStringLiteral("gratitude"), QStringLiteral("#nature")};
            ai.emotionalSupportText = QStringLiteral("Moments like this are worth keeping.");
            ai.analyzedAt = now;
            entry.aiAnalysis = ai;
        }
        auto insert = database->insertEntry(entry);
        co_await insert;
    }
    QStringList tags;
    // Gathers the tags of all seeds for the tag library. The tags suggested by the analysis are
    // not among them.
    for (const Seed& s : seeds) tags << s.tags;
    auto upsert = database->upsertTagLibrary(tags);
    co_await upsert;
    co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmora_seed HOME [--empty]\n");
        return 2;
    }
    // Made absolute first, so a relative argument is taken from the folder the tool was started
    // in. The environment is set before the application object and the container exist, because Qt
    // picks its platform plugin and standard paths from it. Clearing XDG_DOCUMENTS_DIR keeps the
    // caller's own documents folder out of play.
    const QByteArray home = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(home));
    ::setenv("HOME", home.constData(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Only the second argument is looked at, and it must match exactly; otherwise the full diary
    // is made.
    const bool empty = argc > 2 && QByteArray(argv[2]) == "--empty";
    // Starts as failure, so only a finished seed can turn it to 0.
    int result = 1;
    // The values come in as parameters and not as captures: captures live in the lambda object, a
    // temporary that is gone once this statement ends, while the coroutine may still be suspended.
    // The result is a reference to main's local, which outlives the event loop.
    auto task = [](bool empty, int& result) -> QCoro::Task<void> {
        try {
            result = co_await seed(empty);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "velmora_seed: %s\n", e.what());
            result = 1;
        }
        // Reached after success and after a caught exception alike, so the event loop ends and
        // main can return the result.
        QCoreApplication::quit();
    }(empty, result);
    app.exec();
    return result;
}
