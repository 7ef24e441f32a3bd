/*
 * Runs the diary, trash, mood and tag lists against a real SQLite file and real image files, and
 * checks that state, rows and files agree after a write succeeds, fails or loses its holder
 * midway. The fixture puts a repository into the container whose writes can fail or run a hook,
 * and the controllers pick it up from there. Tests mostly seed rows directly in the database, act
 * through a controller, then look at its state, the rows and the disk. A list made stale by
 * another controller's write is dropped from the container, so tests check that it no longer
 * exists and read it again. The parameterized suite at the end repeats two such checks for four
 * kinds of write.
 */
#include "core/controllers/diary_controller.h"
#include "core/controllers/mood_library_controller.h"
#include "core/controllers/tag_library_controller.h"
#include "core/controllers/trash_diary_controller.h"

#include "await_support.h"
#include "core/container/app_container.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/data/sqlite_diary_repository.h"
#include "core/platform/local_storage_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThreadPool>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <utility>

using namespace velmora;
using velmora::test::await;

namespace {

// The real repository, whose row writes can be made to fail.
class BreakableRepository : public SqliteDiaryRepository {
public:
    using SqliteDiaryRepository::SqliteDiaryRepository;
    // Applies to saveEntry and createEntry; saveMood ignores it.
    bool failSaves = false;
    bool failDeletes = false;
    // Runs once, while the next write is still awaited: after its row is
    // stored, or just before it fails.
    std::function<void()> duringWrite;

    // On failure the base class is not called, so the stored row stays as it was. On success the
    // hook runs once the row is stored but before the caller resumes, which is the moment tests
    // use to drop a holder or start a second write.
    QCoro::Task<void> saveEntry(DiaryEntry entry) override {
        if (failSaves) {
            runDuringWrite();
            throw std::runtime_error("disk full");
        }
        co_await SqliteDiaryRepository::saveEntry(std::move(entry));
        runDuringWrite();
    }
    QCoro::Task<DiaryEntry> createEntry(QString title, QString content, DiaryMood mood,
                                        std::optional<QString> location, QStringList tags,
                                        QList<DiaryMedia> media,
                                        std::optional<DiaryEntryAiAnalysis> analysis) override {
        if (failSaves) throw std::runtime_error("disk full");
        auto task = SqliteDiaryRepository::createEntry(title, content, mood, location, tags, media,
                                                       analysis);
        DiaryEntry created = co_await std::move(task);
        runDuringWrite();
        co_return created;
    }
    QCoro::Task<void> deleteEntry(QString id) override {
        // Thrown before the base class is reached, so the row is still there afterwards.
        if (failDeletes) throw std::runtime_error("database is locked");
        co_await SqliteDiaryRepository::deleteEntry(std::move(id));
    }
    QCoro::Task<void> saveMood(DiaryMood mood) override {
        co_await SqliteDiaryRepository::saveMood(std::move(mood));
        runDuringWrite();
    }

private:
    void runDuringWrite() {
        // The member is emptied before the call, so a hook that starts another write does not run
        // itself again.
        if (auto hook = std::exchange(duringWrite, {})) hook();
    }
};

// Keeps the file work of the storage queued until released, so a test can act
// while a move waits for the pool.
class PoolGate {
public:
    // With one thread in the pool, and that thread blocked on the semaphore, whatever is started
    // on the global pool afterwards stays in its queue.
    PoolGate() : m_savedMax(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { m_open.acquire(); });
    }
    // The order matters: waiting before opening would block forever on the gate's own job. That
    // job uses this object's semaphore, so it must end before the members go. The wait also covers
    // the file work queued behind it, and only then does the pool get its old size back.
    ~PoolGate() {
        open();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_savedMax);
    }
    void open() {
        // Released once only, so an explicit open followed by the destructor does not add a second
        // permit.
        if (!m_opened) m_open.release();
        m_opened = true;
    }

