/*
 * Checks the search index on two levels. The first tests drive SearchIndex directly: sync brings
 * its file in line with a list of documents, and candidates answers with ids, or with nothing when
 * it cannot tell. Damaged files must be filled again from the entries. The later tests start a
 * container over a real diary database and change entries through its controllers; the index
 * follows in its own time, so they poll it until the expected ids appear.
 */
#include "core/search/search_index.h"
#include "core/search/search_index_controller.h"
#include "core/search/search_providers.h"

#include "await_support.h"
#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/mood_library_controller.h"
#include "core/controllers/trash_diary_controller.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "search_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::await;

namespace {

QList<SearchDocument> documentsOf(const QList<DiaryEntry>& entries) {
    QList<SearchDocument> docs;
    for (const DiaryEntry& e : entries) docs << SearchDocument::of(e);
    return docs;
}

// Keeps "no answer" apart from "no matches": a missing set gives the one text "<no answer>", an
// empty set an empty list. Sorting is needed because a QSet has no fixed order.
QStringList sorted(const std::optional<QSet<QString>>& ids) {
    if (!ids) return {"<no answer>"};
    QStringList list(ids->begin(), ids->end());
    list.sort();
    return list;
}

TEST(SearchIndex, WritesOnlyWhatChangedAndDropsWhatIsGone) {
    QTemporaryDir folder;
    SearchIndex index(folder.filePath("search-index.db"));
    QList<DiaryEntry> entries = test::mixedSearchEntries();
    EXPECT_EQ(index.sync(documentsOf(entries)).written, 3);
    EXPECT_EQ(index.sync(documentsOf(entries)).written, 0);
    EXPECT_EQ(index.storedFingerprint(), SearchIndex::diaryFingerprint(documentsOf(entries)));

    // From here "trip" has a new title and "work" is gone, so one row is written and one removed;
    // "rain" is unchanged and must not count.
    entries[1].title = "Trip to Nara";
    entries.removeAt(2);
    const SearchIndex::SyncReport report = index.sync(documentsOf(entries));
    EXPECT_EQ(report.written, 1);
    EXPECT_EQ(report.removed, 1);
    EXPECT_FALSE(report.rebuilt);
    // Still found after the new title, because the place of "trip" is Kyoto.
    EXPECT_EQ(sorted(index.candidates({"kyoto"}, false)), QStringList{"trip"});
    EXPECT_EQ(sorted(index.candidates({"nara"}, false)), QStringList{"trip"});
    // An empty list, not "<no answer>": the index is up to date and knows that the word is gone.
    EXPECT_EQ(sorted(index.candidates({"项目评审"}, false)), QStringList{});
}

TEST(SearchIndex, ANewObjectOverAnUpToDateFileReadsNoRows) {
    QTemporaryDir folder;
    const QString path = folder.filePath("search-index.db");
    const QList<SearchDocument> docs = documentsOf(test::mixedSearchEntries());
    // The temporary index is destroyed at the end of this statement, so the next object starts
    // from the file alone.
    SearchIndex(path).sync(docs);
    SearchIndex again(path);
    const SearchIndex::SyncReport report = again.sync(docs);
    EXPECT_EQ(report.written, 0);
    EXPECT_FALSE(report.rebuilt);
}

TEST(SearchIndex, AWordInMoreRowsThanTheLimitGetsNoAnswer) {
    QTemporaryDir folder;
    SearchIndex index(folder.filePath("search-index.db"));
    index.sync(documentsOf(test::mixedSearchEntries()));
    struct Case {
        // The most rows a word may be in. With "the" in two entries, 2 still answers and 1 does
        // not; -1 sets no limit.
        int limit;
        QStringList ids;
    };
    // "the" is in two entries.
    for (const Case& c : std::vector<Case>{{-1, {"trip", "work"}},
                                           {2, {"trip", "work"}},
                                           {1, {"<no answer>"}},
                                           {0, {"<no answer>"}}}) {
        EXPECT_EQ(sorted(index.candidates({"the"}, false, c.limit)), c.ids) << c.limit;
    }
}

TEST(SearchIndex, AnswersNothingBeforeItsFirstUpdate) {
    QTemporaryDir folder;
    SearchIndex index(folder.filePath("search-index.db"));
    // An empty set here would wrongly say that no entry has the word.
    EXPECT_FALSE(index.candidates({"kyoto"}, false).has_value());
}

// A name for the test and a way to spoil the file at the given path.
struct DamageCase {
    const char* name;
    std::function<void(const QString& path)> damage;
};

class SearchIndexDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SearchIndexDamageTest, TheFileIsMadeAgainFromTheEntries) {
    QTemporaryDir folder;
    const QString path = folder.filePath("search-index.db");
    const QList<SearchDocument> docs = documentsOf(test::mixedSearchEntries());
    // Fills the file and closes it again, so the damage is done while no object of this test has
    // it open.
    SearchIndex(path).sync(docs);
    GetParam().damage(path);

