/*
 * Keeps a full-text index of diary entries in an SQLite file and brings it in line with a list of
 * documents by comparing fingerprints. sync() returns early when the stored fingerprint of the
 * whole set matches; otherwise apply() rewrites the differing rows in one transaction, and a
 * failure leads to a single rebuild through recreate(). candidates() answers word queries, but
 * only after a sync has set m_ready. sync(), candidates() and storedFingerprint() take m_mutex;
 * open(), recreate() and apply() take no lock and rely on their caller holding it.
 */
#include "core/search/search_index.h"

#include "core/data/diary_database.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace velmora {

namespace {

// Bumped whenever the tables change: an older file is then made again.
constexpr const char* kLayoutVersion = "1";
// How long SQLite keeps retrying while another connection holds the file's lock before the
// statement fails.
constexpr int kBusyTimeoutMs = 3000;

constexpr const char* kCreateMeta =
    "CREATE TABLE IF NOT EXISTS meta ( key TEXT PRIMARY KEY, value TEXT NOT NULL );";
// doc is an INTEGER PRIMARY KEY, so it is the rowid itself; the docs row of the same entry carries
// the same rowid, and that is the only link between the two tables.
constexpr const char* kCreateRows =
    "CREATE TABLE IF NOT EXISTS rows ( doc INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, "
    "fingerprint TEXT NOT NULL, trashed INTEGER NOT NULL );";
// The trigram tokenizer lets a query match inside a word, but only for strings of at least three
// characters.
constexpr const char* kCreateDocs =
    "CREATE VIRTUAL TABLE IF NOT EXISTS docs USING fts5( title, content, tags, place, mood, ai, "
    "tokenize = 'trigram' );";

std::string utf8(const QString& text) {
    return text.toStdString();
}

QString textOf(const SQLite::Column& column) {
    return QString::fromUtf8(column.getText());
}

// An empty result stands for a key that was never written; open() reads it as a new file.
QString metaValue(SQLite::Database& db, const char* key) {
    SQLite::Statement select(db, "SELECT value FROM meta WHERE key = ?;");
    select.bind(1, key);
    return select.executeStep() ? textOf(select.getColumn(0)) : QString();
}

void setMetaValue(SQLite::Database& db, const char* key, const QString& value) {
    SQLite::Statement upsert(db, "INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?);");
    upsert.bind(1, key);
    upsert.bind(2, utf8(value));
    upsert.exec();
}

// The statement is reused for many rows, hence the reset before binding. The bind order follows
// the column list of addDoc in apply(), and doc must be the rows.doc value of the same entry.
void insertDoc(SQLite::Statement& insert, qint64 doc, const SearchDocument& d) {
    insert.reset();
    insert.bind(1, static_cast<int64_t>(doc));
    insert.bind(2, utf8(d.title));
    insert.bind(3, utf8(d.content));
    insert.bind(4, utf8(d.tags));
    insert.bind(5, utf8(d.place));
    insert.bind(6, utf8(d.mood));
    insert.bind(7, utf8(d.ai));
    insert.exec();
}

}  // namespace

SearchIndex::SearchIndex(QString path) : m_path(std::move(path)) {}

SearchIndex::~SearchIndex() = default;

QString SearchIndex::defaultPath() {
    return QFileInfo(DiaryDatabase::defaultPath())
        .absoluteDir()
        .filePath(QStringLiteral("search-index.db"));
}

