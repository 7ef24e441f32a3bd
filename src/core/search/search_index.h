#pragma once

#include "core/search/search_document.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace SQLite {
class Database;
}

namespace velmora {

// The search index: an SQLite file beside the diary's, never inside it,
// holding an FTS5 table with the trigram tokenizer. It is derived data: a file
// that is missing, damaged or of another layout is made again from the
// entries. Every call blocks and may run on any thread (one at a time): the
// callers run it on the thread pool.
class SearchIndex {
public:
    struct SyncReport {
        // The file was made again from nothing.
        bool rebuilt = false;
        // Rows written and rows dropped.
        int written = 0;
        int removed = 0;
    };

    explicit SearchIndex(QString path);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // search-index.db in the diary database's folder.
    static QString defaultPath();
    const QString& path() const { return m_path; }

    // Makes the index hold exactly these documents. The fingerprint of the
    // whole diary is stored with it: when it matches, nothing is read row by
    // row; otherwise only rows whose own fingerprint changed are written.
    SyncReport sync(const QList<SearchDocument>& documents);
    // Ids of the rows holding every word (each of three characters or more),
    // active or trashed. Nothing when the index cannot answer now (being
    // built, unusable) or when more than `limit` rows (when not negative)
    // hold them: the caller scans the texts instead. Never throws.
    std::optional<QSet<QString>> candidates(const QStringList& terms, bool trashed, int limit = -1);
    // The diary fingerprint stored with the index, empty when there is none.
    QString storedFingerprint();

    // The fingerprint of the whole set of documents, order aside.
    static QString diaryFingerprint(const QList<SearchDocument>& documents);

private:
    void open();
    void recreate();
    SyncReport apply(const QList<SearchDocument>& documents, const QString& fingerprint);

    QString m_path;
    std::mutex m_mutex;
    std::unique_ptr<SQLite::Database> m_db;
    // Set once a sync has finished, so queries never read a half-built table.
    std::atomic<bool> m_ready{false};
};

}  // namespace velmora
