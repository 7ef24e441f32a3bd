/*
 * Keeps diary entries, their attachments, moods and tags in an SQLite file, with the SQL run on
 * one worker thread. The listing and saving calls wrap a method of the connection object in a job;
 * post() queues it and returns a future, so jobs run one at a time in posting order. The first job
 * that needs the file opens it and creates or upgrades its tables. An entry and its attachments
 * are written in one transaction. After close() or shutdown(), new jobs are refused through their
 * future.
 */
#include "core/data/diary_database.h"

#include "core/data/stored_entry_json.h"

#include "core/domain/diary_time.h"
#include "core/domain/tag_normalization.h"
#include "core/platform/platform_services.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QSet>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>

namespace velmora {
namespace {

// While TZ is unset, glibc looks at /etc/localtime again (a stat call) on
// every local-time conversion Qt makes, and a listing of thousands of entries
// makes tens of thousands of them. Naming that same default zone lets glibc
// keep what it read. Set while the library loads, before any thread of ours
// runs, because setenv is not thread-safe.
const bool g_localZoneNamed = [] {
    // A TZ already in the environment is kept.
    if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);
    return true;
}();

// Statements, as the worker runs them.
constexpr const char* kCreateEntries =
    "CREATE TABLE IF NOT EXISTS diary_entries ( id TEXT PRIMARY KEY, title TEXT NOT NULL, "
    "content TEXT NOT NULL, mood TEXT NOT NULL, created_at INTEGER NOT NULL, location TEXT, "
    "trashed_at INTEGER, tags_json TEXT NOT NULL, ai_analysis_json TEXT );";
// Deleting an entry removes its attachment rows through the cascade, which SQLite honours only on
// a connection where foreign_keys is on.
constexpr const char* kCreateMedia =
    "CREATE TABLE IF NOT EXISTS diary_media ( id TEXT PRIMARY KEY, diary_id TEXT NOT NULL, "
    "type TEXT NOT NULL, path TEXT NOT NULL, duration_label TEXT, captured_at INTEGER, "
    "added_at INTEGER, location TEXT, origin TEXT NOT NULL DEFAULT 'unknown', "
    "FOREIGN KEY (diary_id) REFERENCES diary_entries (id) ON DELETE CASCADE );";
// NOCASE makes the key ignore ASCII case: with "Work" stored, "work" counts as the same tag.
constexpr const char* kCreateTags =
    "CREATE TABLE IF NOT EXISTS diary_tags ( name TEXT PRIMARY KEY COLLATE NOCASE, "
    "created_at INTEGER NOT NULL );";
constexpr const char* kCreateMoods =
    "CREATE TABLE IF NOT EXISTS mood_library ( id TEXT PRIMARY KEY, label TEXT NOT NULL, "
    "emoji TEXT NOT NULL, sort_order INTEGER NOT NULL, is_default INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL );";
constexpr const char* kIndexCreatedAt =
    "CREATE INDEX IF NOT EXISTS idx_diary_entries_created_at ON diary_entries (created_at DESC);";
// Kept apart from the created_at index because trashed_at may first have to be added to an older
// table.
constexpr const char* kIndexTrashedAt =
    "CREATE INDEX IF NOT EXISTS idx_diary_entries_trashed_at ON diary_entries (trashed_at DESC);";
constexpr const char* kIndexMediaDiaryId =
    "CREATE INDEX IF NOT EXISTS idx_diary_media_diary_id ON diary_media (diary_id);";
constexpr const char* kForeignKeysOn = "PRAGMA foreign_keys = ON;";
constexpr const char* kEntryColumns = "PRAGMA table_info(diary_entries);";
constexpr const char* kMediaColumns = "PRAGMA table_info(diary_media);";
// True when a row's tags are NULL, empty or only spaces, the same condition the update below uses.
constexpr const char* kHasEmptyTags =
    "SELECT EXISTS(SELECT 1 FROM diary_entries WHERE tags_json IS NULL OR TRIM(tags_json) = '');";
constexpr const char* kFillEmptyTags =
    "UPDATE diary_entries SET tags_json = '[]' WHERE tags_json IS NULL OR TRIM(tags_json) = '';";
constexpr const char* kCountTags = "SELECT COUNT(*) AS count FROM diary_tags;";
constexpr const char* kAllTagsJson =
    "SELECT COALESCE(tags_json, '[]') AS tags_json FROM diary_entries;";
// A tag that is already stored keeps its spelling and its created_at, so using it again does not
// move it in the library order.
constexpr const char* kInsertTag =
    "INSERT OR IGNORE INTO diary_tags (name, created_at) VALUES (?, ?);";
constexpr const char* kCountMoods = "SELECT COUNT(*) AS count FROM mood_library;";
constexpr const char* kSeedMood =
    "INSERT OR IGNORE INTO mood_library (id, label, emoji, sort_order, is_default, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?);";
// An entry is active while trashed_at is NULL. listEntries() reads the columns by position, 0 to
// 8, so this list and the one for trashed entries must keep the same order.
constexpr const char* kListActive =
    "SELECT id, title, content, mood, created_at, location, trashed_at, "
    "COALESCE(tags_json, '[]') AS tags_json, ai_analysis_json FROM diary_entries "
    "WHERE trashed_at IS NULL ORDER BY created_at DESC;";
constexpr const char* kListTrashed =
    "SELECT id, title, content, mood, created_at, location, trashed_at, "
    "COALESCE(tags_json, '[]') AS tags_json, ai_analysis_json FROM diary_entries "
    "WHERE trashed_at IS NOT NULL ORDER BY trashed_at DESC, created_at DESC;";
// Attachments come back in the order they were inserted, since a new row gets a higher rowid than
// the existing ones. mediaFromRow() reads these columns by position.
constexpr const char* kListMediaOfEntry =
    "SELECT id, type, path, duration_label, captured_at, added_at, location, origin "
    "FROM diary_media WHERE diary_id = ? ORDER BY rowid ASC;";
// The id is parameter 1 and the other columns follow as 2 to 9, in the order bindEntryColumns()
// binds them.
constexpr const char* kInsertEntry =
    "INSERT INTO diary_entries (id, title, content, mood, created_at, location, trashed_at, "
    "tags_json, ai_analysis_json) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kInsertMedia =
    "INSERT INTO diary_media (id, diary_id, type, path, duration_label, captured_at, added_at, "
    "location, origin) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);";
// The same eight columns as the insert, here as parameters 1 to 8, with the id last as 9.
constexpr const char* kUpdateEntry =
    "UPDATE diary_entries SET title = ?, content = ?, mood = ?, created_at = ?, location = ?, "
    "trashed_at = ?, tags_json = ?, ai_analysis_json = ? WHERE id = ?;";
constexpr const char* kDeleteMediaOfEntry = "DELETE FROM diary_media WHERE diary_id = ?;";
constexpr const char* kDeleteEntry = "DELETE FROM diary_entries WHERE id = ?;";
constexpr const char* kListMoods =
    "SELECT id, label, emoji, sort_order, is_default FROM mood_library "
    "ORDER BY sort_order ASC, updated_at ASC, id COLLATE NOCASE ASC;";
// Changes an existing mood's row in place and inserts the mood when its id is new.
constexpr const char* kUpsertMood =
    "INSERT INTO mood_library (id, label, emoji, sort_order, is_default, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET label = excluded.label, "
    "emoji = excluded.emoji, sort_order = excluded.sort_order, is_default = excluded.is_default, "
    "updated_at = excluded.updated_at;";
constexpr const char* kDeleteMoods = "DELETE FROM mood_library;";
// Without OR IGNORE, so two moods with the same id make the statement fail and the whole
// replacement roll back.
constexpr const char* kInsertMood =
    "INSERT INTO mood_library (id, label, emoji, sort_order, is_default, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?);";
// Tags saved in one call share a timestamp, so within such a batch the name decides the order.
constexpr const char* kListTags =
    "SELECT name FROM diary_tags ORDER BY created_at DESC, name COLLATE NOCASE ASC;";

qint64 nowMillis() {
    return QDateTime::currentMSecsSinceEpoch();
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The byte count is passed along so that text containing a zero byte is not cut short there.
QString textOf(const SQLite::Column& column) {
    return QString::fromUtf8(column.getText(), column.getBytes());
}

// A prepared statement on the raw handle, for the listing, which reads tens of
// thousands of rows and would otherwise pay for the wrapper on every column.
class RawStatement {
public:
    // When preparing fails, SQLite leaves the statement null, so throwing from here, where the
    // destructor will not run, leaks nothing.
    RawStatement(sqlite3* db, const char* sql) : m_db(db) {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
        if (rc != SQLITE_OK) throw SQLite::Exception(db, rc);
    }
    ~RawStatement() { sqlite3_finalize(m_statement); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    sqlite3_stmt* get() const { return m_statement; }
    // True means a row is ready to read and false means the result is exhausted; any other code,
    // including a busy timeout, is thrown.
    bool step() {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw SQLite::Exception(m_db, rc);
    }
    // Binds text that stays valid until the statement is reset.
    void bindStaticText(int index, const unsigned char* text, int size) {
        const int rc = sqlite3_bind_text(m_statement, index, reinterpret_cast<const char*>(text),
                                         size, SQLITE_STATIC);
        if (rc != SQLITE_OK) throw SQLite::Exception(m_db, rc);
    }
    // Clearing the bindings also drops the pointer given to bindStaticText(), whose text belongs
    // to someone else. The code sqlite3_reset() returns repeats the error of the last step, which
    // step() has already thrown.
    void reset() noexcept {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    // Not owned; needed to build exceptions with the connection's error message.
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Raw column access for the listing, which reads tens of thousands of rows.
bool isNull(sqlite3_stmt* row, int column) {
    return sqlite3_column_type(row, column) == SQLITE_NULL;
}

// The text is fetched before its size because the fetch may convert the value and so change its
// byte count. A NULL column gives an empty string; use optionalTextAt() where the difference
// matters.
QString textAt(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(row, column));
}

std::optional<QString> optionalTextAt(sqlite3_stmt* row, int column) {
    if (isNull(row, column)) return std::nullopt;
    return textAt(row, column);
}

std::optional<QDateTime> optionalTimeAt(sqlite3_stmt* row, int column) {
    if (isNull(row, column)) return std::nullopt;
    return fromEpochMillis(sqlite3_column_int64(row, column));
}

// The bind call without a value stores NULL, which optionalTextAt() reads back as no value.
// Binding it explicitly also replaces whatever a reused statement held from the previous row.
void bindText(SQLite::Statement& statement, int index, const std::optional<QString>& text) {
    if (text)
        statement.bind(index, utf8(*text));
    else
        statement.bind(index);
}

void bindTime(SQLite::Statement& statement, int index, const std::optional<QDateTime>& time) {
    if (time)
        statement.bind(index, static_cast<int64_t>(toEpochMillis(*time)));
    else
        statement.bind(index);
}

// The stored bytes go straight to the decoder, without a detour through QString.
std::optional<DiaryEntryAiAnalysis> decodeAnalysis(sqlite3_stmt* row, int column) {
    if (sqlite3_column_type(row, column) == SQLITE_NULL) return std::nullopt;
    return decodeStoredAnalysis(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                                sqlite3_column_bytes(row, column));
}

// An emoji of only spaces trims to nothing and becomes 🙂. The label is only trimmed and may end up
// empty; id and sort order are left as given.
DiaryMood normalizeMood(DiaryMood mood) {
    mood.label = mood.label.trimmed();
    mood.emoji = mood.emoji.trimmed();
    if (mood.emoji.isEmpty()) mood.emoji = QStringLiteral("🙂");
    return mood;
}

QSet<QString> columnNames(SQLite::Database& db, const char* pragma) {
    QSet<QString> names;
    SQLite::Statement statement(db, pragma);
    while (statement.executeStep()) names.insert(textOf(statement.getColumn("name")));
    return names;
}

DiaryMedia mediaFromRow(sqlite3_stmt* row) {
    DiaryMedia media;
    media.id = textAt(row, 0);
    // A type name that is not recognised is read as an image, so the attachment still appears in
    // the entry.
    media.type = mediaTypeFromName(textAt(row, 1)).value_or(MediaType::image);
    media.path = textAt(row, 2);
    media.durationLabel = optionalTextAt(row, 3);
    media.capturedAt = optionalTimeAt(row, 4);
    if (!media.capturedAt && media.type == MediaType::video) {
        // Videos stored before capture times were kept: the file's own time.
        const QFileInfo file(media.path);
        // When the file is missing too, the capture time simply stays empty.
        if (file.exists()) {
            const QDateTime modified = file.lastModified();
            if (modified.isValid()) media.capturedAt = modified.toLocalTime();
        }
    }
    media.addedAt = optionalTimeAt(row, 5);
    media.location = optionalTextAt(row, 6);
    // A recognised stored origin wins. Otherwise it is derived: an image with a capture time
    // counts as captured, one without as unknown, and any other type as recorded. This has to
    // follow the capture time and type above, which it depends on.
    std::optional<MediaOrigin> stored;
    if (!isNull(row, 7)) stored = mediaOriginFromName(textAt(row, 7));
    if (stored) {
        media.origin = *stored;
    } else if (media.type == MediaType::image) {
        media.origin = media.capturedAt ? MediaOrigin::captured : MediaOrigin::unknown;
    } else {
        media.origin = MediaOrigin::recorded;
    }
    return media;
}

// Leaves the reused attachment statement ready for its next use whatever happens.
class ResetOnExit {
public:
    explicit ResetOnExit(RawStatement& statement) : m_statement(statement) {}
    // Runs when step() or the row decoding throws as well, so the next listing never starts on a
    // half-read statement.
    ~ResetOnExit() { m_statement.reset(); }

private:
    RawStatement& m_statement;
};

QString describe(const SQLite::Exception& error, const QString& path) {
    // The low byte is the primary result code, so extended codes get the same message: 526, which
    // is 14 + 2 * 256, reduces to 14, SQLITE_CANTOPEN.
    switch (error.getErrorCode() & 0xff) {
        case SQLITE_NOTADB:
            return QStringLiteral("The diary database file is not an SQLite database: %1")
                .arg(path);
        case SQLITE_READONLY:
            return QStringLiteral("The diary database is read-only and cannot be changed: %1")
                .arg(path);
        case SQLITE_CANTOPEN:
            return QStringLiteral("The diary database cannot be opened: %1").arg(path);
        case SQLITE_CORRUPT:
            return QStringLiteral("The diary database file is damaged: %1").arg(path);
        case SQLITE_FULL:
            return QStringLiteral("The disk is full; the diary database cannot be written: %1")
                .arg(path);
        default:
            return QStringLiteral("Diary database error: %1").arg(QString::fromUtf8(error.what()));
    }
}

}  // namespace

namespace detail {

// Lives on the worker thread: everything here runs there.
struct DiaryDatabaseConnection {
    // Set by post() while no file is open, and also used in error messages.
    QString path;
    // Read only in open(), so a change would take effect at the next opening.
    DiaryDatabase::Durability durability = DiaryDatabase::Durability::eachTransaction;
    // Null while the file is closed; open() and post() both go by that.
    std::unique_ptr<SQLite::Database> db;
    // Reused by the listing for its per-entry attachment query.
    std::unique_ptr<RawStatement> mediaOfEntry;
    // True once initialise() has completed on the current handle. It has to be cleared whenever
    // the handle is closed, or a reopened file would skip its preparation.
    bool initialised = false;

    ~DiaryDatabaseConnection() { close(); }

    void close() {
        // The statement has to go first: SQLite refuses to close a connection that still has
        // unfinalised statements.
        mediaOfEntry.reset();
        db.reset();
    }

    void exec(const char* sql) { db->exec(sql); }

    // Writers take the write lock at once: a deferred transaction that first
    // reads could meet another connection's writer and fail without waiting.
    template <class Fn>
    void inTransaction(Fn&& body) {
        // Not nestable: SQLite rejects a BEGIN inside a transaction, so body must not call another
        // method that uses inTransaction().
        exec("BEGIN IMMEDIATE;");
        try {
            body();
            exec("COMMIT;");
        } catch (...) {
            // A failed COMMIT also ends up here. SQLite may already have rolled back by itself,
            // for instance on a full disk, and then ROLLBACK fails; that error is swallowed so the
            // caller sees the original one.
            try {
                exec("ROLLBACK;");
            } catch (...) {
            }
            throw;
        }
    }

    // Opens the file unless it is open already, creating its folder and the file when needed.
    // After a failure no handle remains, so the next job tries again from the start.
    void open() {
        if (db) return;
        const QString folder = QFileInfo(path).absolutePath();
        // Also succeeds when the folder already exists.
        if (!QDir().mkpath(folder)) {
            throw DiaryDatabaseError(
                QStringLiteral("The diary database folder cannot be created: %1")
                    .arg(folder)
                    .toStdString());
        }
        try {
            // NOMUTEX leaves out SQLite's own locking of the connection, which holds only as long
            // as the handle is used by one thread at a time, here the worker.
            db = std::make_unique<SQLite::Database>(
                utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
            // Another object on the same file (a rebuilt data layer, the
            // migration's writer) may still be finishing its last jobs.
            db->setBusyTimeout(5000);
            // In this mode SQLite does not wait for data to reach the disk and keeps the rollback
            // journal in memory, so a finished commit says nothing about what is on the disk yet.
            if (durability == DiaryDatabase::Durability::syncedByOwner) {
                // Each sync would wait for whatever else is being written to
                // the same disk at the time, such as the files copied beside.
                exec("PRAGMA synchronous = OFF;");
                exec("PRAGMA journal_mode = MEMORY;");
            }
            // A newly created file reports version 0 and so takes this path. If the version
            // matches, initialised stays false and ensureReady() runs the routine without the
            // surrounding transaction.
            const int version = db->execAndGet("PRAGMA user_version;").getInt();
            if (version != DiaryDatabase::schemaVersion) {
                // Creation or upgrade from any older version: the routine is
                // idempotent, and the version moves only with it.
                inTransaction([&] {
                    initialise();
                    exec("PRAGMA user_version = 7;");
                });
                initialised = true;
            }
            exec(kForeignKeysOn);
        } catch (...) {
            initialised = false;
            close();
            throw;
        }
    }

    // Runs before each job that needs the file, and costs next to nothing once the file is ready.
    // If initialise() throws, the flag stays false and the next job repeats it.
    void ensureReady() {
        open();
        if (!initialised) {
            initialise();
            initialised = true;
        }
    }

    // Brings the tables to the current shape in a fixed order: tables, missing columns, indexes on
    // those columns, then the starting contents of the tag and mood libraries. Each step checks
    // what is there first, so running it again on a finished file changes nothing. It must not
    // open a transaction, since open() may call it inside one.
    void initialise() {
        exec(kForeignKeysOn);
        exec(kCreateEntries);
        exec(kCreateMedia);
        exec(kCreateTags);
        exec(kCreateMoods);
        exec(kIndexCreatedAt);

        // CREATE TABLE IF NOT EXISTS leaves an older table as it is, so columns it lacks are found
        // and added one by one.
        const auto entryColumns = columnNames(*db, kEntryColumns);
        if (!entryColumns.contains(QStringLiteral("trashed_at")))
            exec("ALTER TABLE diary_entries ADD COLUMN trashed_at INTEGER;");
        // Added without NOT NULL, which SQLite would only accept with a default. Existing rows
        // start out as NULL and are given '[]' just below.
        if (!entryColumns.contains(QStringLiteral("tags_json")))
            exec("ALTER TABLE diary_entries ADD COLUMN tags_json TEXT;");
        if (!entryColumns.contains(QStringLiteral("ai_analysis_json")))
            exec("ALTER TABLE diary_entries ADD COLUMN ai_analysis_json TEXT;");
        // Asked first: a write, even one that changes no row, waits for every
        // other reader of the file, such as the start-up check beside it.
        if (db->execAndGet(kHasEmptyTags).getInt() != 0) exec(kFillEmptyTags);

        const auto mediaColumns = columnNames(*db, kMediaColumns);
        if (!mediaColumns.contains(QStringLiteral("duration_label")))
            exec("ALTER TABLE diary_media ADD COLUMN duration_label TEXT;");
        if (!mediaColumns.contains(QStringLiteral("captured_at")))
            exec("ALTER TABLE diary_media ADD COLUMN captured_at INTEGER;");
        if (!mediaColumns.contains(QStringLiteral("added_at")))
            exec("ALTER TABLE diary_media ADD COLUMN added_at INTEGER;");
        if (!mediaColumns.contains(QStringLiteral("location")))
            exec("ALTER TABLE diary_media ADD COLUMN location TEXT;");
        if (!mediaColumns.contains(QStringLiteral("origin")))
            exec("ALTER TABLE diary_media ADD COLUMN origin TEXT NOT NULL DEFAULT 'unknown';");

        // Only now is trashed_at certain to exist; creating this index before the column check
        // would fail on an older table.
        exec(kIndexTrashedAt);
        exec(kIndexMediaDiaryId);

        // An empty tag library is filled from the tags the entries carry, trashed entries
        // included.
        if (db->execAndGet(kCountTags).getInt64() < 1) {
            QStringList all;
            {
                // The inner block finalises the reading statement before the inserts begin.
                SQLite::Statement rows(*db, kAllTagsJson);
                while (rows.executeStep()) {
                    const auto column = rows.getColumn(0);
                    all += decodeStoredTags(column.getText(), column.getBytes());
                }
            }
            const qint64 now = nowMillis();
            // If two spellings differ only in case and both get this far, the first is stored and
            // the second ignored by the insert.
            for (const auto& tag : normalizeTags(all)) {
                SQLite::Statement insert(*db, kInsertTag);
                insert.bind(1, utf8(tag));
                insert.bind(2, static_cast<int64_t>(now));
                insert.exec();
            }
        }

        // Only an empty library is seeded, so moods the user has changed or removed are not
        // brought back at the next opening.
        if (db->execAndGet(kCountMoods).getInt64() < 1) {
            const qint64 now = nowMillis();
            for (const auto& mood : DiaryMood::defaults()) {
                SQLite::Statement insert(*db, kSeedMood);
                insert.bind(1, utf8(mood.id));
                insert.bind(2, utf8(mood.label));
                insert.bind(3, utf8(mood.emoji));
                insert.bind(4, mood.sortOrder);
                insert.bind(5, 1);
                insert.bind(6, static_cast<int64_t>(now));
                insert.exec();
            }
        }
    }

    QList<DiaryMood> listMoodLibrary() {
        QList<DiaryMood> moods;
        SQLite::Statement rows(*db, kListMoods);
        while (rows.executeStep()) {
            DiaryMood mood;
            mood.id = textOf(rows.getColumn(0));
            mood.label = textOf(rows.getColumn(1));
            mood.emoji = textOf(rows.getColumn(2));
            mood.sortOrder = rows.getColumn(3).getInt();
            // Any value other than 1 reads as not default.
            mood.isDefault = rows.getColumn(4).getInt64() == 1;
            moods.append(std::move(mood));
        }
        return moods;
    }

    // Reads the entries in one pass and runs the attachment query once for each of them. Moods are
    // loaded beforehand into a table by id, because a row stores only the mood's id.
    QList<DiaryEntry> listEntries(bool trashed) {
        QHash<QString, DiaryMood> library;
        for (auto& mood : listMoodLibrary()) library.insert(mood.id, mood);
        // The library's neutral mood is preferred, so an edited label or emoji shows. The fallback
        // relies on the built-in moods containing the neutral id, since the result is dereferenced
        // unchecked.
        const DiaryMood neutral = library.contains(DiaryMood::neutralId())
                                      ? library.value(DiaryMood::neutralId())
                                      : *DiaryMood::byId(DiaryMood::neutralId());

        // Prepared on the first listing and kept until close(), so later listings skip that cost.
        if (!mediaOfEntry)
            mediaOfEntry = std::make_unique<RawStatement>(db->getHandle(), kListMediaOfEntry);
        RawStatement& media = *mediaOfEntry;

        QList<DiaryEntry> entries;
        RawStatement rows(db->getHandle(), trashed ? kListTrashed : kListActive);
        sqlite3_stmt* row = rows.get();
        sqlite3_stmt* mediaRow = media.get();
        while (rows.step()) {
            DiaryEntry entry;
            entry.id = textAt(row, 0);
            entry.title = textAt(row, 1);
            entry.content = textAt(row, 2);
            const QString moodId = textAt(row, 3);
            // Library first, then the built-in moods, then neutral. An entry whose mood was
            // removed from the library but is built in therefore keeps it, and one with an unknown
            // id is still listed.
            if (auto found = library.constFind(moodId); found != library.constEnd()) {
                entry.mood = *found;
            } else if (auto builtIn = DiaryMood::byId(moodId)) {
                entry.mood = *builtIn;
            } else {
                entry.mood = neutral;
            }
            entry.createdAt = fromEpochMillis(sqlite3_column_int64(row, 4));
            entry.location = optionalTextAt(row, 5);
            entry.trashedAt = optionalTimeAt(row, 6);
            entry.tags =
                decodeStoredTags(reinterpret_cast<const char*>(sqlite3_column_text(row, 7)),
                                 sqlite3_column_bytes(row, 7));
            entry.aiAnalysis = decodeAnalysis(row, 8);

            // Goes out of scope at the end of each pass, before rows.step() invalidates the id
            // text that the attachment statement points to.
            ResetOnExit reset(media);
            // The row's text stays valid until the next step of rows.
            media.bindStaticText(1, sqlite3_column_text(row, 0), sqlite3_column_bytes(row, 0));
            while (media.step()) entry.media.append(mediaFromRow(mediaRow));
            entries.append(std::move(entry));
        }
        return entries;
    }

    // For a single entry: prepares its own statement, and skips even that when there are no
    // attachments.
    void writeMedia(const DiaryEntry& entry) {
        if (entry.media.isEmpty()) return;
        SQLite::Statement insert(*db, kInsertMedia);
        writeMedia(entry, insert);
    }

    void writeMedia(const DiaryEntry& entry, SQLite::Statement& insert) {
        const std::string entryId = utf8(entry.id);
        for (const auto& item : entry.media) {
            // A statement that has run must be reset before new values can be bound. Resetting
            // keeps the old values, so all nine are bound again for each attachment.
            insert.reset();
            insert.bind(1, utf8(item.id));
            insert.bind(2, entryId);
            insert.bind(3, utf8(toName(item.type)));
            insert.bind(4, utf8(item.path));
            bindText(insert, 5, item.durationLabel);
            bindTime(insert, 6, item.capturedAt);
            bindTime(insert, 7, item.addedAt);
            bindText(insert, 8, item.location);
            insert.bind(9, utf8(toName(item.origin)));
            insert.exec();
        }
    }

    // No analysis is stored as NULL, which decodeAnalysis() reads back as none.
    static std::optional<QString> encodeAnalysis(const DiaryEntry& entry) {
        if (!entry.aiAnalysis) return std::nullopt;
        return QString::fromStdString(entry.aiAnalysis->toJson().dump());
    }

    // The entry's own columns but its id, in the order both the insert and the
    // update name them, from the parameter first on.
    static void bindEntryColumns(SQLite::Statement& statement, int first, const DiaryEntry& entry) {
        // The insert passes first = 2, so the title is parameter 2 and the analysis 9. The update
        // passes 1, which puts them at 1 and 8 and leaves 9 for the id.
        statement.bind(first, utf8(entry.title));
        statement.bind(first + 1, utf8(entry.content));
        // Only the id is stored; label and emoji are looked up when listing, so editing a mood
        // changes how existing entries show it.
        statement.bind(first + 2, utf8(entry.mood.id));
        statement.bind(first + 3, static_cast<int64_t>(toEpochMillis(entry.createdAt)));
        bindText(statement, first + 4, entry.location);
        bindTime(statement, first + 5, entry.trashedAt);
        statement.bind(first + 6, encodeStoredTags(entry.tags));
        bindText(statement, first + 7, encodeAnalysis(entry));
    }

    void insertEntry(const DiaryEntry& entry) { insertEntries({entry}); }

    // One statement of each kind for all the rows: preparing them again for
    // every entry costs more than writing the entry, when a whole diary comes
    // in at once.
    void insertEntries(const QList<DiaryEntry>& entries) {
        // All or nothing: if the last entry has an id that already exists, none of the batch is
        // kept.
        inTransaction([&] {
            SQLite::Statement insert(*db, kInsertEntry);
            SQLite::Statement media(*db, kInsertMedia);
            for (const auto& entry : entries) {
                insert.reset();
                insert.bind(1, utf8(entry.id));
                bindEntryColumns(insert, 2, entry);
                insert.exec();
                // The entry's row has to exist first, because each attachment refers to it by
                // foreign key.
                writeMedia(entry, media);
            }
        });
    }

    // Rewrites the entry's row and replaces all its attachments, so the entry passed in must carry
    // its complete attachment list; one left out is removed from the table.
    void updateEntry(const DiaryEntry& entry) {
        inTransaction([&] {
            SQLite::Statement update(*db, kUpdateEntry);
            bindEntryColumns(update, 1, entry);
            update.bind(9, utf8(entry.id));
            // An update that matches no row would otherwise report success
            // while the change is lost (the entry was deleted meanwhile).
            if (update.exec() != 1) {
                // Throwing inside the body also rolls the transaction back.
                throw DiaryDatabaseError(
                    QStringLiteral("The diary entry %1 no longer exists; the change was not saved.")
                        .arg(entry.id)
                        .toStdString());
            }
            // The old rows go first, as attachments that stay come back under the same primary
            // key. Reinserting also gives them new rowids in list order, which is how a changed
            // order is saved.
            SQLite::Statement removeMedia(*db, kDeleteMediaOfEntry);
            removeMedia.bind(1, utf8(entry.id));
            removeMedia.exec();
            writeMedia(entry);
        });
    }

    // The attachment rows go with the entry through the cascade. Files on disk are not touched,
    // and an id that does not exist is no error.
    void deleteEntry(const QString& id) {
        SQLite::Statement remove(*db, kDeleteEntry);
        remove.bind(1, utf8(id));
        remove.exec();
    }

    // Adds the mood or changes the one with the same id. Entries need no update, since they refer
    // to it by id.
    void saveMood(const DiaryMood& given) {
        const DiaryMood mood = normalizeMood(given);
        SQLite::Statement upsert(*db, kUpsertMood);
        upsert.bind(1, utf8(mood.id));
        upsert.bind(2, utf8(mood.label));
        upsert.bind(3, utf8(mood.emoji));
        upsert.bind(4, mood.sortOrder);
        upsert.bind(5, mood.isDefault ? 1 : 0);
        upsert.bind(6, static_cast<int64_t>(nowMillis()));
        upsert.exec();
    }

    // Swaps the whole library and moves entries whose mood is gone to neutral, in one transaction,
    // so no other connection sees the new library with the old assignments. An empty list stands
    // for the defaults.
    void replaceMoodLibrary(const QList<DiaryMood>& given) {
        QList<DiaryMood> moods;
        if (given.isEmpty()) {
            moods = DiaryMood::defaults();
        } else {
            for (const auto& mood : given) moods.append(normalizeMood(mood));
        }
        const qint64 now = nowMillis();
        inTransaction([&] {
            exec(kDeleteMoods);
            {
                SQLite::Statement insert(*db, kInsertMood);
                for (const auto& mood : moods) {
                    insert.reset();
                    insert.bind(1, utf8(mood.id));
                    insert.bind(2, utf8(mood.label));
                    insert.bind(3, utf8(mood.emoji));
                    insert.bind(4, mood.sortOrder);
                    insert.bind(5, mood.isDefault ? 1 : 0);
                    insert.bind(6, static_cast<int64_t>(now));
                    insert.exec();
                }
            }
            QString placeholders;
            // One mark for each mood: three moods give "?, ?, ?". Only marks enter the SQL text,
            // while the ids themselves are bound.
            for (qsizetype i = 0; i < moods.size(); ++i) {
                placeholders += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            }
            const std::string sql =
                "UPDATE diary_entries SET mood = ? WHERE mood NOT IN (" + utf8(placeholders) + ");";
            SQLite::Statement reassign(*db, sql);
            // Parameter 1 is the new mood and the kept ids follow from 2, so three moods use 2 to
            // 4. Trashed entries are reassigned too, as the statement does not filter them out.
            reassign.bind(1, utf8(DiaryMood::neutralId()));
            int index = 2;
            for (const auto& mood : moods) reassign.bind(index++, utf8(mood.id));
            reassign.exec();
        });
    }

    QStringList listTagLibrary() {
        QStringList tags;
        SQLite::Statement rows(*db, kListTags);
        while (rows.executeStep()) tags.append(textOf(rows.getColumn(0)));
        return tags;
    }

    // Only adds tags; none is removed or renamed. When nothing is left after normalising, it
    // returns without taking the write lock.
    void upsertTagLibrary(const QStringList& given) {
        const QStringList tags = normalizeTags(given);
        if (tags.isEmpty()) return;
        const qint64 now = nowMillis();
        inTransaction([&] {
            SQLite::Statement insert(*db, kInsertTag);
            for (const auto& tag : tags) {
                insert.reset();
                insert.bind(1, utf8(tag));
                insert.bind(2, static_cast<int64_t>(now));
                insert.exec();
            }
        });
    }
};

}  // namespace detail

// An empty path means the default location, which path() works out on first use.
DiaryDatabase::DiaryDatabase() : DiaryDatabase(QString()) {}

DiaryDatabase::DiaryDatabase(QString path, Durability durability)
    : m_connection(std::make_unique<Connection>()), m_path(std::move(path)) {
    // Set before the thread starts, so the worker sees it without further synchronisation.
    m_connection->durability = durability;
    m_thread.setObjectName(QStringLiteral("velmora-db"));
    // Has no parent, which moveToThread() requires. It does nothing itself; calls queued on it run
    // on the thread it belongs to.
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

DiaryDatabase::~DiaryDatabase() {
    shutdown();
    // The thread has ended by now, so the worker object can no longer receive calls while it is
    // deleted here.
    delete m_worker;
}

// Stops the worker for good and blocks until it has ended; a second call returns at once. It must
// not be called from the worker thread, where the blocking call would wait for itself.
void DiaryDatabase::shutdown() {
    if (m_stopped) return;
    // Set first, so that post() refuses jobs from here on.
    m_stopped = true;
    // Jobs already posted run first; the handle is closed on its own thread.
    Connection* connection = m_connection.get();
    QMetaObject::invokeMethod(
        m_worker,
        [connection] {
            connection->close();
            connection->initialised = false;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString DiaryDatabase::defaultPath() {
    const QString documents = PlatformServices::directories().documentsDirectory();
    return QDir(documents).filePath(QStringLiteral("velmora/db/diary.db"));
}

// Works out the default once and keeps it. post() calls this on the calling thread, so the worker
// gets a copy and does not touch m_path.
QString DiaryDatabase::path() {
    if (m_path.isEmpty()) m_path = defaultPath();
    return m_path;
}

template <class T>
QFuture<T> DiaryDatabase::post(std::function<T(Connection&)> job, bool needsOpen) {
    // Shared because a QPromise cannot be copied, while both this function and the queued job need
    // it.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    // Refused jobs get a finished future holding the error, so callers handle this like any other
    // database failure.
    if (m_stopped || m_closed) {
        promise->setException(
            std::make_exception_ptr(DiaryDatabaseError("The diary database is closed.")));
        promise->finish();
        return future;
    }
    QString resolved;
    // A failure to find the path is carried into the job and thrown there, so it reaches the
    // caller through the future instead of escaping from this call.
    std::exception_ptr pathError;
    if (needsOpen) {
        try {
            resolved = path();
        } catch (...) {
            pathError = std::current_exception();
        }
    }
    Connection* connection = m_connection.get();
    QMetaObject::invokeMethod(
        m_worker,
        [promise, connection, job = std::move(job), resolved, pathError, needsOpen]() {
            try {
                if (pathError) std::rethrow_exception(pathError);
                if (needsOpen) {
                    // An open connection keeps its path, so that error messages name the file
                    // actually in use.
                    if (!connection->db) connection->path = resolved;
                    connection->ensureReady();
                }
                if constexpr (std::is_void_v<T>) {
                    job(*connection);
                } else {
                    promise->addResult(job(*connection));
                }
            } catch (const SQLite::Exception& error) {
                // SQLite's errors are turned into readable messages. Anything else, such as the
                // DiaryDatabaseError of a vanished entry, passes through unchanged.
                promise->setException(std::make_exception_ptr(
                    DiaryDatabaseError(describe(error, connection->path).toStdString())));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            // Reached after success and failure alike; without it, whoever awaits the future would
            // wait forever.
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

QFuture<QList<DiaryEntry>> DiaryDatabase::listEntries() {
    return post<QList<DiaryEntry>>([](Connection& c) { return c.listEntries(false); });
}

QFuture<QList<DiaryEntry>> DiaryDatabase::listTrashedEntries() {
    return post<QList<DiaryEntry>>([](Connection& c) { return c.listEntries(true); });
}

// The job runs after this call has returned, so it captures its own copy of the entry; the other
// writing calls do the same with their arguments.
QFuture<void> DiaryDatabase::insertEntry(const DiaryEntry& entry) {
    return post<void>([entry](Connection& c) { c.insertEntry(entry); });
}

QFuture<void> DiaryDatabase::insertEntries(const QList<DiaryEntry>& entries) {
    return post<void>([entries](Connection& c) { c.insertEntries(entries); });
}

QFuture<void> DiaryDatabase::updateEntry(const DiaryEntry& entry) {
    return post<void>([entry](Connection& c) { c.updateEntry(entry); });
}

QFuture<void> DiaryDatabase::deleteEntry(const QString& id) {
    return post<void>([id](Connection& c) { c.deleteEntry(id); });
}

QFuture<QList<DiaryMood>> DiaryDatabase::listMoodLibrary() {
    return post<QList<DiaryMood>>([](Connection& c) { return c.listMoodLibrary(); });
}

QFuture<void> DiaryDatabase::saveMood(const DiaryMood& mood) {
    return post<void>([mood](Connection& c) { c.saveMood(mood); });
}

QFuture<void> DiaryDatabase::replaceMoodLibrary(const QList<DiaryMood>& moods) {
    return post<void>([moods](Connection& c) { c.replaceMoodLibrary(moods); });
}

// Goes through the replacement, so entries that use a mood outside the defaults become neutral.
QFuture<void> DiaryDatabase::resetMoodLibraryToDefaults() {
    return replaceMoodLibrary(DiaryMood::defaults());
}

QFuture<QStringList> DiaryDatabase::listTagLibrary() {
    return post<QStringList>([](Connection& c) { return c.listTagLibrary(); });
}

QFuture<void> DiaryDatabase::upsertTagLibrary(const QStringList& tags) {
    return post<void>([tags](Connection& c) { c.upsertTagLibrary(tags); });
}

// Closes the file after the jobs already queued, while the thread keeps running until shutdown().
// A second call returns a finished future without waiting for the first.
QFuture<void> DiaryDatabase::close() {
    if (m_closed) return QtFuture::makeReadyFuture();
    // Passing false for needsOpen keeps a database that was never used from being opened, or even
    // created, just to be closed.
    auto closing = post<void>(
        [](Connection& c) {
            c.close();
            c.initialised = false;
        },
        false);
    // Set after posting, because post() would otherwise refuse the closing job itself.
    m_closed = true;
    return closing;
}

}  // namespace velmora
