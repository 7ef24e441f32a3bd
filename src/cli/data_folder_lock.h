#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace velmora::cli {

// The lock that the running app and every writing command take in the data
// folder, so one diary is changed by one process at a time. A lock left by a
// process that died is taken over.
class DataFolderLock {
public:
    static constexpr const char* fileName = "velmora.lock";

    // <documents>/velmora, created when missing.
    static QString dataFolderPath();
    // The local socket through which a second start reaches the running app:
    // one name per data folder, short enough for the socket path limit.
    static QString serverName(const QString& dataFolder);

    explicit DataFolderLock(const QString& dataFolder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock unless a live process holds it; waits at most waitMs.
    bool tryLock(int waitMs = 0);
    bool isLocked() const;
    // After a failed tryLock: true when a live process holds the lock, false
    // when the lock file could not be written at all (a read-only folder).
    bool heldByAnother() const;
    QString filePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace velmora::cli
