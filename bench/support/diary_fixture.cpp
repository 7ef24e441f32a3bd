/*
 * Prepares throwaway home folders holding a filled diary. cloneCachedDiary has fillDiary build a
 * diary of a given size once, then makes each new home from it with hard-linked media, its own
 * database copy and rewritten paths. The process environment is the shared state: useHome must run
 * before the database path or the media folders are looked up, as they are expected below the
 * current HOME.
 */
#include "support/diary_fixture.h"

#include "support/bench_media.h"

#include "core/data/diary_database.h"
#include "core/platform/local_storage_service.h"
#include "core/platform/platform_services.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>
#include <stdexcept>

namespace velmora::bench {

QString makeTempHome() {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmora-bench-XXXXXX"));
    if (!dir.isValid()) throw std::runtime_error("cannot create a temporary HOME");
    // Otherwise the folder would be deleted as dir goes out of scope, before the caller could use
    // it.
    dir.setAutoRemove(false);
    return dir.path();
}

void removeHome(const QString& home) {
    // An empty path makes QDir mean the current directory, which would then be wiped.
    if (!home.isEmpty()) QDir(home).removeRecursively();
}

void useHome(const QString& home) {
    // The XDG variables take precedence over HOME, so values inherited from the session would
    // still lead to the user's own folders.
    const QByteArray h = home.toUtf8();
    ::setenv("HOME", h.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    ::setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    ::setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    PlatformServices::registerDefaults();
}

void fillDiary(const QString& home, int entryCount) {
    useHome(home);
    {
        // Creates the file with its schema and seeded libraries.
        DiaryDatabase database;
        database.listMoodLibrary().waitForFinished();
        // Waiting for the close lets the plain SQLite connection below open the file after this
        // one is done with it.
        database.close().waitForFinished();
    }
    const MediaPool pool = preparedMediaPool();
    LocalStorageService storage;
    const QString images = storage.imagesDirectory();
    const QString audio = storage.audioDirectory();
    const QString video = storage.videoDirectory();

    // Without the create flag, a missing file throws here instead of becoming an empty database
    // with no tables.
    SQLite::Database db(DiaryDatabase::defaultPath().toStdString(), SQLite::OPEN_READWRITE);
    // One transaction spares a commit per row, and an exception on the way rolls back all rows.
    SQLite::Transaction transaction(db);
    SQLite::Statement entry(
        db,
        "INSERT INTO diary_entries (id, title, content, mood, created_at, location, "
        "trashed_at, tags_json, ai_analysis_json) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?);");
    SQLite::Statement media(
        db,
        "INSERT INTO diary_media (id, diary_id, type, path, duration_label, captured_at, "
        "added_at, location, origin) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);");
    const char* moods[] = {"happy", "calm", "neutral", "sad", "angry"};
    const qint64 start = 1700000000000;
    const std::string content(240, 'w');
    const std::string analysis =
        R"({"overview_text":"A calm day with friends.","suggested_tags":["friends","calm"],)"
        R"("emotional_support_text":"Keep it up.","question_suggestion_text":null,"analyzed_at":1700000000000})";
    // Builds fixed ids, kind in hexadecimal and n in decimal: uuid(2, 37) is
    // 00000002-0000-4000-8000-000000000037. Kind 1 is for entries and 2 to 4 for their
    // attachments, so ids never clash between them.
    auto uuid = [](int kind, int n) {
        return QStringLiteral("%1-0000-4000-8000-%2")
            .arg(kind, 8, 16, QLatin1Char('0'))
            .arg(n, 12, 10, QLatin1Char('0'));
    };
    for (int i = 0; i < entryCount; ++i) {
        const std::string id = uuid(1, i).toStdString();
        // Entries lie one hour apart. The index is widened first because the product leaves the
        // int range from i = 597 on.
        const qint64 created = start + qint64(i) * 3600000;
        entry.reset();
        entry.bind(1, id);
        entry.bind(2, "Entry number " + std::to_string(i));
        entry.bind(3, content);
        entry.bind(4, moods[i % 5]);
        entry.bind(5, static_cast<int64_t>(created));
        // reset() keeps earlier bindings, so the empty case must bind NULL explicitly; otherwise
        // entry 1 would inherit "Lisbon" from entry 0. The same holds for the other optional
        // columns below.
        if (i % 3 == 0)
            entry.bind(6, "Lisbon");
        else
            entry.bind(6);
        entry.bind(7, std::string(R"(["#work","#life"])"));
        if (i % 10 == 0)
            entry.bind(8, analysis);
        else
            entry.bind(8);
        entry.exec();

        struct Item {
            const char* type;
            QString folder;
            QString source;
            const char* origin;
        };
        // Sources rotate by index: entry 10 gets photo 10 % 6 = 4, recording 10 % 2 = 0 and video
        // 10 % 3 = 1.
        const Item items[] = {
            {"image", images, pool.photos[i % pool.photos.size()], "imported"},
            {"audio", audio, pool.recordings[i % pool.recordings.size()], "recorded"},
            {"video", video, pool.videos[i % pool.videos.size()], "recorded"}};
        int k = 0;
        for (const auto& item : items) {
            const QString mediaId = uuid(2 + k, i);
            // Each attachment its own file, as the app stores them: nothing
            // decoded for one path is reused for another.
            const QString path = item.folder + QLatin1Char('/') + mediaId + QLatin1Char('.') +
                                 QFileInfo(item.source).suffix();
            placeFile(item.source, path);
            media.reset();
            media.bind(1, mediaId.toStdString());
            media.bind(2, id);
            media.bind(3, item.type);
            media.bind(4, path.toStdString());
            // k follows the order of items: 0 is the image, 1 the audio with a duration label, 2
            // the video with a capture time and place.
            if (k == 1)
                media.bind(5, "00:05");
            else
                media.bind(5);
            if (k == 2)
                media.bind(6, static_cast<int64_t>(created));
            else
                media.bind(6);
            media.bind(7, static_cast<int64_t>(created + 1000));
            if (k == 2)
                media.bind(8, "Lisbon");
            else
                media.bind(8);
            media.bind(9, item.origin);
            media.exec();
            ++k;
        }
    }
    // Without this call the transaction's destructor would discard all the rows.
    transaction.commit();
}

namespace {

QString cacheRoot() {
    const QString configured = qEnvironmentVariable("VELMORA_BENCH_CACHE");
    return configured.isEmpty() ? QDir::tempPath() + QStringLiteral("/velmora-bench-cache")
                                : configured;
}

void run(const QString& program, const QStringList& arguments) {
    // QProcess::execute returns a negative value when the program cannot start or crashes, so this
    // test covers those cases too.
    if (QProcess::execute(program, arguments) != 0)
        throw std::runtime_error(("failed: " + program + QLatin1Char(' ') +
                                  arguments.join(QLatin1Char(' ')))
                                     .toStdString());
}

}  // namespace

QString cloneCachedDiary(int entryCount) {
    const QString cached = cacheRoot() + QStringLiteral("/diary-%1").arg(entryCount);
    const QString complete = cached + QStringLiteral("/complete");
    // The marker is written last. A fill that was interrupted leaves none, and its half-made
    // folder is deleted and built again.
    if (!QFileInfo::exists(complete)) {
        QDir(cached).removeRecursively();
        QDir().mkpath(cached);
        fillDiary(cached, entryCount);
        QFile marker(complete);
        if (!marker.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot mark the diary");
    }
    const QString home = makeTempHome();
    const QString documents = QStringLiteral("/Documents");
    // -l links files instead of copying them, so cache and new home must share a file system or cp
    // fails and this throws. The target must not exist yet, or cp would put the folder inside it;
    // a fresh home ensures that.
    run(QStringLiteral("cp"), {QStringLiteral("-al"), cached + documents, home + documents});
    useHome(home);
    // The database is the one file a program changes: a copy of its own.
    const QString database = DiaryDatabase::defaultPath();
    // Cutting off the home prefix gives the relative path: /tmp/h/Documents/a.db becomes
    // /Documents/a.db, looked up below the cached diary.
    const QString cachedDatabase = cached + database.mid(home.size());
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // cp made this name a link to the cached file. Removing it leaves the cache intact and
        // clears the way for QFile::copy, which does not overwrite. A -wal file can hold commits
        // not yet in the main file, so it is copied along.
        QFile::remove(database + suffix);
        if (QFileInfo::exists(cachedDatabase + suffix) &&
            !QFile::copy(cachedDatabase + suffix, database + suffix))
            throw std::runtime_error("cannot copy the database");
    }
    SQLite::Database db(database.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement rewrite(db, "UPDATE diary_media SET path = ? || substr(path, ?);");
    rewrite.bind(1, home.toStdString());
    // substr counts from 1, so the kept part starts one past the prefix: with /tmp/c (6) it starts
    // at 7, and /tmp/c/Documents/a.jpg keeps /Documents/a.jpg behind the new home.
    rewrite.bind(2, static_cast<int>(cached.toUtf8().size()) + 1);
    rewrite.exec();
    return home;
}

}  // namespace velmora::bench
