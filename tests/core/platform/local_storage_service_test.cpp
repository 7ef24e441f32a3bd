/*
 * Exercises the diary's file store on real files: copies into it, moves to the trash and back, and
 * copies that fail part way. The service's file operations return tasks, which await runs to their
 * result or exception. Moves give before and after pairs in the order of the input, and those
 * pairs are what a later revert takes. The failing copies share one test body, fed by a table that
 * says which folder to watch, how to make the source and what to run.
 */
#include "core/platform/local_storage_service.h"

#include "fake_platform_services.h"
#include "file_size_limit.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>
#include <functional>

using namespace velmora;
using velmora::test::await;

namespace {

// Returns the path so that a call can stand where a source path is wanted.
QString writeFile(const QString& path, const QByteArray& bytes = "data") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Lies in the private home but beside Documents, so these files start outside the store.
QString outside(const QString& name) {
    return QDir(velmora::test::homePath()).filePath("outside/" + name);
}

// The id comes from the file name, "a.PNG" giving "id-a.PNG", so that an entry can be followed
// through moves that rename its file.
DiaryMedia attachment(MediaType type, const QString& path) {
    DiaryMedia media;
    media.id = "id-" + QFileInfo(path).fileName();
    media.type = type;
    media.path = path;
    return media;
}

// A regular file where the folder was: nothing can be moved into it (the
// tests run as root, so permissions cannot stop a move).
void blockFolder(const QString& folder) {
    QDir(folder).removeRecursively();
    QFile file(folder);
    file.open(QIODevice::WriteOnly);
}

// Hidden files are listed too, so a temporary dot file left by a copy would show.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

// The sequential generator makes the names predictable: the first copy takes the id ending in 1
// and the second the one ending in 2.
TEST(LocalStorageServiceTest, ImportingKeepsTheSourceAndLowersTheExtension) {
    test::SequentialUuidGenerator uuid;
    LocalStorageService storage(&uuid);
    const QString source = writeFile(outside("Holiday.JPG"), "jpeg");
    const QString copy = await(storage.copyImageToAppStorage(source));
    EXPECT_EQ(copy, storage.imagesDirectory() + "/00000000-0000-4000-8000-000000000001.jpg");
    EXPECT_TRUE(copy.startsWith(
        QDir(velmora::test::homePath()).filePath("Documents/velmora/user_data/diary/images/")));
    EXPECT_TRUE(QFile::exists(source));
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "jpeg");

    // A source without an extension gives the bare id, with no dot at the end.
    const QString video = await(storage.copyVideoToAppStorage(writeFile(outside("clip"))));
    EXPECT_EQ(QFileInfo(video).fileName(), "00000000-0000-4000-8000-000000000002");
    EXPECT_EQ(QFileInfo(video).absolutePath(), storage.videoDirectory());
}

// Both copies must find the source missing before they make any folder. The last check holds only
// if the store's folder did not exist when the test began.
TEST(LocalStorageServiceTest, MissingSourceFailsWithItsPathAndCreatesNothing) {
    LocalStorageService storage;
    const QString missing = outside("nothing.png");
    try {
        await(storage.copyImageToAppStorage(missing));
        FAIL() << "no failure";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(QString(error.what()), "Image file does not exist: " + missing);
    }
    EXPECT_THROW(await(storage.copyVideoToAppStorage(missing)), std::logic_error);
    EXPECT_FALSE(QDir(QDir(velmora::test::homePath()).filePath("Documents/velmora/user_data/diary"))
                     .exists());
}

// No file appears between the two calls, so the second path cannot differ merely because the first
// is taken on disk.
TEST(LocalStorageServiceTest, RecordingPathsAreFreshAndNotCreated) {
    LocalStorageService storage;
    const QString first = storage.createAudioRecordingPath();
    const QString second = storage.createAudioRecordingPath();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith(".m4a"));
    EXPECT_EQ(QFileInfo(first).absolutePath(), storage.audioDirectory());
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
}