private:
    int m_savedMax;
    QSemaphore m_open;
    bool m_opened = false;
};

class DiaryControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removes the data folder left by an earlier test. This has to come before the container
        // opens the database inside it.
        QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
        database = container.read(diaryDatabaseProvider);
        repository = std::make_shared<BreakableRepository>(database);
        // Must happen before a controller is first read, so that it is built on this repository.
        // The provider is typed by the interface, hence the cast, while the fixture keeps the
        // concrete type to set the failure flags.
        container.overrideWith(diaryRepositoryProvider,
                               std::static_pointer_cast<DiaryRepository>(repository));
        storage = container.read(localStorageServiceProvider);
    }

    // Creates a small real file, so a move has something to move. QFile does not create folders,
    // so the images directory must already exist.
    QString liveImage(const QString& name) {
        const QString path = storage->imagesDirectory() + "/" + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("img");
        return path;
    }

    // Writes the row straight to the database, past the controllers, so a list that is already
    // loaded does not show it. The moodId replaces only the id and keeps the other fields of
    // "happy", which lets an entry carry a mood the library does not know yet.
    DiaryEntry stored(const QString& id, qint64 createdAt, QList<DiaryMedia> media = {},
                      const QString& moodId = "happy") {
        DiaryEntry entry;
        entry.id = id;
        entry.title = id;
        entry.mood = *DiaryMood::byId("happy");
        entry.mood.id = moodId;
        entry.createdAt = QDateTime::fromMSecsSinceEpoch(createdAt);
        entry.media = std::move(media);
        await(database->insertEntry(entry));
        return entry;
    }

    // Keeps the order of the entries, so comparing ids checks the sorting too.
    static QStringList ids(const QList<DiaryEntry>& entries) {
        QStringList result;
        for (const auto& e : entries) result << e.id;
        return result;
    }

    // Declared first and so destroyed last, after the fixture has let go of its own references.
    AppContainer container;
    std::shared_ptr<DiaryDatabase> database;
    std::shared_ptr<BreakableRepository> repository;
    std::shared_ptr<LocalStorageService> storage;
};

// Puts the image under the test home but in a folder of its own, which a test can block without
// touching the app's image folder.
QString outsideImage(const QString& relative) {
    const QString path = QDir(velmora::test::homePath()).filePath("outside/" + relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("img");
    return path;
}

// A regular file where the folder was: nothing can be moved into it (the
// tests run as root, so permissions cannot stop a move).
void blockFolder(const QString& folder) {
    QDir(folder).removeRecursively();
    QFile file(folder);
    file.open(QIODevice::WriteOnly);
}

// Returns full paths, so they can be looked up in an error message. Hidden and system files are
// included so that a leftover under such a name is counted as well.
QStringList filesIn(const QString& folder) {
    QStringList paths;
    for (const auto& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        paths << QDir(folder).filePath(name);
    }
    return paths;
}

// The id comes from the file name, "a.jpg" giving "m-a", so images within one entry need different
// base names to have different ids.
DiaryMedia image(const QString& path) {
    DiaryMedia media;
    media.id = "m-" + QFileInfo(path).baseName();
    media.type = MediaType::image;
    media.path = path;
    media.origin = MediaOrigin::imported;
    return media;
}

}  // namespace

