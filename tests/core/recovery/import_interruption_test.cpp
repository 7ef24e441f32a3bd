/*
 * Stops an import at chosen steps and checks that the next start finds one whole diary, old or
 * new, with no import folders or marker left behind. The fixture exports a package on one
 * simulated computer and seeds a different diary on another, keeping a text view of each. Tests
 * then throw or block inside the import step hook, run the startup recovery on the data folder,
 * and compare the view with the two kept ones. The hook lives outside the fixture, so it has to be
 * cleared after use.
 */
#include "core/migration/diary_migration_service.h"
#include "core/migration/import_swap.h"
#include "core/recovery/startup_recovery.h"

#include "core/data/diary_database.h"
#include "core/platform/local_storage_service.h"
#include "file_size_limit.h"
#include "migration/migration_fixture.h"

#include <qcoro/qcorofuture.h>

#include "await_support.h"

#include <sys/stat.h>

#include <future>
#include <thread>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

DiaryMedia attachment(const QString& id, MediaType type, const QString& path) {
    DiaryMedia media;
    media.id = id;
    media.type = type;
    media.path = path;
    return media;
}

// Two entries, one of them trashed, each with a file whose bytes name the diary.
void seed(const QString& name) {
    // Storage and database take no path, so they work in the data folder of the computer chosen
    // last; useComputer has to come before seed.
    LocalStorageService storage;
    DiaryDatabase database;
    const QByteArray tag = name.toUtf8();
    DiaryEntry live;
    live.id = name + "-live";
    live.title = "Live " + name;
    live.mood = DiaryMood::defaults().first();
    live.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000);
    live.media = {
        attachment(name + "-img", MediaType::image,
                   writeBytes(storage.imagesDirectory() + "/" + name + ".jpg", "photo " + tag))};
    // Copied from the live entry, so mood and creation time are the same; id, title, trash time
    // and media are replaced below.
    DiaryEntry gone = live;
    gone.id = name + "-gone";
    gone.title = "Gone " + name;
    gone.trashedAt = QDateTime::fromMSecsSinceEpoch(1700000900000);
    gone.media = {attachment(
        name + "-aud", MediaType::audio,
        writeBytes(storage.trashAudioDirectory() + "/" + name + ".m4a", "voice " + tag))};
    await(database.insertEntry(live));
    await(database.insertEntry(gone));
    await(database.close());
}

// The diary as the next start sees it: each entry with the bytes of its files,
// which must lie in the live media folder.
QStringList diaryView(const QString& root) {
    // Opens the current computer's database whatever root says; root serves only the check of the
    // paths. Callers pass dataRoot() of the computer in use.
    DiaryDatabase database;
    QStringList view;
    auto entries = await(database.listEntries()) + await(database.listTrashedEntries());
    for (const DiaryEntry& entry : entries) {
        QString line = entry.id + (entry.isTrashed() ? " (trash)" : "");
        for (const DiaryMedia& media : entry.media) {
            const bool inside = media.path.startsWith(root + "/user_data/");
            // After seed("old") the lines are "old-gone (trash) voice old" and "old-live photo
            // old". Paths stay out of the view, so views taken under different data folders can be
            // compared; a file in the wrong place still shows as OUTSIDE.
            line += " " + QString::fromUtf8(readBytes(media.path)) + (inside ? "" : " OUTSIDE");
        }
        view << line;
    }
    await(database.close());
    view.sort();
    return view;
}

// One stop and the diary that must be there after the next start.
struct StopCase {
    ImportStep step;
    bool expectNew;
};

// GoogleTest finds this by argument lookup and prints the step's name for a failing case instead
// of raw bytes.
void PrintTo(const StopCase& stop, std::ostream* out) {
    *out << importStepName(stop.step);
}

