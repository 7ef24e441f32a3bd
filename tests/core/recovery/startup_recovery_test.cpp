#include "core/recovery/startup_recovery.h"

#include "core/controllers/entry_files_delete.h"
#include "core/controllers/entry_files_move.h"
#include "core/data/diary_database.h"
#include "core/data/sqlite_diary_repository.h"
#include "core/platform/local_storage_service.h"
#include "core/recovery/file_change_journal.h"
#include "core/recovery/stopped_for_test.h"
#include "migration/migration_fixture.h"

#include <qcoro/qcorofuture.h>

#include "await_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace velmora;
using namespace velmora::test;

namespace {

class StartupRecoveryTest : public MigrationTest {
protected:
    void SetUp() override {
        MigrationTest::SetUp();
        storage = std::make_shared<LocalStorageService>();
        database = std::make_shared<DiaryDatabase>();
        repository = std::make_shared<SqliteDiaryRepository>(database);
    }
    void TearDown() override {
        repository.reset();
        if (database) await(database->close());
        database.reset();
        MigrationTest::TearDown();
    }

    // An entry with a photo and a recording, stored; trashed when asked.
    DiaryEntry stored(const QString& id, bool trashed) {
        DiaryEntry entry;
        entry.id = id;
        entry.title = id;
        entry.mood = DiaryMood::defaults().first();
        entry.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000);
        if (trashed) entry.trashedAt = QDateTime::fromMSecsSinceEpoch(1700000100000);
        DiaryMedia photo;
        photo.id = id + "-photo";
        photo.type = MediaType::image;
        photo.path =
            writeBytes(storage->directoryForType(MediaType::image, trashed) + "/" + id + ".jpg",
                       "photo of " + id.toUtf8());
        DiaryMedia voice = photo;
        voice.id = id + "-voice";
        voice.type = MediaType::audio;
        voice.path =
            writeBytes(storage->directoryForType(MediaType::audio, trashed) + "/" + id + ".m4a",
                       "voice of " + id.toUtf8());
        entry.media = {photo, voice};
        await(database->insertEntry(entry));
        return entry;
    }

    DiaryEntry reread(const QString& id) {
        for (const DiaryEntry& entry :
             await(database->listEntries()) + await(database->listTrashedEntries())) {
            if (entry.id == id) return entry;
        }
        ADD_FAILURE() << "no entry " << id.toStdString();
        return {};
    }

    // Closed first, as at a start the recovery runs before the database opens.
    StartupRecoveryReport recover() {
        await(database->close());
        const StartupRecoveryReport report = runStartupRecovery(dataRoot());
        database = std::make_shared<DiaryDatabase>();
        repository = std::make_shared<SqliteDiaryRepository>(database);
        return report;
    }

    std::shared_ptr<LocalStorageService> storage;
    std::shared_ptr<DiaryDatabase> database;
    std::shared_ptr<SqliteDiaryRepository> repository;
};

void stop() {
    throw StoppedForTest{};
}

}  // namespace

// A stop between the file moves and the row: the row still names the old
// places, and the start puts the files back there.
TEST_F(StartupRecoveryTest, FilesMovedWithoutTheirRowGoBackWhereTheRowSays) {
    for (const bool toTrash : {true, false}) {
        const QString id = toTrash ? "to-trash" : "from-trash";
        const DiaryEntry entry = stored(id, !toTrash);
        auto moving = moveEntryFiles(
            storage, repository, entry,
            toTrash ? EntryFilesDestination::trash : EntryFilesDestination::live, stop);
        EXPECT_THROW(await(std::move(moving)), StoppedForTest);
        for (const DiaryMedia& media : entry.media) EXPECT_FALSE(QFile::exists(media.path));

        const StartupRecoveryReport report = recover();
        EXPECT_EQ(report.filesMovedBack, 2) << id.toStdString();
        EXPECT_TRUE(report.lostAndFound.isEmpty()) << report.summary().toStdString();
        const DiaryEntry after = reread(id);
        EXPECT_EQ(after.isTrashed(), !toTrash);
        ASSERT_EQ(after.media.size(), 2);
        EXPECT_EQ(readBytes(after.media[0].path), "photo of " + id.toUtf8());
        EXPECT_EQ(readBytes(after.media[1].path), "voice of " + id.toUtf8());
        EXPECT_TRUE(FileChangeJournal::recordFiles(dataRoot()).isEmpty());
    }
}