TEST_F(DiaryControllersTest, SavingPutsTheEntryInPlaceWithoutReloading) {
    stored("old", 1000);
    auto diary = container.read(diaryControllerProvider);
    ASSERT_EQ(await(diary->future()).size(), 1);
    // Loaded only so that it exists: the save below adds the tag "t" and must drop this list.
    container.read(tagLibraryControllerProvider);

    const DiaryEntry added = await(diary->addEntry(" New ", "", *DiaryMood::byId("sad"),
                                                   std::nullopt, {"t"}, {}, std::nullopt));
    EXPECT_EQ(ids(diary->state().value()), QStringList({added.id, "old"}));
    EXPECT_FALSE(container.exists(tagLibraryControllerProvider));

    // An edit that moves the creation time back is placed by its time.
    DiaryEntry older = added;
    // 10 lies before the 1000 of "old", so the edited entry moves from the first place to the
    // second.
    older.createdAt = QDateTime::fromMSecsSinceEpoch(10);
    const DiaryEntry updated = await(
        diary->updateEntry(older, "Edited", "", older.mood, std::nullopt, {}, {}, std::nullopt));
    EXPECT_EQ(ids(diary->state().value()), QStringList({"old", added.id}));
    EXPECT_EQ(diary->state().value()[1].title, "Edited");
    EXPECT_EQ(updated.createdAt.toMSecsSinceEpoch(), 10);
}

TEST_F(DiaryControllersTest, FailedSaveKeepsTheLoadedList) {
    stored("old", 1000);
    auto diary = container.read(diaryControllerProvider);
    await(diary->future());
    repository->failSaves = true;
    EXPECT_THROW(await(diary->addEntry("t", "", *DiaryMood::byId("sad"), std::nullopt, {}, {},
                                       std::nullopt)),
                 std::runtime_error);
    // A failed add leaves the loaded list in place and reports only through the task. Trashing
    // differs: its failure replaces the list with an error.
    ASSERT_TRUE(diary->state().hasValue());
    EXPECT_EQ(ids(diary->state().value()), QStringList({"old"}));
}

TEST_F(DiaryControllersTest, TrashingMovesFilesAndListsTheEntryInTheTrash) {
    const QString file = liveImage("photo.jpg");
    const DiaryEntry entry = stored("e", 1000, {image(file)});
    auto diary = container.read(diaryControllerProvider);
    await(diary->future());
    // Read in advance, so its absence after the move shows that trashing dropped it.
    container.read(trashDiaryControllerProvider);

    await(diary->moveEntryToTrash(entry));
    EXPECT_TRUE(diary->state().value().isEmpty());
    EXPECT_FALSE(container.exists(trashDiaryControllerProvider));
    EXPECT_FALSE(QFile::exists(file));

    auto trash = container.read(trashDiaryControllerProvider);
    const auto trashed = await(trash->future());
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_TRUE(trashed[0].trashedAt.has_value());
    // The row has to follow the file: its media path now lies in the trash folder.
    EXPECT_EQ(QFileInfo(trashed[0].media[0].path).absolutePath(), storage->trashImagesDirectory());
    EXPECT_TRUE(QFile::exists(trashed[0].media[0].path));
}

// The listeners see loading while the row is written, then the list without
// the entry, in its order; an entry added meanwhile stays in it.
TEST_F(DiaryControllersTest, TrashingTakesTheEntryOutOfTheListAndKeepsWhatWasAddedMeanwhile) {
    stored("new", 3000);
    const DiaryEntry entry = stored("e", 2000, {image(liveImage("photo.jpg"))});
    stored("old", 1000);
    auto diary = container.read(diaryControllerProvider);
    ASSERT_EQ(ids(await(diary->future())), QStringList({"new", "e", "old"}));

    QList<AsyncValue<QList<DiaryEntry>>::Kind> seen;
    QObject::connect(diary.get(), &StateHolderBase::stateChanged,
                     [&] { seen << diary->state().kind(); });
    // Kept outside the hook, so the second write can be awaited after the trashing has finished.
    std::optional<QCoro::Task<DiaryEntry>> adding;
    // Runs when the row of "e" is already stored as trashed but moveEntryToTrash has not resumed.
    // The add therefore changes the list in the middle of the trashing.
    repository->duringWrite = [&] {
        adding = diary->addEntry("added", "", *DiaryMood::byId("sad"), std::nullopt, {}, {},
                                 std::nullopt);
    };
    await(diary->moveEntryToTrash(entry));
    ASSERT_TRUE(adding);
    const DiaryEntry added = await(std::move(*adding));

    using Kind = AsyncValue<QList<DiaryEntry>>::Kind;
    // The add may cause further changes, so only the first two are fixed.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen[0], Kind::loading);
    EXPECT_EQ(seen[1], Kind::data);
    // The added entry carries the current time and comes first, before 3000 and 1000. The next
    // check compares this order with the one the database gives.
    EXPECT_EQ(ids(diary->state().value()), QStringList({added.id, "new", "old"}));
    EXPECT_EQ(ids(diary->state().value()), ids(await(database->listEntries())));
}

