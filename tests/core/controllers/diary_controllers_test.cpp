#include "core/controllers/diary_controller.h"
#include "core/controllers/mood_library_controller.h"
#include "core/controllers/tag_library_controller.h"
#include "core/controllers/trash_diary_controller.h"

#include "core/container/app_container.h"
#include "core/platform/local_storage_service.h"
#include "await_support.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/sqlite_diary_repository.h"
#include "core/data/diary_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::await;

namespace {

// The real repository, whose row writes can be made to fail.
class BreakableRepository : public SqliteDiaryRepository {
public:
    using SqliteDiaryRepository::SqliteDiaryRepository;
    bool failSaves = false;
    QCoro::Task<void> saveEntry(DiaryEntry entry) override {
        if (failSaves) throw std::runtime_error("disk full");
        co_await SqliteDiaryRepository::saveEntry(std::move(entry));
    }
    QCoro::Task<DiaryEntry> createEntry(QString title, QString content, DiaryMood mood,
                                        std::optional<QString> location, QStringList tags, QList<DiaryMedia> media,
                                        std::optional<DiaryEntryAiAnalysis> analysis) override {
        if (failSaves) throw std::runtime_error("disk full");
        auto task = SqliteDiaryRepository::createEntry(title, content, mood, location, tags, media, analysis);
        co_return co_await std::move(task);
    }
};

class DiaryControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
        database = container.read(diaryDatabaseProvider);
        repository = std::make_shared<BreakableRepository>(database);
        container.overrideWith(diaryRepositoryProvider, std::static_pointer_cast<DiaryRepository>(repository));
        storage = container.read(localStorageServiceProvider);
    }

    QString liveImage(const QString& name) {
        const QString path = storage->imagesDirectory() + "/" + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("img");
        return path;
    }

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

    static QStringList ids(const QList<DiaryEntry>& entries) {
        QStringList result;
        for (const auto& e : entries) result << e.id;
        return result;
    }

    AppContainer container;
    std::shared_ptr<DiaryDatabase> database;
    std::shared_ptr<BreakableRepository> repository;
    std::shared_ptr<LocalStorageService> storage;
};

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
    container.read(tagLibraryControllerProvider);

    const DiaryEntry added = await(diary->addEntry(" New ", "", *DiaryMood::byId("sad"), std::nullopt, {"t"}, {},
                                                   std::nullopt));
    EXPECT_EQ(ids(diary->state().value()), QStringList({added.id, "old"}));
    EXPECT_FALSE(container.exists(tagLibraryControllerProvider));

    // An edit that moves the creation time back is placed by its time.
    DiaryEntry older = added;
    older.createdAt = QDateTime::fromMSecsSinceEpoch(10);
    const DiaryEntry updated =
        await(diary->updateEntry(older, "Edited", "", older.mood, std::nullopt, {}, {}, std::nullopt));
    EXPECT_EQ(ids(diary->state().value()), QStringList({"old", added.id}));
    EXPECT_EQ(diary->state().value()[1].title, "Edited");
    EXPECT_EQ(updated.createdAt.toMSecsSinceEpoch(), 10);
}

TEST_F(DiaryControllersTest, FailedSaveKeepsTheLoadedList) {
    stored("old", 1000);
    auto diary = container.read(diaryControllerProvider);
    await(diary->future());
    repository->failSaves = true;
    EXPECT_THROW(await(diary->addEntry("t", "", *DiaryMood::byId("sad"), std::nullopt, {}, {}, std::nullopt)),
                 std::runtime_error);
    ASSERT_TRUE(diary->state().hasValue());
    EXPECT_EQ(ids(diary->state().value()), QStringList({"old"}));
}

TEST_F(DiaryControllersTest, TrashingMovesFilesAndListsTheEntryInTheTrash) {
    const QString file = liveImage("photo.jpg");
    const DiaryEntry entry = stored("e", 1000, {image(file)});
    auto diary = container.read(diaryControllerProvider);
    await(diary->future());
    container.read(trashDiaryControllerProvider);

    await(diary->moveEntryToTrash(entry));
    EXPECT_TRUE(diary->state().value().isEmpty());
    EXPECT_FALSE(container.exists(trashDiaryControllerProvider));
    EXPECT_FALSE(QFile::exists(file));

    auto trash = container.read(trashDiaryControllerProvider);
    const auto trashed = await(trash->future());
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_TRUE(trashed[0].trashedAt.has_value());
    EXPECT_EQ(QFileInfo(trashed[0].media[0].path).absolutePath(), storage->trashImagesDirectory());
    EXPECT_TRUE(QFile::exists(trashed[0].media[0].path));
}

