/*
 * Checks the value types around a diary entry: copying with changes, the built-in moods, tag
 * clean-up and the duration label. The copy tests start from a sample whose optional location and
 * analysis are both filled, so that keeping, clearing and replacing a field give different
 * results.
 */
#include "core/domain/diary_entry.h"
#include "core/domain/tag_normalization.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
DiaryEntry sampleEntry() {
    DiaryEntry entry;
    entry.id = "e1";
    entry.title = "Title";
    entry.content = "Body";
    entry.mood = *DiaryMood::byId("happy");
    entry.createdAt = QDateTime::fromMSecsSinceEpoch(1000);
    entry.location = QString("Paris");
    entry.tags = {"#a"};
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = "o";
    entry.aiAnalysis = analysis;
    return entry;
}
}  // namespace

TEST(DiaryEntryTest, CopyWithKeepsSetsAndClearsOptionalFields) {
    const DiaryEntry entry = sampleEntry();

    const DiaryEntry kept = entry.copyWith({});
    EXPECT_EQ(kept.location, QString("Paris"));
    EXPECT_TRUE(kept.aiAnalysis.has_value());
    EXPECT_EQ(kept.title, "Title");

    // A field left out keeps its value, while one named with nullopt is cleared. Designated
    // initializers must follow the order in which the struct declares its members.
    const DiaryEntry cleared = entry.copyWith({}, {.location = std::nullopt, .aiAnalysis = std::nullopt});
    EXPECT_FALSE(cleared.location.has_value());
    EXPECT_FALSE(cleared.aiAnalysis.has_value());

    const QDateTime trashed = QDateTime::fromMSecsSinceEpoch(5000);
    const DiaryEntry changed =
        entry.copyWith({}, {.title = QString("New"), .location = QString("Rome"), .trashedAt = trashed});
    EXPECT_EQ(changed.title, "New");
    EXPECT_EQ(changed.location, QString("Rome"));
    EXPECT_EQ(changed.trashedAt, trashed);
    EXPECT_EQ(changed.id, entry.id);
    EXPECT_EQ(changed.createdAt, entry.createdAt);
}

TEST(DiaryEntryTest, CopyWithAlwaysReplacesTheAttachments) {
    DiaryEntry entry = sampleEntry();
    entry.media = {DiaryMedia{.id = "m1", .path = "/a.jpg"}};
    // The first argument is the whole new attachment list, so a caller that means to keep the
    // media must pass it in again.
    EXPECT_TRUE(entry.copyWith({}).media.isEmpty());
}

TEST(DiaryMoodTest, ByIdLooksOnlyAtBuiltInMoods) {
    ASSERT_EQ(DiaryMood::defaults().size(), 5);
    EXPECT_EQ(DiaryMood::byId("neutral")->emoji, "🙂");
    EXPECT_EQ(DiaryMood::byId("angry")->sortOrder, 4);
    EXPECT_FALSE(DiaryMood::byId("custom_123").has_value());
    // The copy takes a new emoji and label but keeps the id and the isDefault mark.
    const DiaryMood edited = DiaryMood::byId("sad")->copyWith("😢", "Blue");
    EXPECT_EQ(edited.id, "sad");
    EXPECT_TRUE(edited.isDefault);
    EXPECT_EQ(edited.label, "Blue");
}

TEST(TagNormalizationTest, TrimsPrefixesAndDropsCaseDuplicates) {
    EXPECT_EQ(normalizeTags({"work", "  #Work ", "", "#life", "   "}), QStringList({"#work", "#life"}));
}

TEST(DiaryMediaTest, DurationLabelPadsMinutesAndSeconds) {
    EXPECT_EQ(formatDurationLabel(5), "00:05");
    // 6001 seconds is 100 * 60 + 1; minutes run past 59 because the label has no hours part.
    EXPECT_EQ(formatDurationLabel(6001), "100:01");
}
