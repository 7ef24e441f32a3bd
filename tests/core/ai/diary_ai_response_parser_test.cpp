/*
 * Feeds hand-made chat-completions bodies to the parser and checks the analysis that comes out, or
 * that none does. An answer passes through several layers: the body is JSON, its first choice
 * holds a message, the message content is text or a list of parts, and that text contains another
 * JSON object with the analysis. The tests go through these layers and then through the rules for
 * tags and for older or alternative field names. The last one collects answers that must be
 * refused at one layer or another.
 */
#include "core/ai/diary_ai_response_parser.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velmora {
namespace {

// A chat-completions body whose first choice holds this message content.
QByteArray answerWith(const nlohmann::json& content) {
    // The doubled braces are needed: nlohmann reads a list of string-and-value pairs as an object,
    // so it takes one more pair of braces around that object to make "choices" an array with one
    // element.
    const nlohmann::json body = {
        {"id", "x"},
        {"choices", {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", content}}}}}}};
    return QByteArray::fromStdString(body.dump());
}

// The string becomes a JSON string value and is not parsed, so quotes and line breaks inside it
// are escaped by dump and come back unchanged when the body is read.
QByteArray answerWithText(const std::string& content) {
    return answerWith(content);
}

// A row may leave out trailing fields. An optional text left out is nullopt, and the check then
// demands that the parser found none; it does not skip the field.
struct Expected {
    QString overview;
    QStringList tags;
    std::optional<QString> emotional;
    std::optional<QString> question;
};

// The assertion leaves this helper when there is no analysis, which keeps the lines below from
// reading an empty optional. The label tells which row of a table failed.
void expectAnalysis(const QByteArray& body, const Expected& expected, const std::string& label) {
    const auto analysis = parseDiaryAiSuggestion(body);
    ASSERT_TRUE(analysis.has_value()) << label;
    EXPECT_EQ(analysis->overviewText, expected.overview) << label;
    EXPECT_EQ(analysis->suggestedTags, expected.tags) << label;
    EXPECT_EQ(analysis->emotionalSupportText, expected.emotional) << label;
    EXPECT_EQ(analysis->questionSuggestionText, expected.question) << label;
    // The parser leaves the time of the analysis unset.
    EXPECT_FALSE(analysis->analyzedAt.has_value()) << label;
}

// Code fences and prose around the object must not matter, nor must the lone opening brace after
// it in the fourth row. The overview is trimmed at its ends and keeps its inner line break.
TEST(DiaryAiResponseParserTest, FindsTheObjectInsideTheContent) {
    const std::string object = R"({"overview_text":" Hike\nA long walk. ","tags":["walk"]})";
    const struct {
        const char* label;
        std::string content;
    } cases[] = {
        {"bare", object},
        {"fenced", "```json\n" + object + "\n```"},
        {"plain fence", "```\n" + object + "\n```\n"},
        {"prose before and after", "Here is the analysis:\n" + object + "\nHope this helps {:"},
        {"padded", "\n\n   " + object + "   \n"},
    };
    for (const auto& c : cases) {
        expectAnalysis(answerWithText(c.content),
                       {QStringLiteral("Hike\nA long walk."), {QStringLiteral("walk")}}, c.label);
    }
}

// The cut runs through the middle of a word group, so "Sea " and "breeze" give "Sea breeze" only
// if each part keeps its own spaces. Trimming applies to the joined text. Entries that are no
// objects or whose text is no string are passed over without spoiling the rest.
TEST(DiaryAiResponseParserTest, ContentGivenAsPartsIsJoinedWithoutSeparator) {
    const nlohmann::json parts = nlohmann::json::array({
        {{"type", "text"}, {"text", "  {\"overview_text\":\"Sea "}},
        {{"type", "image"}, {"url", "x"}},
        "a plain string is not a part",
        {{"type", "text"}, {"text", ""}},
        {{"type", "text"}, {"text", 7}},
        {{"type", "text"}, {"text", "breeze\",\"tags\":\"a|b\"}  "}},
    });
    expectAnalysis(answerWith(parts),
                   {QStringLiteral("Sea breeze"), {QStringLiteral("a"), QStringLiteral("b")}},
                   "parts");
    EXPECT_EQ(extractDiaryAiMessageContent(answerWith(parts)),
              QStringLiteral("{\"overview_text\":\"Sea breeze\",\"tags\":\"a|b\"}"));
}

// Tags may come as a list or as one string split at commas, slashes, bars and line breaks. Each is
// trimmed, loses its leading hashes, and is dropped if empty or already present in another case;
// the first spelling stays. "#Travel, travel/work|Work" thus gives Travel and work. Trimming comes
// before the hashes go, so " ## c " ends as " c" with its inner space. The limit of six counts
// what remains, so "A" and "#a" use up no place.
TEST(DiaryAiResponseParserTest, TagRules) {
    const struct {
        const char* label;
        nlohmann::json tags;
        QStringList expected;
    } cases[] = {
        {"string with every separator",
         "#Travel, travel/work|Work\nfamily",
         {QStringLiteral("Travel"), QStringLiteral("work"), QStringLiteral("family")}},
        {"runs of separators and leading hashes",
         "##a,,//b|\n| ## c ",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" c")}},
        {"seven distinct keep six",
         {"1", "2", "3", "4", "5", "6", "7"},
         {"1", "2", "3", "4", "5", "6"}},
        {"duplicates do not count towards six",
         {"a", "A", "#a", "b", "c", "d", "e", "f", "g"},
         {"a", "b", "c", "d", "e", "f"}},
        {"non-strings skipped",
         {1, "x", nullptr, {{"k", "v"}}, " #Y ", "#"},
         {QStringLiteral("x"), QStringLiteral("Y")}},
        {"a number", 5, {}},
        {"an object", {{"a", "b"}}, {}},
    };
    for (const auto& c : cases) {
        const nlohmann::json object = {{"overview_text", "o"}, {"tags", c.tags}};
        expectAnalysis(answerWithText(object.dump()), {QStringLiteral("o"), c.expected}, c.label);
    }
}

// A usable overview text wins; otherwise title and summary are joined by a line break, or
// whichever exists is taken. The camel-case name is looked at when the first name is null, but a
// value of a wrong type there hides it, so 5 leads on to the title. The older section keys serve
// when the newer key gives nothing, and blank pieces are left out before joining.
TEST(DiaryAiResponseParserTest, FieldFallbacks) {
    const struct {
        const char* label;
        const char* object;
        Expected expected;
    } cases[] = {
        {"title and summary",
         R"({"title":" Day ","summary":" Calm. "})",
         {QStringLiteral("Day\nCalm.")}},
        {"only a summary", R"({"overview_text":" ","summary":"Calm."})", {QStringLiteral("Calm.")}},
        {"only a title", R"({"title":"Day","summary":3})", {QStringLiteral("Day")}},
        {"camel case used when the first name is null",
         R"({"overview_text":null,"overviewText":"C"})",
         {QStringLiteral("C")}},
        {"a non-string first name hides the second",
         R"({"overview_text":5,"overviewText":"C","title":"T"})",
         {QStringLiteral("T")}},
        {"optional texts",
         R"({"overview_text":"o","emotional_support_text":" warm ","questionSuggestionText":" q "})",
         {QStringLiteral("o"), {}, QStringLiteral("warm"), QStringLiteral("q")}},
        {"older section keys joined by a blank line",
         R"({"overview_text":"o","emotion_category":"sad","companionStyle":" ","comfort_reply":"here",)"
         R"("priority_feedback":"rest","distress_identification":"work","problemAnalysis":"too much"})",
         {QStringLiteral("o"),
          {},
          QStringLiteral("sad\n\nhere\n\nrest"),
          QStringLiteral("work\n\ntoo much")}},
        {"primary section wins over the older keys",
         R"({"overview_text":"o","emotional_support_text":"new","comfort_reply":"old"})",
         {QStringLiteral("o"), {}, QStringLiteral("new")}},
        {"blank sections are absent",
         R"({"overview_text":"o","emotional_support_text":"  ","problem_analysis":[]})",
         {QStringLiteral("o")}},
    };
    for (const auto& c : cases) expectAnalysis(answerWithText(c.object), c.expected, c.label);
}

// An object without known fields is still a readable answer at this level. The service is the one
// that turns an empty analysis into a failure.
TEST(DiaryAiResponseParserTest, AnEmptyObjectParsesToAnEmptyAnalysis) {
    const auto analysis = parseDiaryAiSuggestion(answerWithText("{}"));
    ASSERT_TRUE(analysis.has_value());
    EXPECT_TRUE(analysis->isEmpty());
}

// Refusal is a plain nullopt, including for 200,000 nested brackets, which must not exhaust the
// stack. In the row with a JSON list the object between the braces would parse by itself, yet the
// answer is refused because the content as a whole is JSON of another kind.
TEST(DiaryAiResponseParserTest, UnreadableAnswersGiveNothing) {
    const std::string deep(200'000, '[');
    const struct {
        const char* label;
        QByteArray body;
    } cases[] = {
        {"not JSON", "<html>Bad gateway</html>"},
        {"empty", ""},
        {"cut off", R"({"choices":[{"message":{"content":"{}")"},
        {"an array", "[]"},
        {"no choices", R"({"error":{"message":"quota"}})"},
        {"choices not a list", R"({"choices":{"message":{"content":"{}"}}})"},
        {"no choice", R"({"choices":[]})"},
        {"choice not an object", R"({"choices":["{}"]})"},
        {"message not an object", R"({"choices":[{"message":"{}"}]})"},
        {"content a number", R"({"choices":[{"message":{"content":42}}]})"},
        {"content missing", R"({"choices":[{"message":{}}]})"},
        {"content blank", answerWithText(" \n ")},
        {"parts without text",
         answerWith(nlohmann::json::array({{{"text", "  "}}, {{"type", "text"}}}))},
        {"content without braces", answerWithText("I cannot help with that.")},
        {"braces in the wrong order", answerWithText("} then {")},
        {"braces around non-JSON", answerWithText("see {this} and {that}")},
        {"content that is a JSON list", answerWithText(R"([{"overview_text":"o"}])")},
        {"content that is a JSON string", answerWithText(R"("{\"overview_text\":\"o\"}")")},
        {"invalid UTF-8",
         QByteArray(R"({"choices":[{"message":{"content":"{\"overview_text\":\")") + "\xff\xfe" +
             R"(\"}"}}]})"},
        {"deeply nested", QByteArray::fromStdString(deep)},
        {"deep inside the content", answerWithText("{" + deep + "}")},
    };
    for (const auto& c : cases) EXPECT_FALSE(parseDiaryAiSuggestion(c.body).has_value()) << c.label;
}

}  // namespace
}  // namespace velmora