// m_db is assigned last, so a throw at any earlier step leaves it null and the next call starts
// again. OPEN_NOMUTEX turns off SQLite's own locking of the connection, which makes holding
// m_mutex a must.
void SearchIndex::open() {
    if (m_db) return;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    auto db = std::make_unique<SQLite::Database>(
        utf8(m_path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
        kBusyTimeoutMs);
    // A file that is not a database, or a damaged one, fails here.
    const std::string check = db->execAndGet("PRAGMA quick_check;").getString();
    if (check != "ok") throw SQLite::Exception("search index damaged: " + check);
    db->exec("PRAGMA journal_mode = WAL;");
    db->exec("PRAGMA synchronous = NORMAL;");
    db->exec(kCreateMeta);
    const QString version = metaValue(*db, "version");
    // An empty version is a file just created and passes; a different one throws, which sync()
    // answers by making the file again.
    if (!version.isEmpty() && version != QLatin1String(kLayoutVersion)) {
        throw SQLite::Exception("search index of another layout");
    }
    db->exec(kCreateRows);
    db->exec(kCreateDocs);
    if (version.isEmpty()) setMetaValue(*db, "version", QString::fromLatin1(kLayoutVersion));
    m_db = std::move(db);
}

void SearchIndex::recreate() {
    // The connection is closed first, since an open file cannot be removed on every platform. The
    // side files go too, because a leftover log belongs to the old database.
    m_db.reset();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        QFile::remove(m_path + QLatin1String(suffix));
    }
    open();
}

