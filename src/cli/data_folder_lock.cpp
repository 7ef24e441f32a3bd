#include "cli/data_folder_lock.h"

#include "core/platform/platform_services.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace velmora::cli {

QString DataFolderLock::dataFolderPath() {
    const QString folder = QDir(PlatformServices::directories().documentsDirectory())
                               .filePath(QStringLiteral("velmora"));
    QDir().mkpath(folder);
    return folder;
}

QString DataFolderLock::serverName(const QString& dataFolder) {
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray key =
        (canonical.isEmpty() ? QDir(dataFolder).absolutePath() : canonical).toUtf8();
    return QStringLiteral("velmora-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

DataFolderLock::DataFolderLock(const QString& dataFolder)
    : m_path(QDir(dataFolder).filePath(QLatin1String(fileName))),
      m_lock(std::make_unique<QLockFile>(m_path)) {
    // Never stale by age: the app holds its lock for as long as it runs. A lock
    // whose process has died is still recognised (by its process id) and taken over.
    m_lock->setStaleLockTime(0);
}

DataFolderLock::~DataFolderLock() = default;

bool DataFolderLock::tryLock(int waitMs) {
    if (m_lock->isLocked()) return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return m_lock->tryLock(waitMs);
}

bool DataFolderLock::heldByAnother() const {
    return m_lock->error() == QLockFile::LockFailedError;
}

bool DataFolderLock::isLocked() const {
    return m_lock->isLocked();
}

}  // namespace velmora::cli