// The bytes are no real picture: they must be stored unchanged, and the extension does not depend
// on them.
TEST(LocalStorageServiceTest, SavedImageBytesBecomeAJpgFile) {
    LocalStorageService storage;
    const QString path = await(storage.saveImageBytesToAppStorage("pixels"));
    EXPECT_TRUE(path.endsWith(".jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "pixels");
}

TEST(LocalStorageServiceTest, TrashingAndRestoringMovesFilesUnderNewNames) {
    LocalStorageService storage;
    const QString image = writeFile(storage.imagesDirectory() + "/a.PNG");
    const QString audio = writeFile(storage.audioDirectory() + "/b.m4a");
    const QString video = writeFile(outside("c.mov"));
    // Never written: stands for an attachment whose file has vanished.
    const QString gone = storage.imagesDirectory() + "/deleted-by-hand.jpg";
    const QList<DiaryMedia> media{
        attachment(MediaType::image, image), attachment(MediaType::audio, audio),
        attachment(MediaType::video, video), attachment(MediaType::image, gone)};

    const auto trashed = await(storage.moveMediaFilesToTrash(media));
    ASSERT_EQ(trashed.size(), 4);
    EXPECT_EQ(QFileInfo(trashed[0].after.path).absolutePath(), storage.trashImagesDirectory());
    // The extension is lowered on the way to the trash as well, from ".PNG" to ".png".
    EXPECT_TRUE(trashed[0].after.path.endsWith(".png"));
    EXPECT_EQ(QFileInfo(trashed[1].after.path).absolutePath(), storage.trashAudioDirectory());
    EXPECT_EQ(QFileInfo(trashed[2].after.path).absolutePath(), storage.trashVideoDirectory());
    // A missing file is no failure. Its entry stays in the list with the path unchanged, so
    // results still match the input by index.
    EXPECT_EQ(trashed[3].after.path, gone);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(trashed[i].before.path, media[i].path);
        EXPECT_EQ(trashed[i].after.id, media[i].id);
        EXPECT_FALSE(QFile::exists(media[i].path));
        EXPECT_TRUE(QFile::exists(trashed[i].after.path));
    }

    // Holds all four entries, so restoring and deleting meet the missing file too and must get
    // past it.
    QList<DiaryMedia> inTrash;
    for (const auto& move : trashed) inTrash << move.after;
    const auto restored = await(storage.restoreMediaFilesFromTrash(inTrash));
    EXPECT_EQ(QFileInfo(restored[0].after.path).absolutePath(), storage.imagesDirectory());
    // This file came from outside the store. Restoring sorts by media type and does not return it
    // to its first place.
    EXPECT_EQ(QFileInfo(restored[2].after.path).absolutePath(), storage.videoDirectory());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(QFile::exists(restored[i].after.path));
        // Even a file that began in the store gets a new name, so callers must take the path from
        // the result and not reuse the old one.
        EXPECT_NE(restored[i].after.path, media[i].path);
    }

    // Reverting goes from after to before, which here puts the files back in the trash under the
    // names they had there.
    await(storage.revertMediaMoves(restored));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(QFile::exists(inTrash[i].path));

    await(storage.deleteMediaFiles(inTrash));
    for (const auto& item : inTrash) EXPECT_FALSE(QFile::exists(item.path));
}

// The file that can go back sits between two that cannot. Whichever end the revert starts from, it
// meets a failure before the good file and must carry on.
TEST(LocalStorageServiceTest, RevertingMovesBackEveryFileItCanAndNamesTheRest) {
    LocalStorageService storage;
    const QString stuck = writeFile(outside("stuck/a.jpg"));
    const QString freed = writeFile(outside("free/b.jpg"));
    const QString alsoStuck = writeFile(outside("stuck/c.jpg"));
    const auto moves = await(storage.moveMediaFilesToTrash(
        {attachment(MediaType::image, stuck), attachment(MediaType::image, freed),
         attachment(MediaType::image, alsoStuck)}));
    // Done after the move to the trash, which needed the folder. The trashed files now have no
    // folder to return to.
    blockFolder(outside("stuck"));

    QString message;
    try {
        await(storage.revertMediaMoves(moves));
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    EXPECT_TRUE(QFile::exists(freed));
    EXPECT_FALSE(QFile::exists(moves[1].after.path));
    // What could not go back must still be in the trash, and the message gives both ends of the
    // move so that the file can be found.
    for (int i : {0, 2}) {
        EXPECT_TRUE(QFile::exists(moves[i].after.path));
        EXPECT_TRUE(message.contains(moves[i].after.path)) << message.toStdString();
        EXPECT_TRUE(message.contains(moves[i].before.path)) << message.toStdString();
    }
    EXPECT_FALSE(message.contains(freed)) << message.toStdString();
}

namespace {

// Must be larger than FileSizeLimit allows; otherwise the copies would succeed and the test would
// see no failure.
const QByteArray kLarge = QByteArray(64 * 1024, 'x');

// Another volume than the private HOME, so moves from it copy.
QString otherVolume(const QString& name) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    return QStringLiteral("/dev/shm/velmora-test-%1/%2").arg(::getpid()).arg(name);
}

// A copy into the store whose destination runs out of room part way.
struct FailedCopyCase {
    const char* name;
    // The folder the copy writes into.
    std::function<QString(LocalStorageService&)> folder;
    // Written before room runs out; empty when the copy needs no source.
    std::function<QString()> source;
    std::function<QCoro::Task<void>(LocalStorageService&, QString)> run;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailedCopyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailedCopyCase& copy, std::ostream* out) {
    *out << copy.name;
}

// Drops the result so that cases with a Task<QString> fit the one signature of run. An exception
// in the inner task still comes out through co_await. The task is taken by value, so it lives in
// the coroutine's frame until it ends.
QCoro::Task<void> ignoreResult(QCoro::Task<QString> task) {
    co_await std::move(task);
}

// The path is a copy because the coroutine may go on after the caller's string has gone. The
// storage is a reference and must outlive the task.
QCoro::Task<void> moveOneToTrash(LocalStorageService& storage, QString path) {
    auto task = storage.moveMediaFilesToTrash({attachment(MediaType::image, path)});
    co_await std::move(task);
}

class FailedCopyTest : public ::testing::TestWithParam<FailedCopyCase> {
protected:
    // This folder is outside the private home, so it needs its own removal. The name "x" serves
    // only to work out the folder's path.
    void TearDown() override {
        QDir(QFileInfo(otherVolume("x")).absolutePath()).removeRecursively();
    }
};

}  // namespace