// A stop after the row was written but before the record went: nothing moves.
TEST_F(StartupRecoveryTest, RecordOfAMoveWhoseRowWasWrittenChangesNothing) {
    const DiaryEntry entry = stored("e", false);
    auto moving = moveEntryFiles(storage, repository, entry, EntryFilesDestination::trash);
    const DiaryEntry row = await(std::move(moving));
    FileChangeRecord record{FileChangeRecord::Kind::move, "e", {}};
    for (int i = 0; i < row.media.size(); ++i) record.files.append({entry.media[i], row.media[i]});
    FileChangeJournal::write(dataRoot(), record);

    const StartupRecoveryReport report = recover();
    EXPECT_FALSE(report.changedAnything()) << report.summary().toStdString();
    const DiaryEntry after = reread("e");
    EXPECT_TRUE(after.isTrashed());
    EXPECT_EQ(readBytes(after.media[0].path), "photo of e");
    EXPECT_TRUE(FileChangeJournal::recordFiles(dataRoot()).isEmpty());
}

TEST_F(StartupRecoveryTest, DeletionStoppedAfterTheRowIsFinishedAtTheNextStart) {
    const DiaryEntry entry = stored("e", true);
    const DiaryEntry kept = stored("kept", true);
    auto deleting = deleteEntryAndFiles(storage, repository, entry, stop);
    EXPECT_THROW(await(std::move(deleting)), StoppedForTest);
    for (const DiaryMedia& media : entry.media) EXPECT_TRUE(QFile::exists(media.path));

    const StartupRecoveryReport report = recover();
    EXPECT_EQ(report.filesDeleted, 2);
    EXPECT_TRUE(report.lostAndFound.isEmpty());
    for (const DiaryMedia& media : entry.media) EXPECT_FALSE(QFile::exists(media.path));
    for (const DiaryMedia& media : kept.media) EXPECT_TRUE(QFile::exists(media.path));
    EXPECT_EQ(await(database->listTrashedEntries()).size(), 1);
}

TEST_F(StartupRecoveryTest, UnreferencedFilesGoToLostAndFoundWithTheirPlaceInTheName) {
    const DiaryEntry entry = stored("e", false);
    // Copied in for an entry that was never saved.
    const QString orphan = writeBytes(storage->imagesDirectory() + "/unsaved.jpg", "unsaved");
    const QString trashOrphan = writeBytes(storage->trashAudioDirectory() + "/x.m4a", "x");

    const StartupRecoveryReport report = recover();
    const QString found = lostAndFoundFolder(dataRoot());
    EXPECT_EQ(report.lostAndFound,
              QStringList({found + "/diary/images/unsaved.jpg", found + "/trash/audio/x.m4a"}));
    EXPECT_FALSE(QFile::exists(orphan));
    EXPECT_EQ(readBytes(found + "/diary/images/unsaved.jpg"), "unsaved");
    EXPECT_TRUE(readBytes(found + "/found.txt").contains(orphan.toUtf8()));
    for (const DiaryMedia& media : entry.media) EXPECT_TRUE(QFile::exists(media.path));

    // A second orphan of the same name keeps the first.
    writeBytes(orphan, "again");
    EXPECT_EQ(recover().lostAndFound, QStringList({found + "/diary/images/unsaved_2.jpg"}));
    EXPECT_EQ(readBytes(found + "/diary/images/unsaved.jpg"), "unsaved");
}