TEST_F(DiaryControllersTest, FailedTrashWriteBringsTheFilesBackAndShowsTheError) {
    const QString file = liveImage("photo.jpg");
    const DiaryEntry entry = stored("e", 1000, {image(file)});
    auto diary = container.read(diaryControllerProvider);
    await(diary->future());
    repository->failSaves = true;

    EXPECT_THROW(await(diary->moveEntryToTrash(entry)), std::runtime_error);
    // The file is back under its original path, which the unchanged row still names.
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QDir(storage->trashImagesDirectory()).isEmpty());
    // The list gave way to loading when the trashing began, and the failure ends that in an error
    // with the text of the write.
    ASSERT_TRUE(diary->state().hasError());
    EXPECT_EQ(diary->state().errorMessage(), "disk full");
}

TEST_F(DiaryControllersTest, TrashingFailsAndPutsTheFilesBackWhenTheListIsGoneAfterTheMove) {
    const QString file = liveImage("photo.jpg");
    const DiaryEntry entry = stored("e", 1000, {image(file)});
    QCoro::Task<void> trashing;
    {
        // The gate holds the file move in the queue while the controller is dropped from the
        // container. The closing brace then lets the queued work run before the task is awaited.
        PoolGate gate;
        // The test keeps no pointer to the controller, so after the invalidation it has no owner
        // here.
        trashing = container.read(diaryControllerProvider)->moveEntryToTrash(entry);
        container.invalidate(diaryControllerProvider);
    }

    try {
        await(std::move(trashing));
        FAIL() << "the entry was reported as trashed";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString(error.what()).contains("closed")) << error.what();
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(filesIn(storage->trashImagesDirectory()).isEmpty());
    // No row was written: the entry is still active, names its original file and is absent from
    // the trash.
    const auto active = await(database->listEntries());
    ASSERT_EQ(ids(active), QStringList({"e"}));
    EXPECT_EQ(active[0].media[0].path, file);
    EXPECT_TRUE(await(database->listTrashedEntries()).isEmpty());
}