QString SearchIndex::diaryFingerprint(const QList<SearchDocument>& documents) {
    QList<QPair<QString, QByteArray>> rows;
    rows.reserve(documents.size());
    for (const SearchDocument& d : documents) rows.append({d.id, d.fingerprint()});
    // Sorting by id makes the result independent of list order: entries given as b, a hash the
    // same as a, b.
    std::sort(rows.begin(), rows.end());
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const auto& [id, fingerprint] : rows) {
        hash.addData(id.toUtf8());
        hash.addData(":");
        hash.addData(fingerprint);
        hash.addData("\n");
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Needs m_db open. With rows a and b stored and documents b (edited) and c given, b is rewritten,
// c added and a dropped: written 2, removed 1. An exception before the commit rolls everything
// back.
SearchIndex::SyncReport SearchIndex::apply(const QList<SearchDocument>& documents,
                                           const QString& fingerprint) {
    SQLite::Database& db = *m_db;
    SyncReport report;
    SQLite::Transaction transaction(db);
    struct Stored {
        qint64 doc;
        QString fingerprint;
    };
    // Each document met below takes its entry out of this map, so what remains at the end has no
    // document any more.
    QHash<QString, Stored> stored;
    {
        SQLite::Statement rows(db, "SELECT doc, id, fingerprint FROM rows;");
        while (rows.executeStep()) {
            stored.insert(textOf(rows.getColumn(1)),
                          {rows.getColumn(0).getInt64(), textOf(rows.getColumn(2))});
        }
    }
    SQLite::Statement dropDoc(db, "DELETE FROM docs WHERE rowid = ?;");
    SQLite::Statement dropRow(db, "DELETE FROM rows WHERE doc = ?;");
    SQLite::Statement addRow(db, "INSERT INTO rows (id, fingerprint, trashed) VALUES (?, ?, ?);");
    SQLite::Statement changeRow(db, "UPDATE rows SET fingerprint = ?, trashed = ? WHERE doc = ?;");
    SQLite::Statement addDoc(db,
                             "INSERT INTO docs (rowid, title, content, tags, place, mood, ai) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?);");
    for (const SearchDocument& d : documents) {
        const QString rowFingerprint = QString::fromLatin1(d.fingerprint());
        auto found = stored.find(d.id);
        if (found != stored.end()) {
            const Stored old = *found;
            stored.erase(found);
            if (old.fingerprint == rowFingerprint) continue;
            // The text is deleted and inserted again under the old doc number, so the link to its
            // rows entry holds.
            dropDoc.reset();
            dropDoc.bind(1, static_cast<int64_t>(old.doc));
            dropDoc.exec();
            changeRow.reset();
            changeRow.bind(1, utf8(rowFingerprint));
            changeRow.bind(2, d.trashed ? 1 : 0);
            changeRow.bind(3, static_cast<int64_t>(old.doc));
            changeRow.exec();
            insertDoc(addDoc, old.doc, d);
        } else {
            addRow.reset();
            addRow.bind(1, utf8(d.id));
            addRow.bind(2, utf8(rowFingerprint));
            addRow.bind(3, d.trashed ? 1 : 0);
            addRow.exec();
            // The rowid is read before the insert into docs runs, while it is still the one addRow
            // produced.
            insertDoc(addDoc, db.getLastInsertRowid(), d);
        }
        ++report.written;
    }
    // What is left belongs to entries deleted for good.
    for (const Stored& gone : std::as_const(stored)) {
        dropDoc.reset();
        dropDoc.bind(1, static_cast<int64_t>(gone.doc));
        dropDoc.exec();
        dropRow.reset();
        dropRow.bind(1, static_cast<int64_t>(gone.doc));
        dropRow.exec();
        ++report.removed;
    }
    // Written in the same transaction as the rows, so a matching fingerprint means that all of
    // them arrived.
    setMetaValue(db, "fingerprint", fingerprint);
    transaction.commit();
    return report;
}

SearchIndex::SyncReport SearchIndex::sync(const QList<SearchDocument>& given) {
    // While an entry moves between the lists it may be in both for a moment;
    // the first one counts.
    QList<SearchDocument> documents;
    documents.reserve(given.size());
    QSet<QString> seen;
    for (const SearchDocument& d : given) {
        if (!seen.contains(d.id)) {
            seen.insert(d.id);
            documents.append(d);
        }
    }
    std::lock_guard lock(m_mutex);
    const QString fingerprint = diaryFingerprint(documents);
    try {
        open();
        if (metaValue(*m_db, "fingerprint") == fingerprint) {
            m_ready = true;
            return {};
        }
        SyncReport report = apply(documents, fingerprint);
        m_ready = true;
        return report;
    } catch (const std::exception&) {
        // Damaged under way or unreadable from the start: made again below.
    }
    // Stays false if the rebuild throws as well, so candidates() gives no answer until a later
    // sync succeeds.
    m_ready = false;
    try {
        recreate();
        SyncReport report = apply(documents, fingerprint);
        report.rebuilt = true;
        m_ready = true;
        return report;
    } catch (...) {
        // Dropping the connection makes the next call open the file afresh.
        m_db.reset();
        throw;
    }
}

std::optional<QSet<QString>> SearchIndex::candidates(const QStringList& terms, bool trashed,
                                                     int limit) {
    if (terms.isEmpty()) return std::nullopt;
    std::unique_lock lock(m_mutex, std::try_to_lock);
    // Busy writing: scanning the texts answers sooner than waiting.
    if (!lock.owns_lock() || !m_ready || !m_db) return std::nullopt;
    try {
        SQLite::Statement select(*m_db,
                                 "SELECT rows.id FROM docs JOIN rows ON rows.doc = docs.rowid "
                                 "WHERE docs MATCH ? AND rows.trashed = ? LIMIT ?;");
        select.bind(1, utf8(ftsMatchExpression(terms)));
        select.bind(2, trashed ? 1 : 0);
        // One row past the limit tells that it was passed; -1 is no limit.
        select.bind(3, limit < 0 ? -1 : limit + 1);
        QSet<QString> ids;
        while (select.executeStep()) ids.insert(textOf(select.getColumn(0)));
        // With a limit of 50 the query asks for 51 rows: 51 ids mean too many, 50 or fewer are the
        // full answer. An empty set is an answer too, namely that no row matches.
        if (limit >= 0 && ids.size() > limit) return std::nullopt;
        return ids;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Unlike candidates() this waits for a running sync, and it opens the file if needed without
// setting m_ready.
QString SearchIndex::storedFingerprint() {
    std::lock_guard lock(m_mutex);
    try {
        open();
        return metaValue(*m_db, "fingerprint");
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace velmora
