/*
 * Runs the repository's create, update, save, delete and list calls against a DiaryDatabase that
 * each test builds for itself. The calls are coroutines, and await hands back their result or lets
 * their exception out. Many checks are made twice, on the entry a call returns and on the one a
 * later listing reads back, so a value cleaned in memory but not stored is noticed.
 */
#include "core/data/sqlite_diary_repository.h"

#include "await_support.h"
#include "core/data/diary_database.h"
#include "fake_platform_services.h"

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::await;

TEST(SqliteDiaryRepositoryTest, CreatingCleansTheInput) {
    auto database = std::make_shared<DiaryDatabase>();
    // The repository gets the generator's address, so the generator is declared first and outlives
    // it.
    test::SequentialUuidGenerator uuid;
    SqliteDiaryRepository repository(database, &uuid);
    // Taken before the call because the repository stamps the creation time itself, and the test
    // can bound it from below.
    const auto before = QDateTime::currentDateTime();
    const DiaryEntry created =
        await(repository.createEntry("   ", "  text \n", *DiaryMood::byId("calm"), QString("   "),
                                     {"work", "  #Work ", "", "#life"}, {}, std::nullopt));
    EXPECT_EQ(created.id, "00000000-0000-4000-8000-000000000001");
    EXPECT_EQ(created.title, "Untitled entry");
    EXPECT_EQ(created.content, "text");
    EXPECT_FALSE(created.location.has_value());
    // "work" gains its "#", "  #Work " is the same tag once trimmed and compared without case, and
    // the empty string is dropped, so two of four remain.
    EXPECT_EQ(created.tags, QStringList({"#work", "#life"}));
    EXPECT_GE(created.createdAt, before);
    EXPECT_FALSE(created.trashedAt.has_value());

    const auto stored = await(repository.listEntries());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].title, "Untitled entry");
    EXPECT_EQ(stored[0].tags, created.tags);
    EXPECT_EQ(stored[0].createdAt, created.createdAt);
}

TEST(SqliteDiaryRepositoryTest, UpdatingClearsABlankPlaceAndKeepsTimes) {
    auto database = std::make_shared<DiaryDatabase>();
    SqliteDiaryRepository repository(database);
    const DiaryMood mood = *DiaryMood::byId("happy");
    DiaryEntry entry =
        await(repository.createEntry("T", "C", mood, QString(" Rome "), {}, {}, std::nullopt));
    EXPECT_EQ(entry.location, QString("Rome"));
    // The trash time is what makes the saved entry show up in listTrashedEntries below.
    entry = entry.copyWith({}, {.trashedAt = QDateTime::fromMSecsSinceEpoch(5000)});
    await(repository.saveEntry(entry));

    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = "o";
    const DiaryEntry updated =
        await(repository.updateEntry(entry, " New ", "C", mood, QString(" "), {"x"}, {}, analysis));
    EXPECT_EQ(updated.title, "New");
    EXPECT_FALSE(updated.location.has_value());
    EXPECT_EQ(updated.createdAt, entry.createdAt);
    EXPECT_EQ(updated.trashedAt, entry.trashedAt);
    EXPECT_TRUE(updated.aiAnalysis.has_value());

    const auto trashed = await(repository.listTrashedEntries());
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_FALSE(trashed[0].location.has_value());
    EXPECT_EQ(trashed[0].trashedAt->toMSecsSinceEpoch(), 5000);
    EXPECT_EQ(trashed[0].tags, QStringList({"#x"}));

    // Passing no analysis removes the stored one, so a caller that wants to keep it must pass it
    // again.
    const DiaryEntry cleared = await(
        repository.updateEntry(updated, "New", "C", mood, std::nullopt, {}, {}, std::nullopt));
    EXPECT_FALSE(cleared.aiAnalysis.has_value());
    EXPECT_FALSE(await(repository.listTrashedEntries())[0].aiAnalysis.has_value());
}

TEST(SqliteDiaryRepositoryTest, WritesToADeletedEntryFailWhileNewEntriesStillSave) {
    auto database = std::make_shared<DiaryDatabase>();
    SqliteDiaryRepository repository(database);
    const DiaryMood mood = *DiaryMood::byId("calm");
    const DiaryEntry entry =
        await(repository.createEntry("T", "C", mood, std::nullopt, {}, {}, std::nullopt));
    await(repository.deleteEntry(entry.id));

    // Saving does not insert a missing row: both writes to the deleted id throw, and the loop
    // after them checks that neither brought the entry back.
    EXPECT_THROW(await(repository.saveEntry(entry)), DiaryDatabaseError);
    EXPECT_THROW(
        await(repository.updateEntry(entry, "New", "C", mood, std::nullopt, {}, {}, std::nullopt)),
        DiaryDatabaseError);
    for (const auto& stored : await(repository.listEntries())) EXPECT_NE(stored.id, entry.id);

    const DiaryEntry fresh =
        await(repository.createEntry("Fresh", "C", mood, std::nullopt, {}, {}, std::nullopt));
    bool found = false;
    for (const auto& stored : await(repository.listEntries()))
        found = found || stored.id == fresh.id;
    EXPECT_TRUE(found);
}
