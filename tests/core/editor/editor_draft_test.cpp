/*
 * Tests the editor's draft: what it treats as a change, how it resolves tags and moods, and how a
 * save behaves when it fails, overlaps with typing or outlives the draft. The first tests use a
 * draft alone, either new or built from a stored entry. The save tests join a container, database
 * and controller with a repository whose createEntry can be made to fail. There a save goes from
 * the draft through the controller to that repository, and the controller's list shows the
 * outcome.
 */
#include "core/editor/editor_draft.h"

#include "await_support.h"
#include "core/container/app_container.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/data/sqlite_diary_repository.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::await;

namespace {

DiaryMedia photo(const QString& id) {
    DiaryMedia media;
    media.id = id;
    media.type = MediaType::image;
    media.path = "/data/" + id + ".jpg";
    media.addedAt = QDateTime::fromMSecsSinceEpoch(5000);
    media.origin = MediaOrigin::imported;
    return media;
}

DiaryEntry storedEntry() {
    DiaryEntry entry;
    entry.id = "e1";
    entry.title = "Stored title";
    entry.content = "Stored content";
    entry.mood = *DiaryMood::byId("happy");
    entry.createdAt = QDateTime::fromMSecsSinceEpoch(1000);
    entry.location = "Shanghai";
    entry.tags = {"#a", "#b"};
    entry.media = {photo("p1")};
    return entry;
}

TEST(EditorDraftTest, SignatureHasItsKeysInOrder) {
    DiaryEntry entry = storedEntry();
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = "ov";
    analysis.suggestedTags = {"x"};
    analysis.analyzedAt = QDateTime::fromMSecsSinceEpoch(7);
    entry.aiAnalysis = analysis;
    const EditorDraft draft(entry);
    // The signature leaves out the entry's id and creation time, writes absent values as null and
    // gives times as milliseconds since the epoch.
    EXPECT_EQ(draft.currentSignature().toStdString(),
              R"({"title":"Stored title","content":"Stored content","location":"Shanghai",)"
              R"("mood_id":"happy","tags":["#a","#b"],"media":[{"id":"p1","type":"image",)"
              R"("path":"/data/p1.jpg","duration_label":null,"captured_at":null,"added_at":5000,)"
              R"("location":null,"origin":"imported"}],"ai_analysis":{"overview_text":"ov",)"
              R"("suggested_tags":["x"],"emotional_support_text":null,)"
              R"("question_suggestion_text":null,"analyzed_at":7}})");
    EXPECT_TRUE(draft.showAiResult());
    EXPECT_FALSE(draft.hasUnsavedChanges());
}

TEST(EditorDraftTest, WhatCountsAsAnUnsavedChange) {
    struct Case {
        const char* name;
        std::function<void(EditorDraft&)> edit;
        bool unsaved;
    };
    // Each case edits a new draft, so the question is whether the result differs from an untouched
    // one. A blank title counts as nothing, and going back to calm restores the starting mood, but
    // an analysis without content still counts as a change.
    const std::vector<Case> cases = {
        {"nothing", [](EditorDraft&) {}, false},
        {"spaces in the title", [](EditorDraft& d) { d.setTitle("   "); }, false},
        {"a letter", [](EditorDraft& d) { d.setTitle(" a"); }, true},
        {"mood there and back",
         [](EditorDraft& d) {
             d.setMoodId("sad");
             d.setMoodId("calm");
         },
         false},
        {"mood", [](EditorDraft& d) { d.setMoodId("sad"); }, true},
        {"tag removed and added again",
         [](EditorDraft& d) {
             d.createTagFromInput("a");
             d.createTagFromInput("b");
             d.removeTagAt(0);
             d.createTagFromInput("a");
         },
         true},
        {"an attachment", [](EditorDraft& d) { d.appendMedia({photo("p")}); }, true},
        {"an analysis", [](EditorDraft& d) { d.setAiAnalysis(DiaryEntryAiAnalysis{}); }, true},
        {"a running recording counts for leaving",
         [](EditorDraft& d) { d.setRecording(true, QDateTime::currentDateTime()); }, true},
    };
    for (const Case& c : cases) {
        EditorDraft draft(std::nullopt);
        c.edit(draft);
        EXPECT_EQ(draft.needsLeaveQuestion(), c.unsaved) << c.name;
    }
    // The tag case in the table is compared with an empty draft, so it would be unsaved in any
    // order. Here the same two tags are compared with each other: #a, #b turns into #b, #a, and
    // that reordering alone changes the signature.
    EditorDraft tags(std::nullopt);
    tags.createTagFromInput("a");
    tags.createTagFromInput("b");
    const QString before = tags.currentSignature();
    tags.removeTagAt(0);
    tags.createTagFromInput("a");
    EXPECT_NE(tags.currentSignature(), before);
}

TEST(EditorDraftTest, TagRules) {
    EditorDraft draft(std::nullopt);
    EXPECT_TRUE(draft.createTagFromInput("  work  "));
    EXPECT_FALSE(draft.createTagFromInput("#Work"));
    EXPECT_FALSE(draft.createTagFromInput("   "));
    EXPECT_EQ(draft.tags(), QStringList{"#work"});

    EXPECT_EQ(EditorDraft::normalizedAiTags({"work", "#Work", "  ", "life"}),
              (QStringList{"#work", "#life"}));

    EditorDraft upper(std::nullopt);
    upper.createTagFromInput("#WORK");
    upper.createTagFromInput("#other");
    // Toggling finds "#WORK" without regard to case and removes it. The next toggle appends
    // "#work" at the end, in the spelling passed in.
    upper.toggleTag("#work");
    EXPECT_EQ(upper.tags(), QStringList{"#other"});
    upper.toggleTag("#work");
    EXPECT_EQ(upper.tags(), (QStringList{"#other", "#work"}));
}

TEST(EditorDraftTest, MoodResolution) {
    DiaryMood custom;
    custom.id = "sunny";
    custom.emoji = "☀️";
    custom.label = "Sunny";
    EditorDraft draft(std::nullopt);
    draft.setMoodId("sunny");
    EXPECT_EQ(draft.resolveMood({custom}).label, "Sunny");
    draft.setMoodId("sad");
    EXPECT_EQ(draft.resolveMood({custom}).id, "sad");
    // An id found neither in the given list nor among the built-in moods resolves to calm, but the
    // draft keeps the id it was given.
    draft.setMoodId("gone");
    EXPECT_EQ(draft.resolveMood({custom}).id, "calm");
    EXPECT_EQ(draft.moodId(), "gone");
}

TEST(EditorDraftTest, EditsTravelIntoTheTrashButAnEmptyTitleKeepsTheStoredOne) {
    EditorDraft draft(storedEntry());
    // A blank title falls back to the stored one, whereas a blank location clears the place, since
    // an entry may have none.
    draft.setTitle("  ");
    draft.setContent("New content");
    draft.setLocation(" ");
    const DiaryEntry moved = draft.entryForTrash(DiaryMood::defaults());
    EXPECT_EQ(moved.id, "e1");
    EXPECT_EQ(moved.title, "Stored title");
    EXPECT_EQ(moved.content, "New content");
    EXPECT_FALSE(moved.location.has_value());
    EXPECT_EQ(moved.media.size(), 1);
}

TEST(EditorDraftTest, ANewDraftGetsAFreshIdForEveryWholeEntry) {
    EditorDraft draft(std::nullopt);
    // Each call on a new draft makes another id, so code that needs one consistent entry has to
    // call once and keep the result.
    EXPECT_NE(draft.buildDraftEntry({}).id, draft.buildDraftEntry({}).id);
    EXPECT_EQ(EditorDraft(storedEntry()).buildDraftEntry({}).id, "e1");
}

// Stores entries like its base class until fail is set, after which creating throws; updates are
// not affected.
class FailingRepository : public SqliteDiaryRepository {
public:
    using SqliteDiaryRepository::SqliteDiaryRepository;
    bool fail = false;
    QCoro::Task<DiaryEntry> createEntry(QString title, QString content, DiaryMood mood,
                                        std::optional<QString> location, QStringList tags,
                                        QList<DiaryMedia> media,
                                        std::optional<DiaryEntryAiAnalysis> analysis) override {
        // This body is a coroutine, so the exception is held in the returned task and surfaces
        // when that is awaited, not at the call.
        if (fail) throw std::runtime_error("disk full");
        auto task = SqliteDiaryRepository::createEntry(title, content, mood, location, tags,
                                                       media, analysis);
        co_return co_await std::move(task);
    }
};

class EditorDraftSaveTest : public ::testing::Test {
protected:
    // The order matters. Old files are removed before the database is read from the container,
    // because the tests count entries exactly, and the override is in place before the controller
    // is read, so that it works on this repository. Awaiting future() lets the first load finish
    // before a test looks at state().value().
    void SetUp() override {
        QDir(QFileInfo(DiaryDatabase::defaultPath()).absolutePath()).removeRecursively();
        repository = std::make_shared<FailingRepository>(container.read(diaryDatabaseProvider));
        container.overrideWith(diaryRepositoryProvider,
                               std::static_pointer_cast<DiaryRepository>(repository));
        controller = container.read(diaryControllerProvider);
        await(controller->future());
    }
    AppContainer container;
    std::shared_ptr<FailingRepository> repository;
    std::shared_ptr<DiaryController> controller;
};

TEST_F(EditorDraftSaveTest, AFailedSaveKeepsANewDraftNewAndASecondSaveAdds) {
    EditorDraft draft(std::nullopt);
    draft.setTitle("Rain");
    repository->fail = true;
    EXPECT_THROW(await(draft.save(*controller, DiaryMood::defaults())), std::runtime_error);
    // After a failure the draft is neither saving nor tied to an entry, so the next save creates
    // one instead of updating.
    EXPECT_FALSE(draft.isEditing());
    EXPECT_FALSE(draft.isSaving());
    EXPECT_TRUE(draft.hasUnsavedChanges());

    repository->fail = false;
    const DiaryEntry stored = await(draft.save(*controller, DiaryMood::defaults()));
    EXPECT_TRUE(draft.isEditing());
    EXPECT_EQ(draft.entry()->id, stored.id);
    EXPECT_EQ(draft.createdAt(), stored.createdAt);
    EXPECT_FALSE(draft.hasUnsavedChanges());
    EXPECT_EQ(controller->state().value().size(), 1);

    draft.setContent("more");
    // The draft now refers to the stored entry, so this save updates it and the list stays at one.
    await(draft.save(*controller, DiaryMood::defaults()));
    EXPECT_EQ(controller->state().value().size(), 1);
    EXPECT_EQ(controller->state().value().front().content, "more");
}

TEST_F(EditorDraftSaveTest, EditsTypedWhileASaveRunsStayUnsaved) {
    EditorDraft draft(std::nullopt);
    draft.setTitle("Rain");
    auto save = draft.save(*controller, DiaryMood::defaults());
    EXPECT_TRUE(draft.isSaving());
    // The running save already holds "Rain". When it ends, that saved title becomes the baseline,
    // not the current one, so the later text still counts as unsaved.
    draft.setTitle("Rain later");
    await(std::move(save));
    EXPECT_TRUE(draft.hasUnsavedChanges());
    EXPECT_EQ(controller->state().value().front().title, "Rain");
}

TEST_F(EditorDraftSaveTest, ADraftDestroyedWhileItsSaveRunsStillStoresTheEntry) {
    auto* draft = new EditorDraft(std::nullopt);
    draft->setTitle("Kept");
    auto save = draft->save(*controller, DiaryMood::defaults());
    // With the draft gone before the await, the rest of the save can't rely on its members; the
    // title has to travel in the task's own data.
    delete draft;
    await(std::move(save));
    EXPECT_EQ(controller->state().value().front().title, "Kept");
}

}  // namespace