TEST_F(DiaryControllersTest, FailedTrashWriteMovesBackEveryFileItCanAndNamesTheRest) {
    // The file that cannot go back is listed first, so the test also shows that its failure does
    // not stop the return of the second one.
    const QString stuck = outsideImage("stuck/a.jpg");
    const QString freed = liveImage("b.jpg");
    const DiaryEntry entry = stored("e", 1000, {image(stuck), image(freed)});
    auto diary = container.read(diaryControllerProvider);
    await(diary->future());
    repository->failSaves = true;
    // Runs just before the write fails, when both files already lie in the trash. The folder of
    // a.jpg becomes a regular file, so only b.jpg can return.
    repository->duringWrite = [&] { blockFolder(QFileInfo(stuck).absolutePath()); };

    QString message;
    try {
        await(diary->moveEntryToTrash(entry));
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    EXPECT_TRUE(QFile::exists(freed));
    const QStringList left = filesIn(storage->trashImagesDirectory());
    ASSERT_EQ(left.size(), 1);
    // The message starts with the original error, then names where the remaining file lies and
    // where it belonged. A file that did return is not mentioned.
    EXPECT_TRUE(message.startsWith("disk full")) << message.toStdString();
    EXPECT_TRUE(message.contains(left[0])) << message.toStdString();
    EXPECT_TRUE(message.contains(stuck)) << message.toStdString();
    EXPECT_FALSE(message.contains(freed)) << message.toStdString();
    ASSERT_TRUE(diary->state().hasError());
    EXPECT_EQ(diary->state().errorMessage(), message);
}

TEST_F(DiaryControllersTest, RestoringPutsFilesBackUnderNewNames) {
    const QString file = liveImage("photo.jpg");
    const DiaryEntry entry = stored("e", 1000, {image(file)});
    auto diary = container.read(diaryControllerProvider);
    await(diary->future());
    await(diary->moveEntryToTrash(entry));

    auto trash = container.read(trashDiaryControllerProvider);
    const auto trashed = await(trash->future());
    await(trash->restoreEntries(trashed));
    // The trash list is updated in place, while the diary list is dropped and has to be read
    // again.
    EXPECT_TRUE(trash->state().value().isEmpty());
    EXPECT_FALSE(container.exists(diaryControllerProvider));

    const auto active = await(container.read(diaryControllerProvider)->future());
    ASSERT_EQ(active.size(), 1);
    EXPECT_FALSE(active[0].trashedAt.has_value());
    const QString restored = active[0].media[0].path;
    EXPECT_EQ(QFileInfo(restored).absolutePath(), storage->imagesDirectory());
    // The restored file has a name of its own: neither the original path nor the one it had in the
    // trash.
    EXPECT_NE(restored, file);
    EXPECT_NE(restored, trashed[0].media[0].path);
    EXPECT_TRUE(QFile::exists(restored));
}

TEST_F(DiaryControllersTest, ClearingTheTrashDeletesFilesAndRows) {
    DiaryEntry entry = stored("e", 1000, {image(liveImage("a.jpg"))});
    // Marks the row as trashed directly in the database, so the file stays in the images folder
    // and no move takes part in this test.
    entry.trashedAt = QDateTime::fromMSecsSinceEpoch(2000);
    await(database->updateEntry(entry));
    auto trash = container.read(trashDiaryControllerProvider);
    const auto trashed = await(trash->future());

    int changes = 0;
    QObject::connect(trash.get(), &StateHolderBase::stateChanged, [&] { ++changes; });
    await(trash->clearTrash({}));
    // An empty selection must not even pass through loading, since listeners would be told of a
    // change that is none.
    EXPECT_EQ(changes, 0);

    await(trash->clearTrash(trashed));
    EXPECT_TRUE(trash->state().value().isEmpty());
    EXPECT_FALSE(QFile::exists(entry.media[0].path));
    EXPECT_TRUE(await(database->listTrashedEntries()).isEmpty());
}

// The row goes before its files: a row that stays never names a file that is gone.
TEST_F(DiaryControllersTest, ClearingTheTrashKeepsTheFilesOfARowThatCouldNotBeDeleted) {
    DiaryEntry entry = stored("e", 1000, {image(liveImage("a.jpg"))});
    entry.trashedAt = QDateTime::fromMSecsSinceEpoch(2000);
    await(database->updateEntry(entry));
    auto trash = container.read(trashDiaryControllerProvider);
    const auto trashed = await(trash->future());
    repository->failDeletes = true;

    // The deletion stops at the row, before its file is touched, so the surviving row still names
    // an existing file.
    EXPECT_THROW(await(trash->clearTrash(trashed)), std::runtime_error);
    const auto rows = await(database->listTrashedEntries());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(QFile::exists(rows[0].media[0].path));
}

TEST_F(DiaryControllersTest, MoodChangesReachEntriesAndNewMoodsGoLast) {
    stored("e", 1000, {}, "sad");
    // The library does not hold "custom_old" yet; the save below adds it under that id with sort
    // order 7.
    stored("c", 2000, {}, "custom_old");
    auto moods = container.read(moodLibraryControllerProvider);
    await(moods->future());
    await(moods->saveMood(DiaryMood{"custom_old", "🐢", "Slow", false, 7}));
    EXPECT_EQ(moods->state().value().last().sortOrder, 7);

    const DiaryMood created = await(moods->createMood(" 🌟 ", " Star "));
    EXPECT_TRUE(created.id.startsWith("custom_"));
    // One more than the highest order in the library: 7 + 1 = 8. The label loses its outer spaces.
    EXPECT_EQ(created.sortOrder, 8);
    EXPECT_EQ(created.label, "Star");
    EXPECT_FALSE(created.isDefault);
    EXPECT_EQ(moods->state().value().last().id, created.id);

    await(moods->saveMood(DiaryMood::byId("sad")->copyWith("😢", "")));
    // Newest first, so index 0 is "c" from 2000 with the custom mood and index 1 is "e" from 1000
    // with the sad one.
    auto active = await(container.read(diaryControllerProvider)->future());
    EXPECT_EQ(active[1].mood.emoji, "😢");
    EXPECT_EQ(active[0].mood.emoji, "🐢");

    // Only the five defaults remain. The entry whose custom mood is gone falls back to "neutral",
    // while the edited "sad" gets its default emoji again.
    await(moods->resetToDefaults());
    EXPECT_EQ(moods->state().value().size(), 5);
    EXPECT_FALSE(container.exists(diaryControllerProvider));
    active = await(container.read(diaryControllerProvider)->future());
    EXPECT_EQ(active[0].mood.id, "neutral");
    EXPECT_EQ(active[1].mood.id, "sad");
    EXPECT_EQ(active[1].mood.emoji, "😔");
}

TEST(DiaryControllersEmptyTest, FirstMoodOfAnEmptyLibraryHasSortOrderZero) {
    AppContainer container;
    auto database = container.read(diaryDatabaseProvider);
    // Awaited first, so the file and its mood table exist before a second connection empties the
    // table.
    await(database->listMoodLibrary());
    // Only an outside edit can empty the library.
    SQLite::Database(DiaryDatabase::defaultPath().toStdString(), SQLite::OPEN_READWRITE)
        .exec("DELETE FROM mood_library;");
    auto moods = container.read(moodLibraryControllerProvider);
    ASSERT_TRUE(await(moods->future()).isEmpty());
    const DiaryMood created = await(moods->createMood("", "Y"));
    // With no moods there is no highest order to add one to, so numbering starts at 0. The empty
    // emoji is replaced by a default.
    EXPECT_EQ(created.sortOrder, 0);
    EXPECT_EQ(created.emoji, "🙂");
    EXPECT_EQ(moods->state().value().size(), 1);
}

TEST(DiaryControllersEmptyTest, DatabaseThatIsNotSqliteShowsAsTheListsError) {
    const QString path = DiaryDatabase::defaultPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // 35 bytes repeated 30 times make 1050, well past the 100-byte header by which SQLite
        // recognizes its files. Opening with WriteOnly has already cut off whatever the file held.
        file.write(QByteArray("not a database at all, just words. ").repeated(30));
    }
    AppContainer container;
    auto diary = container.read(diaryControllerProvider);
    // Reading the controller does not throw. The error comes out of the future and is kept in the
    // state, where a view can show it.
    EXPECT_THROW(await(diary->future()), DiaryDatabaseError);
    ASSERT_TRUE(diary->state().hasError());
    EXPECT_TRUE(diary->state().errorMessage().contains("not an SQLite database"));
}

