#pragma once

#include "core/domain/diary_entry.h"
#include "core/domain/diary_mood.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <stdexcept>

namespace velmora {

// A failure of the diary database with a text a screen can show.
class DiaryDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
struct DiaryDatabaseConnection;
}

// The only component that talks SQL. One worker thread owns the SQLite handle
// (opened there on first use); every public operation posts one job that runs
// its statements in order on that thread and hands the result back as a
// QFuture. Call the operations from the thread that created the object.
class DiaryDatabase {
public:
    static constexpr int schemaVersion = 7;

    // Whether each transaction is on the disk when it returns. A database
    // built in a folder that its owner syncs as a whole, and throws away when
    // anything fails before that, needs neither SQLite's syncs nor its
    // journal on disk (an import's staging folder).
    enum class Durability { eachTransaction, syncedByOwner };

    // Every object opens <documents>/velmora/db/diary.db.
    DiaryDatabase();
    // Opens the file at path instead (an import builds its new database beside
    // the live one); an empty path is the default one.
    explicit DiaryDatabase(QString path, Durability durability = Durability::eachTransaction);
    ~DiaryDatabase();
    DiaryDatabase(const DiaryDatabase&) = delete;
    DiaryDatabase& operator=(const DiaryDatabase&) = delete;

    // Where the database lives for the current documents folder.
    static QString defaultPath();

    QFuture<QList<DiaryEntry>> listEntries();
    QFuture<QList<DiaryEntry>> listTrashedEntries();
    QFuture<void> insertEntry(const DiaryEntry& entry);
    // All of them in one transaction: either every entry is written or none.
    QFuture<void> insertEntries(const QList<DiaryEntry>& entries);
    QFuture<void> updateEntry(const DiaryEntry& entry);
    QFuture<void> deleteEntry(const QString& id);

    QFuture<QList<DiaryMood>> listMoodLibrary();
    QFuture<void> saveMood(const DiaryMood& mood);
    QFuture<void> replaceMoodLibrary(const QList<DiaryMood>& moods);
    QFuture<void> resetMoodLibraryToDefaults();

    QFuture<QStringList> listTagLibrary();
    QFuture<void> upsertTagLibrary(const QStringList& tags);

    // Closes the connection after the jobs already posted. The object stays
    // closed: later operations fail at once with "The diary database is
    // closed." instead of opening the file again, so nothing held by a
    // discarded data layer can write into files that were replaced meanwhile.
    // A fresh object opens the file anew.
    QFuture<void> close();
    // Runs what was already posted, closes the handle and stops the worker
    // thread; later operations fail at once. Disposal calls it, so no worker
    // outlives the container, whoever still holds the object.
    void shutdown();

private:
    using Connection = detail::DiaryDatabaseConnection;

    template <class T>
    QFuture<T> post(std::function<T(Connection&)> job, bool needsOpen = true);
    // Resolves the file path on the calling thread (once) before the first job.
    QString path();

    QThread m_thread;
    QObject* m_worker = nullptr;
    bool m_stopped = false;
    bool m_closed = false;
    std::unique_ptr<Connection> m_connection;
    QString m_path;
};

}  // namespace velmora