TEST_F(DiaryControllersTest, FailedTrashWriteBringsTheFilesBackAndShowsTheError) {
    const QString file = liveImage("photo.jpg");
    const DiaryEntry entry = stored("e", 1000, {image(file)});
    auto diary = container.read(diaryControllerProvider);
    await(diary->future());
    repository->failSaves = true;

    EXPECT_THROW(await(diary->moveEntryToTrash(entry)), std::runtime_error);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QDir(storage->trashImagesDirectory()).isEmpty());
    ASSERT_TRUE(diary->state().hasError());
    EXPECT_EQ(diary->state().errorMessage(), "disk full");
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
    EXPECT_TRUE(trash->state().value().isEmpty());
    EXPECT_FALSE(container.exists(diaryControllerProvider));

    const auto active = await(container.read(diaryControllerProvider)->future());
    ASSERT_EQ(active.size(), 1);
    EXPECT_FALSE(active[0].trashedAt.has_value());
    const QString restored = active[0].media[0].path;
    EXPECT_EQ(QFileInfo(restored).absolutePath(), storage->imagesDirectory());
    EXPECT_NE(restored, file);
    EXPECT_NE(restored, trashed[0].media[0].path);
    EXPECT_TRUE(QFile::exists(restored));
}

TEST_F(DiaryControllersTest, ClearingTheTrashDeletesFilesAndRows) {
    DiaryEntry entry = stored("e", 1000, {image(liveImage("a.jpg"))});
    entry.trashedAt = QDateTime::fromMSecsSinceEpoch(2000);
    await(database->updateEntry(entry));
    auto trash = container.read(trashDiaryControllerProvider);
    const auto trashed = await(trash->future());

    int changes = 0;
    QObject::connect(trash.get(), &StateHolderBase::stateChanged, [&] { ++changes; });
    await(trash->clearTrash({}));
    EXPECT_EQ(changes, 0);

    await(trash->clearTrash(trashed));
    EXPECT_TRUE(trash->state().value().isEmpty());
    EXPECT_FALSE(QFile::exists(entry.media[0].path));
    EXPECT_TRUE(await(database->listTrashedEntries()).isEmpty());
}

TEST_F(DiaryControllersTest, MoodChangesReachEntriesAndNewMoodsGoLast) {
    stored("e", 1000, {}, "sad");
    stored("c", 2000, {}, "custom_old");
    auto moods = container.read(moodLibraryControllerProvider);
    await(moods->future());
    await(moods->saveMood(DiaryMood{"custom_old", "🐢", "Slow", false, 7}));
    EXPECT_EQ(moods->state().value().last().sortOrder, 7);

    const DiaryMood created = await(moods->createMood(" 🌟 ", " Star "));
    EXPECT_TRUE(created.id.startsWith("custom_"));
    EXPECT_EQ(created.sortOrder, 8);
    EXPECT_EQ(created.label, "Star");
    EXPECT_FALSE(created.isDefault);
    EXPECT_EQ(moods->state().value().last().id, created.id);

    await(moods->saveMood(DiaryMood::byId("sad")->copyWith("😢", "")));
    auto active = await(container.read(diaryControllerProvider)->future());
    EXPECT_EQ(active[1].mood.emoji, "😢");
    EXPECT_EQ(active[0].mood.emoji, "🐢");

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
    await(database->listMoodLibrary());
    // Only an outside edit can empty the library.
    SQLite::Database(DiaryDatabase::defaultPath().toStdString(), SQLite::OPEN_READWRITE)
        .exec("DELETE FROM mood_library;");
    auto moods = container.read(moodLibraryControllerProvider);
    ASSERT_TRUE(await(moods->future()).isEmpty());
    const DiaryMood created = await(moods->createMood("", "Y"));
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
        file.write(QByteArray("not a database at all, just words. ").repeated(30));
    }
    AppContainer container;
    auto diary = container.read(diaryControllerProvider);
    EXPECT_THROW(await(diary->future()), DiaryDatabaseError);
    ASSERT_TRUE(diary->state().hasError());
    EXPECT_TRUE(diary->state().errorMessage().contains("not an SQLite database"));
}

TEST(DiaryProvidersTest, InvalidatingTheDataLayerRebuildsItAndClearsTheTagFilter) {
    AppContainer container;
    auto database = container.read(diaryDatabaseProvider);
    container.read(diaryControllerProvider);
    container.read(trashDiaryControllerProvider);
    container.read(moodLibraryControllerProvider);
    container.read(tagLibraryControllerProvider);
    container.read(selectedTagFilterProvider)->setValue({"#work"});
    auto repository = container.read(diaryRepositoryProvider);

    invalidateDataLayer(container);
    for (const ProviderBase* p : std::initializer_list<const ProviderBase*>{
             &diaryDatabaseProvider, &diaryRepositoryProvider, &diaryControllerProvider,
             &trashDiaryControllerProvider, &moodLibraryControllerProvider, &tagLibraryControllerProvider}) {
        EXPECT_FALSE(container.exists(*p)) << p->name();
    }
    EXPECT_TRUE(container.read(selectedTagFilterProvider)->value().isEmpty());
    EXPECT_NE(container.read(diaryRepositoryProvider), repository);
    EXPECT_EQ(await(container.read(moodLibraryControllerProvider)->future()).size(), 5);
}