TEST(DiaryProvidersTest, InvalidatingTheDataLayerRebuildsItAndClearsTheTagFilter) {
    AppContainer container;
    auto database = container.read(diaryDatabaseProvider);
    // Each list is read once so that it exists; otherwise its absence after the invalidation would
    // prove nothing.
    container.read(diaryControllerProvider);
    container.read(trashDiaryControllerProvider);
    container.read(moodLibraryControllerProvider);
    container.read(tagLibraryControllerProvider);
    container.read(selectedTagFilterProvider)->setValue({"#work"});
    auto repository = container.read(diaryRepositoryProvider);

    invalidateDataLayer(container);
    for (const ProviderBase* p : std::initializer_list<const ProviderBase*>{
             &diaryDatabaseProvider, &diaryRepositoryProvider, &diaryControllerProvider,
             &trashDiaryControllerProvider, &moodLibraryControllerProvider,
             &tagLibraryControllerProvider}) {
        EXPECT_FALSE(container.exists(*p)) << p->name();
    }
    EXPECT_TRUE(container.read(selectedTagFilterProvider)->value().isEmpty());
    // The old repository is still held above, so its address cannot be reused and the comparison
    // is reliable.
    EXPECT_NE(container.read(diaryRepositoryProvider), repository);
    EXPECT_EQ(await(container.read(moodLibraryControllerProvider)->future()).size(), 5);
}

