/*
 * Pins down how an AI analysis is read from loosely shaped JSON and written back in one fixed
 * shape. fromJson takes snake-case keys or aliases, and input it cannot use becomes an empty or
 * absent field instead of an exception. toJson writes the snake-case form, which fromJson can read
 * again without loss.
 */
#include "core/domain/diary_entry_ai_analysis.h"

#include <gtest/gtest.h>

using namespace velmora;
using nlohmann::json;

TEST(DiaryEntryAiAnalysisTest, TagsFromOneStringAreSplitTrimmedAndDeduplicated) {
    // The text is cut at the comma, slash and bar. The empty piece between "/" and "|" is dropped,
    // and "work" repeats "Work" apart from case, so the first spelling stays.
    const auto analysis =
        DiaryEntryAiAnalysis::fromJson(json::parse(R"({"suggested_tags":"Work, 学习/|work"})"));
    EXPECT_EQ(analysis.suggestedTags, QStringList({"Work", "学习"}));
}

TEST(DiaryEntryAiAnalysisTest, ReadsAliasesOnlyWhenSnakeKeyIsMissingOrNull) {
    // A null snake key gives way to its alias, while a filled one hides it, as happens to "tags".
    // In the tag list the blank and the number 3 are skipped, and "A" repeats "a".
    const auto analysis = DiaryEntryAiAnalysis::fromJson(json::parse(R"({
        "overview_text": null, "overviewText": "  Alias overview ",
        "suggested_tags": ["  a ", "", 3, "A", "b"], "tags": ["ignored"],
        "emotionalSupportText": "   ",
        "question_suggestion_text": "Ask", "questionSuggestionText": "ignored",
        "analyzedAt": "1700000000000"})"));
    EXPECT_EQ(analysis.overviewText, "Alias overview");
    EXPECT_EQ(analysis.suggestedTags, QStringList({"a", "b"}));
    EXPECT_FALSE(analysis.emotionalSupportText.has_value());
    EXPECT_EQ(analysis.questionSuggestionText, QString("Ask"));
    ASSERT_TRUE(analysis.analyzedAt.has_value());
    EXPECT_EQ(analysis.analyzedAt->toMSecsSinceEpoch(), 1700000000000);
    EXPECT_EQ(analysis.analyzedAt->timeSpec(), Qt::LocalTime);
}

TEST(DiaryEntryAiAnalysisTest, AnalysisTimeReadingRules) {
    struct Case {
        const char* value;
        std::optional<qint64> millis;
    };
    // Each value is JSON source, so string cases carry their own quotes. A fraction is cut off,
    // not rounded, and a string of digits is read as milliseconds. 18446744073709551615 is the
    // largest unsigned 64-bit number; converted to a signed one unchecked it would become -1, a
    // plausible time.
    const Case cases[] = {
        {"1700000000123", 1700000000123},
        {"1700000000123.9", 1700000000123},
        {R"("42")", 42},
        {R"("2024-01-02T03:04:05.006Z")", 1704164645006},
        {R"("not a date")", std::nullopt},
        // 100 million days either side of the epoch is the limit; beyond it the
        // time is absent, never a present but unusable one.
        {"8640000000000000", 8640000000000000},
        {"-8640000000000000", -8640000000000000},
        {"8640000000000001", std::nullopt},
        {"-8640000000000001", std::nullopt},
        {"9223372036854775807", std::nullopt},
        {"-9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"8.7e15", std::nullopt},
        {R"("9223372036854775807")", std::nullopt},
        {R"("-9000000000000000")", std::nullopt},
        {"true", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto analysis = DiaryEntryAiAnalysis::fromJson(
            json::parse(std::string(R"({"analyzed_at":)") + c.value + "}"));
        // ASSERT ends the test on a mismatch, so the dereference for an expected time is reached
        // only when a time was read.
        ASSERT_EQ(analysis.analyzedAt.has_value(), c.millis.has_value()) << c.value;
        if (analysis.analyzedAt) EXPECT_TRUE(analysis.analyzedAt->isValid()) << c.value;
        if (c.millis) EXPECT_EQ(analysis.analyzedAt->toMSecsSinceEpoch(), *c.millis) << c.value;
    }
}

TEST(DiaryEntryAiAnalysisTest, OddValuesNeverThrowAndNumbersBecomeText) {
    const auto analysis = DiaryEntryAiAnalysis::fromJson(
        json::parse(R"({"overview_text": 12, "suggested_tags": 5})"));
    EXPECT_EQ(analysis.overviewText, "12");
    EXPECT_TRUE(analysis.suggestedTags.isEmpty());
    EXPECT_NO_THROW(DiaryEntryAiAnalysis::fromJson(json::parse("[1,2]")));
}

TEST(DiaryEntryAiAnalysisTest, ToJsonHasFiveKeysInOrderAndRoundTrips) {
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = "总结";
    analysis.suggestedTags = {"Work"};
    analysis.questionSuggestionText = QString("Why?");
    analysis.analyzedAt = QDateTime::fromMSecsSinceEpoch(1700000000000);
    // The expected order is not alphabetical, so an object type that sorts its keys, as plain
    // nlohmann::json does, would fail here. An unset optional is written as null, not left out.
    EXPECT_EQ(analysis.toJson().dump(),
              R"({"overview_text":"总结","suggested_tags":["Work"],"emotional_support_text":null,)"
              R"("question_suggestion_text":"Why?","analyzed_at":1700000000000})");
    const auto back = DiaryEntryAiAnalysis::fromJson(analysis.toJson());
    EXPECT_EQ(back.toJson(), analysis.toJson());
}

TEST(DiaryEntryAiAnalysisTest, IsEmptyOnlyWhenEverythingIsBlank) {
    DiaryEntryAiAnalysis analysis;
    // Blank text counts as empty, even in an optional that holds a value.
    analysis.overviewText = "  ";
    analysis.emotionalSupportText = QString(" ");
    EXPECT_TRUE(analysis.isEmpty());
    analysis.suggestedTags = {"x"};
    EXPECT_FALSE(analysis.isEmpty());
}
