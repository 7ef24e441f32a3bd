#pragma once

#include "core/domain/diary_media.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace velmora {

class UuidGenerator;

// One attempted move of an attachment's file. after equals before when the
// file was missing and nothing moved.
struct MediaFileMove {
    DiaryMedia before;
    DiaryMedia after;
};

// Moved files that could not be moved back: each still sits at its after
// path. The text gives the cause and names every one of them.
class MediaMoveBackError : public std::runtime_error {
public:
    MediaMoveBackError(const QString& cause, QList<MediaFileMove> stranded);
    const QList<MediaFileMove>& stranded() const { return m_stranded; }

private:
    QList<MediaFileMove> m_stranded;
};

// Owns the folders that hold attachment files, live and trashed. It alone
// names, moves and deletes those files; the database keeps only their paths.
// Copies and moves run on a thread pool and are awaited.
class LocalStorageService {
public:
    // Without a generator, the platform's one is used.
    explicit LocalStorageService(UuidGenerator* uuid = nullptr);

    // Each folder operation creates its folder (with parents) before returning it.
    QString baseDirectory();
    // The parent of the base folder; not created here.
    QString appRootDirectory();
    QString imagesDirectory();
    QString videoDirectory();
    QString audioDirectory();
    QString trashDirectory();
    QString trashImagesDirectory();
    QString trashAudioDirectory();
    QString trashVideoDirectory();
    QString directoryForType(MediaType type, bool trash);

    QCoro::Task<QString> copyImageToAppStorage(QString sourcePath);
    QCoro::Task<QString> saveImageBytesToAppStorage(QByteArray bytes);
    QCoro::Task<QString> copyVideoToAppStorage(QString sourcePath);
    // A fresh path in the live audio folder; the file is not created.
    QString createAudioRecordingPath();

    QCoro::Task<QList<MediaFileMove>> moveMediaFilesToTrash(QList<DiaryMedia> media);
    QCoro::Task<QList<MediaFileMove>> restoreMediaFilesFromTrash(QList<DiaryMedia> media);
    // The two halves of the moves above, for a caller that records the plan
    // before any file moves: the names and folders (decided at once, nothing
    // moves), then the moves, with the same undoing on failure.
    QList<MediaFileMove> planMediaMoves(const QList<DiaryMedia>& media, bool toTrash);
    QCoro::Task<QList<MediaFileMove>> performMediaMoves(QList<MediaFileMove> planned);
    // Moves back every file it can, and then raises MediaMoveBackError for
    // those it could not.
    QCoro::Task<void> revertMediaMoves(QList<MediaFileMove> moves);
    QCoro::Task<void> deleteMediaFiles(QList<DiaryMedia> media);

private:
    QString newName(const QString& extension);
    QString ensureDirectory(const QString& path);
    QCoro::Task<QString> copyIn(QString sourcePath, QString folder);
    QCoro::Task<QList<MediaFileMove>> moveAll(QList<DiaryMedia> media, bool toTrash);

    UuidGenerator* m_uuid;
    QString m_baseDirectory;
};

}  // namespace velmora