namespace {

// The writes after which other lists must reload.
enum class Write { trash, restore, moodEdit, newEntry };

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
std::string writeName(Write write) {
    switch (write) {
        case Write::trash:
            return "Trash";
        case Write::restore:
            return "Restore";
        case Write::moodEdit:
            return "MoodEdit";
        case Write::newEntry:
            return "NewEntry";
    }
    return {};
}

// GoogleTest finds this function by its argument type and prints the name of the write in its
// messages instead of a bare value.
void PrintTo(Write write, std::ostream* out) {
    *out << writeName(write);
}

// The parameter picks the write, and each switch below answers one question about it: what to
// seed, who writes, which lists go stale, how to start it and how to tell that it was stored. A
// new kind of write needs its case in these switches and in writeName, and a place among the
// values at the end.
class DiaryControllerWritesTest : public DiaryControllersTest,
                                  public ::testing::WithParamInterface<Write> {
protected:
    void prepare() {
        switch (GetParam()) {
            case Write::trash:
                entry = stored("e", 1000, {image(liveImage("photo.jpg"))});
                break;
            case Write::restore:
                entry = stored("e", 1000, {image(liveImage("photo.jpg"))});
                entry.trashedAt = QDateTime::fromMSecsSinceEpoch(2000);
                await(database->updateEntry(entry));
                break;
            // These two need no entry beforehand; the check for a new entry even counts on an
            // empty diary.
            case Write::moodEdit:
            case Write::newEntry:
                break;
        }
    }

    // Returned by reference, so callers can compare its address with the global providers to learn
    // which one it is.
    const ProviderBase& writer() const {
        switch (GetParam()) {
            case Write::restore:
                return trashDiaryControllerProvider;
            case Write::moodEdit:
                return moodLibraryControllerProvider;
            case Write::trash:
            case Write::newEntry:
                break;
        }
        return diaryControllerProvider;
    }

    std::vector<const ProviderBase*> listsToReload() const {
        switch (GetParam()) {
            case Write::trash:
                return {&trashDiaryControllerProvider};
            case Write::restore:
                return {&diaryControllerProvider};
            case Write::moodEdit:
                return {&diaryControllerProvider, &trashDiaryControllerProvider};
            case Write::newEntry:
                return {&tagLibraryControllerProvider};
        }
        return {};
    }

    // Reads every list from `in` and waits for their first loads.
    static void loadLists(AppContainer& in) {
        // Awaiting all four leaves no first load running when the write begins, and makes a list
        // that is missing later one that was dropped.
        await(in.read(diaryControllerProvider)->future());
        await(in.read(trashDiaryControllerProvider)->future());
        await(in.read(moodLibraryControllerProvider)->future());
        await(in.read(tagLibraryControllerProvider)->future());
    }

    // Starts the write on the holder `in` gives; only the container keeps it.
    QCoro::Task<void> startWrite(AppContainer& in) {
        switch (GetParam()) {
            case Write::trash:
                return in.read(diaryControllerProvider)->moveEntryToTrash(entry);
            case Write::restore:
                return in.read(trashDiaryControllerProvider)->restoreEntries({entry});
            case Write::moodEdit:
                return in.read(moodLibraryControllerProvider)
                    ->saveMood(DiaryMood::byId("sad")->copyWith("😢", "Edited"));
            case Write::newEntry:
                break;
        }
        // addEntry returns the new entry, so its result is dropped to give all four writes the
        // same task type.
        return dropResult(in.read(diaryControllerProvider)
                              ->addEntry("fresh", "", *DiaryMood::byId("sad"), std::nullopt, {"t"},
                                         {}, std::nullopt));
    }

    // Asks the database of the fixture rather than a controller, because by now the writer or its
    // whole container may be gone.
    bool written() {
        switch (GetParam()) {
            case Write::trash:
                return ids(await(database->listTrashedEntries())) == QStringList({"e"});
            case Write::restore:
                return ids(await(database->listEntries())) == QStringList({"e"});
            case Write::moodEdit: {
                const auto moods = await(database->listMoodLibrary());
                return std::any_of(moods.begin(), moods.end(),
                                   [](const DiaryMood& m) { return m.label == "Edited"; });
            }
            case Write::newEntry: {
                const auto active = await(database->listEntries());
                return active.size() == 1 && active[0].title == "fresh";
            }
        }
        return false;
    }

    // Taken by value, so the coroutine frame owns the task until it has finished.
    static QCoro::Task<void> dropResult(QCoro::Task<DiaryEntry> task) { co_await std::move(task); }

    DiaryEntry entry;
};

}  // namespace