// Serves both TEST_P and TEST_F. Only the TEST_P cases have a parameter, so SetUp and the helpers
// must not call GetParam.
class ImportInterruptionTest : public MigrationTest,
                               public ::testing::WithParamInterface<StopCase> {
protected:
    void SetUp() override {
        MigrationTest::SetUp();
        useComputer("there");
        seed("new");
        DiaryDatabase source;
        const auto active = await(source.listEntries());
        const auto trashed = await(source.listTrashedEntries());
        await(source.close());
        DiaryMigrationService service;
        package = await(service.exportPackage(active, path("packages"), DiaryMood::defaults(), {},
                                              trashed))
                      .path;
        // Has to be taken before useComputer("here"), since diaryView reads whichever computer is
        // current.
        newView = diaryView(dataRoot());
        useComputer("here");
        seed("old");
        // Plays the lock of a running program, which the import and the recovery must leave alone.
        writeBytes(dataRoot() + "/velmora.lock", "12345\nvelmora\nhost\n");
        oldView = diaryView(dataRoot());
    }
    void TearDown() override {
        // Also reached when a test fails halfway, so a throwing or waiting hook cannot reach the
        // next test.
        setImportStepHook({});
        MigrationTest::TearDown();
    }

    void import() {
        DiaryMigrationService service;
        await(service.importPackage(std::make_shared<DiaryDatabase>(), package,
                                    std::make_shared<LocalStorageService>()));
    }

    QStringList leftovers() const {
        QStringList found;
        for (const char* name :
             {"import_new", "import_old", "import_swap.marker", "import_swap.marker.tmp"}) {
            if (QFileInfo::exists(dataRoot() + "/" + name)) found << name;
        }
        return found;
    }

    QString package;
    QStringList oldView;
    QStringList newView;
};

}  // namespace

TEST_P(ImportInterruptionTest, NextStartFindsTheWholeOldOrTheWholeNewDiary) {
    // If both views were equal, the comparison after the recovery could not tell the diaries
    // apart.
    ASSERT_NE(oldView, newView);
    struct stat lockBefore {};
    ASSERT_EQ(::stat(QFile::encodeName(dataRoot() + "/velmora.lock").constData(), &lockBefore), 0);
    const ImportStep stopAt = GetParam().step;
    setImportStepHook([stopAt](ImportStep step) {
        if (step == stopAt) throw StoppedForTest{};
    });
    EXPECT_THROW(import(), StoppedForTest);
    // Cleared before the recovery, so that nothing but the import is stopped.
    setImportStepHook({});

    const StartupRecoveryReport report = runStartupRecovery(dataRoot());
    EXPECT_TRUE(report.problems.isEmpty()) << report.summary().toStdString();
    EXPECT_TRUE(report.lostAndFound.isEmpty()) << report.summary().toStdString();
    EXPECT_EQ(diaryView(dataRoot()), GetParam().expectNew ? newView : oldView);
    EXPECT_EQ(leftovers(), QStringList());
    // The running program's lock stays the very same file.
    struct stat lockAfter {};
    ASSERT_EQ(::stat(QFile::encodeName(dataRoot() + "/velmora.lock").constData(), &lockAfter), 0);
    // Equal bytes would not be enough: a copy put in its place has another inode, while a lock
    // held by a process belongs to the inode it opened.
    EXPECT_EQ(lockAfter.st_ino, lockBefore.st_ino);
    EXPECT_EQ(readBytes(dataRoot() + "/velmora.lock"), "12345\nvelmora\nhost\n");
    // A second start has nothing left to do.
    EXPECT_FALSE(runStartupRecovery(dataRoot()).changedAnything());
}

// The marker decides. Stopped at databaseStaged, the import has no marker yet and the start must
// show oldView; stopped at markerWritten, it must show newView although the old database is still
// in place. Every later step stays with the new diary. A step added to the import needs its row
// here, on the right side of that line.
INSTANTIATE_TEST_SUITE_P(EveryStep, ImportInterruptionTest,
                         ::testing::Values(StopCase{ImportStep::stagingCreated, false},
                                           StopCase{ImportStep::mediaStaged, false},
                                           StopCase{ImportStep::databaseStaged, false},
                                           StopCase{ImportStep::markerWritten, true},
                                           StopCase{ImportStep::databaseRetired, true},
                                           StopCase{ImportStep::databaseSwapped, true},
                                           StopCase{ImportStep::mediaRetired, true},
                                           StopCase{ImportStep::mediaSwapped, true},
                                           StopCase{ImportStep::markerRemoved, true}),
                         [](const auto& info) {
                             return std::string(importStepName(info.param.step));
                         });