    SearchIndex index(path);
    const SearchIndex::SyncReport report = index.sync(docs);
    // All three entries must be written again; an index taken as intact would report 0, as in the
    // test of an up-to-date file.
    EXPECT_EQ(report.written, 3);
    EXPECT_EQ(sorted(index.candidates({"kyoto"}, false)), QStringList{"trip"});
    EXPECT_EQ(sorted(index.candidates({"图书馆"}, false)), QStringList{"rain"});
}

INSTANTIATE_TEST_SUITE_P(
    Damage, SearchIndexDamageTest,
    ::testing::Values(DamageCase{"deleted",
                                 [](const QString& path) {
                                     // SQLite keeps recent writes in "-wal" and its shared index
                                     // in "-shm", so all three files have to go.
                                     for (const char* s : {"", "-wal", "-shm"})
                                         QFile::remove(path + s);
                                 }},
                      DamageCase{"garbage",
                                 [](const QString& path) {
                                     // Without this, SQLite could take good pages from the log and
                                     // hide the damage.
                                     for (const char* s : {"-wal", "-shm"}) QFile::remove(path + s);
                                     QFile file(path);
                                     // Inside a lambda a failed ASSERT leaves only the lambda; the
                                     // test records the failure and goes on.
                                     ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                     // ReadWrite does not truncate, and the junk is as long as the
                                     // file, so the size stays the same while every byte changes.
                                     const QByteArray junk(int(file.size()), 'x');
                                     file.write(junk);
                                 }},
                      DamageCase{"damaged_pages",
                                 [](const QString& path) {
                                     for (const char* s : {"-wal", "-shm"}) QFile::remove(path + s);
                                     QFile file(path);
                                     ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                     // With no more than 4096 bytes there would be nothing behind
                                     // the header to damage.
                                     ASSERT_GT(file.size(), 4096);
                                     // The header survives; the pages after it do not.
                                     file.seek(4096);
                                     // Overwrites from byte 4096 to the old end: of 12288 bytes,
                                     // the last 8192.
                                     file.write(QByteArray(int(file.size()) - 4096, '\x5a'));
                                 }},
                      DamageCase{"other_layout",
                                 [](const QString& path) {
                                     for (const char* s : {"-wal", "-shm"}) QFile::remove(path + s);
                                     QFile::remove(path);
                                     QFile file(path);
                                     // Opening for writing creates a file of zero bytes, which
                                     // SQLite accepts as a valid database without tables. The
                                     // index has to notice the missing layout, as no read error
                                     // will tell it.
                                     ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The controller follows the lists of the container's controllers.
class SearchIndexControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test left, the diary and the index beside it. Has to happen
        // before the container opens the database.
        QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
        database = container.read(diaryDatabaseProvider);
        for (const DiaryEntry& e : test::mixedSearchEntries()) await(database->insertEntry(e));
        // Read for its effect: it creates the diary controller, whose list the index controller
        // follows.
        container.read(diaryControllerProvider);
        controller = container.read(searchIndexControllerProvider);
        index = controller->index();
    }

    // Waits until the index answers the word with these ids.
    bool indexFinds(const QString& word, bool trashed, QStringList ids) {
        ids.sort();
        return test::waitUntil(
            [&] { return sorted(index->candidates({word.toCaseFolded()}, trashed)) == ids; });
    }

    // Looks in the current list of the diary controller, so it gives the entry as last saved and
    // throws for one in the trash.
    DiaryEntry active(const QString& id) {
        for (const DiaryEntry& e : container.read(diaryControllerProvider)->state().value()) {
            if (e.id == id) return e;
        }
        throw std::runtime_error("no such entry");
    }

    AppContainer container;
    std::shared_ptr<DiaryDatabase> database;
    std::shared_ptr<SearchIndexController> controller;
    std::shared_ptr<SearchIndex> index;
};

TEST_F(SearchIndexControllerTest, FileBesideTheDiaryIsFilledAfterTheListLoads) {
    EXPECT_TRUE(indexFinds("kyoto", false, {"trip"}));
    // Polled as well, since the index can answer a word before the controller reports itself
    // current.
    EXPECT_TRUE(test::waitUntil([&] { return controller->isCurrent(); }));
    EXPECT_EQ(QFileInfo(index->path()).absolutePath(),
              QFileInfo(DiaryDatabase::defaultPath()).absolutePath());
    EXPECT_NE(index->path(), DiaryDatabase::defaultPath());
}

TEST_F(SearchIndexControllerTest, SaveTrashRestoreAndDeletionKeepTheIndexCurrent) {
    ASSERT_TRUE(indexFinds("kyoto", false, {"trip"}));
    auto diary = container.read(diaryControllerProvider);

    const DiaryEntry added = await(diary->addEntry("Back in Kyoto", "", *DiaryMood::byId("calm"),
                                                   std::nullopt, {}, {}, std::nullopt));
    EXPECT_TRUE(indexFinds("kyoto", false, {added.id, "trip"}));

    // The new title lacks Kyoto and no place is passed on, so the old text must leave the index:
    // "kyoto" then finds only the added entry.
    await(diary->updateEntry(active("trip"), "Trip to Nara", active("trip").content,
                             active("trip").mood, std::nullopt, {}, {}, std::nullopt));
    EXPECT_TRUE(indexFinds("kyoto", false, {added.id}));
    EXPECT_TRUE(indexFinds("nara", false, {"trip"}));

    await(diary->moveEntryToTrash(active("rain")));
    // The same word is asked on both sides, because an entry left in its old list would show up
    // twice.
    EXPECT_TRUE(indexFinds("图书馆", true, {"rain"}));
    EXPECT_TRUE(indexFinds("图书馆", false, {}));

    auto trash = container.read(trashDiaryControllerProvider);
    const QList<DiaryEntry> trashed = await(trash->future());
    ASSERT_EQ(trashed.size(), 1);
    await(trash->restoreEntries(trashed));
    EXPECT_TRUE(indexFinds("图书馆", false, {"rain"}));
    EXPECT_TRUE(indexFinds("图书馆", true, {}));

    await(container.read(diaryControllerProvider)->moveEntryToTrash(active("rain")));
    ASSERT_TRUE(indexFinds("图书馆", true, {"rain"}));
    trash = container.read(trashDiaryControllerProvider);
    const QList<DiaryEntry> again = await(trash->future());
    await(trash->clearTrash(again));
    // After the final deletion neither side may still know the word; a row merely moved back would
    // show in the second check.
    EXPECT_TRUE(indexFinds("图书馆", true, {}));
    EXPECT_TRUE(indexFinds("图书馆", false, {}));
}

TEST_F(SearchIndexControllerTest, RenamingAMoodReachesItsEntries) {
    // "work" has this word only as the label of its mood, so the label must be part of the indexed
    // text.
    ASSERT_TRUE(indexFinds("calm", false, {"work"}));
    DiaryMood calm = *DiaryMood::byId("calm");
    calm.label = "Serenity";
    // No entry is edited here; the index has to pick up the new label through the mood alone.
    await(container.read(moodLibraryControllerProvider)->saveMood(calm));
    EXPECT_TRUE(indexFinds("serenity", false, {"work"}));
    EXPECT_TRUE(indexFinds("calm", false, {}));
}

TEST_F(SearchIndexControllerTest, AnImportThatReplacesTheDataLayerIsIndexed) {
    ASSERT_TRUE(indexFinds("kyoto", false, {"trip"}));
    // What an import does: new rows in the diary file, then a fresh data layer.
    DiaryEntry imported = test::mixedSearchEntries()[0];
    imported.id = "imported";
    imported.title = "Imported from Osaka";
    // Written straight to the database, past the controllers, so the index can learn of the row
    // only once the data layer is made anew.
    await(database->insertEntries({imported}));
    invalidateDataLayer(container);
    EXPECT_TRUE(indexFinds("osaka", false, {"imported"}));
}

TEST_F(SearchIndexControllerTest, AnIndexDeletedWhileClosedIsMadeAgainOnTheNextRun) {
    ASSERT_TRUE(indexFinds("kyoto", false, {"trip"}));
    const QString path = index->path();
    // The test's own pointers go first; otherwise they would keep the index alive after the
    // container is disposed of and the file could still be open when it is deleted.
    index.reset();
    controller.reset();
    container.dispose();
    for (const char* s : {"", "-wal", "-shm"}) QFile::remove(path + s);

    AppContainer next;
    next.read(diaryControllerProvider);
    // Replaces the member so that indexFinds asks the new container's index.
    index = next.read(searchIndexControllerProvider)->index();
    EXPECT_TRUE(indexFinds("kyoto", false, {"trip"}));
    EXPECT_TRUE(QFileInfo::exists(path));
    next.dispose();
}

}  // namespace