// Without a database that can be read, no file counts as unreferenced.
TEST_F(StartupRecoveryTest, UnreadableOrMissingDatabaseMovesNothing) {
    const DiaryEntry entry = stored("e", false);
    await(database->close());
    const QString file = DiaryDatabase::defaultPath();
    const QByteArray real = readBytes(file);
    struct Case {
        const char* name;
        std::function<void()> damage;
        bool problem;
    };
    const QList<Case> cases = {
        {"garbage",
         [&] {
             QFile::remove(file);
             writeBytes(file, QByteArray(8192, '\x5a'));
         },
         true},
        {"empty",
         [&] {
             QFile::remove(file);
             writeBytes(file, {});
         },
         true},
        {"missing", [&] { QFile::remove(file); }, false},
    };
    for (const Case& c : cases) {
        c.damage();
        const auto before = snapshot(dataRoot() + "/user_data");
        const StartupRecoveryReport report = runStartupRecovery(dataRoot());
        EXPECT_TRUE(report.lostAndFound.isEmpty()) << c.name;
        EXPECT_EQ(!report.problems.isEmpty(), c.problem) << c.name;
        EXPECT_EQ(snapshot(dataRoot() + "/user_data"), before) << c.name;
    }
    QFile::remove(file);
    writeBytes(file, real);
    database = std::make_shared<DiaryDatabase>();
    EXPECT_EQ(await(database->listEntries()).size(), 1);
}

// Rows naming another place (a data folder copied by hand): nothing moves.
TEST_F(StartupRecoveryTest, RowsThatNameAnotherPlaceKeepEveryFileWhereItIs) {
    stored("f", false);  // its two files were deleted by hand
    for (const DiaryMedia& media : reread("f").media) QFile::remove(media.path);
    DiaryEntry entry = stored("e", false);
    const QString real = entry.media[0].path;
    for (DiaryMedia& media : entry.media)
        media.path = "/elsewhere/" + QFileInfo(media.path).fileName();
    await(database->updateEntry(entry));
    const StartupRecoveryReport report = recover();
    EXPECT_TRUE(report.lostAndFound.isEmpty());
    EXPECT_FALSE(report.problems.isEmpty());
    EXPECT_TRUE(QFile::exists(real));
}

// One file deleted by hand is no sign of a moved folder: strays still go.
TEST_F(StartupRecoveryTest, AFileDeletedByHandDoesNotStopTheCheck) {
    const DiaryEntry entry = stored("e", false);
    for (const DiaryMedia& media : entry.media) QFile::remove(media.path);
    writeBytes(storage->imagesDirectory() + "/stray.jpg", "stray");
    const StartupRecoveryReport report = recover();
    EXPECT_TRUE(report.problems.isEmpty()) << report.summary().toStdString();
    EXPECT_EQ(report.lostAndFound.size(), 1);
}

// A row names its file whatever the spelling of the path; a link is a file of
// its own; a file the rows keep outside the media folder is not missing.
TEST_F(StartupRecoveryTest, WhatCountsAsReferencedAndWhatAsMissing) {
    DiaryEntry entry = stored("e", false);
    const QString photo = entry.media[0].path;
    entry.media[0].path = QFileInfo(photo).path() + "/./" + QFileInfo(photo).fileName();
    entry.media[0].path.replace("/user_data/", "/user_data//");
    // Three more files far from the media folder, all there: most paths the
    // rows name are outside it, and none is missing.
    for (int i = 0; i < 3; ++i) {
        DiaryMedia outside = entry.media[1];
        outside.id = QStringLiteral("outside-%1").arg(i);
        outside.path = writeBytes(dataRoot() + QStringLiteral("/elsewhere/%1.m4a").arg(i), "o");
        entry.media << outside;
    }
    await(database->updateEntry(entry));
    const QString nested = storage->imagesDirectory() + "/deep/er";
    QDir().mkpath(nested);
    const QString target = writeBytes(dataRoot() + "/target.bin", "t");
    ASSERT_TRUE(QFile::link(target, nested + "/link.jpg"));

    const StartupRecoveryReport report = recover();
    const QString found = lostAndFoundFolder(dataRoot());
    EXPECT_TRUE(report.problems.isEmpty()) << report.summary().toStdString();
    EXPECT_EQ(report.lostAndFound, QStringList({found + "/diary/images/deep/er/link.jpg"}));
    EXPECT_TRUE(QFileInfo(found + "/diary/images/deep/er/link.jpg").isSymLink());
    EXPECT_EQ(readBytes(photo), "photo of e");
    EXPECT_EQ(readBytes(target), "t");
}