TEST_F(ImportInterruptionTest, CompleteImportLeavesNothingBesideTheDiary) {
    import();
    EXPECT_EQ(diaryView(dataRoot()), newView);
    // The import returns before the old diary is removed, so the leftovers can be checked only
    // after this wait.
    waitForImportLeftovers();
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_FALSE(runStartupRecovery(dataRoot()).changedAnything());
}

// The replaced diary is removed after the import has returned; a start in
// the same process waits until it is gone rather than take it for the rest of
// an interrupted import.
TEST_F(ImportInterruptionTest, StartRightAfterAnImportWaitsForTheOldDiaryToGo) {
    std::promise<void> release;
    // A shared_future can be copied along with the lambda that captures it; a plain future cannot.
    const std::shared_future<void> released = release.get_future().share();
    setImportStepHook([released](ImportStep step) {
        // Holds the removal back until the promise is set, which makes sure import_old still
        // exists at the check after the import.
        if (step == ImportStep::leftoversRemoving) released.wait();
    });
    import();
    EXPECT_TRUE(QFileInfo::exists(dataRoot() + "/import_old"));
    // Released from another thread because the recovery below blocks this one. Whether the release
    // comes before or during the recovery, the result must be the same.
    std::thread releasing([&release] { release.set_value(); });
    const StartupRecoveryReport report = runStartupRecovery(dataRoot());
    releasing.join();
    EXPECT_EQ(report.import, ImportRecovery::nothing) << report.summary().toStdString();
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(diaryView(dataRoot()), newView);
}

// No wait between the two imports: the second may start while the first one's old diary is still
// being removed.
TEST_F(ImportInterruptionTest, SecondImportRightAfterTheFirstFindsItsWayClear) {
    import();
    import();
    EXPECT_EQ(diaryView(dataRoot()), newView);
    waitForImportLeftovers();
    EXPECT_EQ(leftovers(), QStringList());
}

// The lock file of the running program is never copied: a copy elsewhere
// would look like a second lock.
TEST_F(ImportInterruptionTest, NothingOfTheDataFolderIsCopiedToTheTemporaryFolder) {
    QStringList seenInTemporary;
    DiaryMigrationService service;
    await(service.importPackage(std::make_shared<DiaryDatabase>(), package,
                                std::make_shared<LocalStorageService>(),
                                [&](const MigrationProgress& progress) {
                                    if (progress.phase == MigrationPhase::copyingPackageMedia) {
                                        // Gathers file names at each progress report of the media
                                        // copy, so a file that is there only for a while can be
                                        // caught too.
                                        seenInTemporary += snapshot(temporary()).keys();
                                    }
                                }));
    EXPECT_EQ(seenInTemporary, QStringList());
    EXPECT_EQ(diaryView(dataRoot()), newView);
}

TEST_F(ImportInterruptionTest, DiskFullWhileStagingLeavesTheOldDiaryByteForByte) {
    // Files larger than the limit cannot be staged.
    writeBytes(package + "/media/big.bin", QByteArray(4096, 'x'));
    QFile manifest(package + "/manifest.json");
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    QByteArray text = manifest.readAll();
    manifest.close();
    text.replace("\"relative_path\": \"media/active/images/new.jpg\"",
                 "\"relative_path\": \"media/big.bin\"");
    // The replacement depends on the exact spelling in the manifest. Without this check a change
    // of format would leave the small photo in place and the limit would never be hit.
    ASSERT_TRUE(text.contains("media/big.bin"));
    QFile::remove(package + "/manifest.json");
    writeBytes(package + "/manifest.json", text);
    // Taken after the package was edited and before the import, so it holds only the old diary's
    // state.
    const auto before = snapshot(dataRoot());

    std::string failure;
    {
        // The limit lives only in this block; the snapshot and the database reads below run
        // without it.
        FileSizeLimit full;
        failure = failureText([&] { import(); });
    }
    // The system's text for a write beyond the size limit, which shows that the import failed
    // there and not on the edited manifest.
    EXPECT_NE(failure.find("File too large"), std::string::npos) << failure;
    EXPECT_EQ(snapshot(dataRoot()), before);
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(diaryView(dataRoot()), oldView);
}