TEST_P(DiaryControllerWritesTest, OtherListsReloadEvenWhenTheWritingHolderIsGone) {
    prepare();
    loadLists(container);
    // The writer is dropped from the container right after its row is stored, while its own
    // coroutine still has to tell the other lists.
    repository->duringWrite = [&] { container.invalidate(writer()); };

    await(startWrite(container));
    EXPECT_TRUE(written());
    for (const ProviderBase* list : listsToReload())
        EXPECT_FALSE(container.exists(*list)) << list->name();
}

TEST_P(DiaryControllerWritesTest, AWriteThatOutlivesItsContainerFinishes) {
    prepare();
    // Created with new so that the hook can delete it in the middle of the write, which an object
    // on the stack would not allow.
    auto* other = new AppContainer;
    // Sharing the repository and storage of the fixture lets the hook fire for this container's
    // write and lets written() see the result. Both overrides must precede loadLists, which builds
    // the controllers.
    other->overrideWith(diaryRepositoryProvider,
                        std::static_pointer_cast<DiaryRepository>(repository));
    other->overrideWith(localStorageServiceProvider, storage);
    loadLists(*other);
    // Whoever holds the writer keeps it alive past its container.
    std::shared_ptr<StateHolderBase> holder;
    // Providers have different types, so each candidate is compared by address and read through
    // its own type. The base pointer is enough, as it only keeps the holder alive.
    if (&writer() == &diaryControllerProvider) holder = other->read(diaryControllerProvider);
    if (&writer() == &trashDiaryControllerProvider)
        holder = other->read(trashDiaryControllerProvider);
    if (&writer() == &moodLibraryControllerProvider)
        holder = other->read(moodLibraryControllerProvider);
    repository->duringWrite = [&] {
        delete other;
        other = nullptr;
    };

    await(startWrite(*other));
    // Shows that the hook ran and the container was deleted before the write ended.
    EXPECT_EQ(other, nullptr);
    EXPECT_TRUE(written());
}

// Each test runs once for each value, with the write's name as suffix, for example
// Writes/DiaryControllerWritesTest.AWriteThatOutlivesItsContainerFinishes/Trash.
INSTANTIATE_TEST_SUITE_P(Writes, DiaryControllerWritesTest,
                         ::testing::Values(Write::trash, Write::restore, Write::moodEdit,
                                           Write::newEntry),
                         [](const ::testing::TestParamInfo<Write>& info) {
                             return writeName(info.param);
                         });