TEST_P(FailedCopyTest, LeavesNoPartialFileAndRaisesTheError) {
    LocalStorageService storage;
    const QString folder = GetParam().folder(storage);
    // Compared with the listing afterwards instead of with an empty folder, since earlier tests
    // may have left files there.
    const QStringList before = filesIn(folder);
    // The source is written before the limit applies, or it would itself be cut short.
    const QString source = GetParam().source ? GetParam().source() : QString();
    bool failed = false;
    {
        // The inner block ends the limit before the checks, so that it bears on the copy alone.
        test::FileSizeLimit limit;
        try {
            await(GetParam().run(storage, source));
        } catch (const std::exception&) {
            failed = true;
        }
    }
    EXPECT_TRUE(failed);
    // Joined into one string, the lists show the name of a leftover file when they differ.
    EXPECT_EQ(filesIn(folder).join(", ").toStdString(), before.join(", ").toStdString());
    // Matters most for the move between volumes: it must not remove the original when its copy has
    // failed.
    if (!source.isEmpty()) EXPECT_TRUE(QFile::exists(source));
}

// A null source makes an empty std::function, which the test body turns into an empty path; the
// image bytes need no file.
INSTANTIATE_TEST_SUITE_P(
    LocalStorageService, FailedCopyTest,
    ::testing::Values(
        FailedCopyCase{"ImageBytes", [](LocalStorageService& s) { return s.imagesDirectory(); },
                       nullptr,
                       [](LocalStorageService& s, QString) {
                           return ignoreResult(s.saveImageBytesToAppStorage(kLarge));
                       }},
        FailedCopyCase{"ImportedImage", [](LocalStorageService& s) { return s.imagesDirectory(); },
                       [] { return writeFile(outside("big.jpg"), kLarge); },
                       [](LocalStorageService& s, QString source) {
                           return ignoreResult(s.copyImageToAppStorage(source));
                       }},
        FailedCopyCase{"ImportedVideo", [](LocalStorageService& s) { return s.videoDirectory(); },
                       [] { return writeFile(outside("big.mp4"), kLarge); },
                       [](LocalStorageService& s, QString source) {
                           return ignoreResult(s.copyVideoToAppStorage(source));
                       }},
        FailedCopyCase{
            "MoveFromAnotherVolume",
            [](LocalStorageService& s) { return s.trashImagesDirectory(); },
            [] { return writeFile(otherVolume("big.jpg"), kLarge); },
            [](LocalStorageService& s, QString source) { return moveOneToTrash(s, source); }}),
    [](const ::testing::TestParamInfo<FailedCopyCase>& info) {
        // Becomes the end of the test's name, as in
        // LeavesNoPartialFileAndRaisesTheError/ImageBytes, so names must be unique and made of
        // letters, digits or underscores.
        return std::string(info.param.name);
    });