// A name the file system holds as bytes that are not UTF-8 (copied in from
// elsewhere) is a stray like any other, and stops nothing.
TEST_F(StartupRecoveryTest, AFileNameThatIsNotUtf8IsKeptInLostAndFound) {
    const DiaryEntry entry = stored("e", false);
    const std::string bad =
        QFile::encodeName(storage->imagesDirectory()).toStdString() + "/bad-\xff\xfe.jpg";
    { std::ofstream(bad, std::ios::binary) << "stray"; }
    ASSERT_TRUE(std::filesystem::exists(bad));

    StartupRecoveryReport report;
    EXPECT_NO_THROW(report = recover());
    EXPECT_TRUE(report.problems.isEmpty()) << report.summary().toStdString();
    ASSERT_EQ(report.lostAndFound.size(), 1);
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_EQ(readBytes(report.lostAndFound[0]), "stray");
    for (const DiaryMedia& media : entry.media) EXPECT_TRUE(QFile::exists(media.path));
}

// The program's start runs the sweep on its own, beside the window's start,
// after the rest of the check: it leaves what records still name, and nothing
// while an import's swap is unfinished.
TEST_F(StartupRecoveryTest, TheSweepAloneKeepsPendingFilesAndWaitsForAnUnfinishedSwap) {
    const DiaryEntry entry = stored("e", false);
    const QString orphan = writeBytes(storage->imagesDirectory() + "/unsaved.jpg", "unsaved");
    const QString named = writeBytes(storage->trashImagesDirectory() + "/moving.jpg", "moving");
    DiaryMedia moving = entry.media[0];
    FileChangeJournal::write(
        dataRoot(), {FileChangeRecord::Kind::move, "gone", {{moving, moving.withPath(named)}}});
    await(database->close());

    const QString marker = ImportSwapFolders::at(dataRoot()).marker;
    writeBytes(marker, "");
    EXPECT_FALSE(sweepUnreferencedFiles(dataRoot()).changedAnything());
    EXPECT_TRUE(QFile::exists(orphan));
    QFile::remove(marker);

    const StartupRecoveryReport report = sweepUnreferencedFiles(dataRoot());
    EXPECT_EQ(report.lostAndFound,
              QStringList({lostAndFoundFolder(dataRoot()) + "/diary/images/unsaved.jpg"}));
    EXPECT_TRUE(QFile::exists(named));
    for (const DiaryMedia& media : entry.media) EXPECT_TRUE(QFile::exists(media.path));
}

// A data folder copied by hand while the old one stays: the rows still name
// the old place's files, which exist. The copy's files of the same names are
// theirs and stay; a stray still goes.
TEST_F(StartupRecoveryTest, RowsThatNameAnotherPlaceStillThereKeepEveryFileWhereItIs) {
    DiaryEntry entry = stored("e", false);
    const QString here = dataRoot() + "/user_data/";
    const QString oldPlace =
        QDir(test::homePath()).filePath("old-home/Documents/velmora/user_data/");
    QStringList copies;
    for (DiaryMedia& media : entry.media) {
        copies << media.path;
        media.path = writeBytes(oldPlace + media.path.mid(here.size()), readBytes(media.path));
    }
    await(database->updateEntry(entry));
    const QString stray = writeBytes(storage->imagesDirectory() + "/stray.jpg", "stray");
    const StartupRecoveryReport report = recover();
    EXPECT_EQ(report.lostAndFound,
              QStringList({lostAndFoundFolder(dataRoot()) + "/diary/images/stray.jpg"}))
        << report.summary().toStdString();
    for (const QString& copy : copies) EXPECT_TRUE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(stray));
}
