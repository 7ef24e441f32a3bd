/*
 * Pins down the pure functions that turn settings and a diary entry into a chat request: the
 * address, the test for an empty entry, the two prompts, the JSON body and the key taken from the
 * environment. No network is involved. The prompts are checked on their own first and then inside
 * the body, where the user prompt is JSON text carried within a JSON string. Most comparisons are
 * exact, so a changed space, line break or key order in the output fails a test.
 */
#include "core/ai/diary_ai_request.h"

#include "comma_decimal_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace velmora {
namespace {

// Sets the four fields these tests vary and leaves the rest of the entry at its defaults. A
// location of nullopt means that none was given, which differs from a blank string, though both
// count as no input.
DiaryEntry entryWith(QString title, QString content, std::optional<QString> location,
                     QStringList tags) {
    DiaryEntry entry;
    entry.title = std::move(title);
    entry.content = std::move(content);
    entry.location = std::move(location);
    entry.tags = std::move(tags);
    return entry;
}

TEST(DiaryAiRequestTest, RequestUrlForms) {
    const struct {
        const char* baseUrl;
        std::optional<QString> url;
    } cases[] = {
        {"https://host/api", QStringLiteral("https://host/api/chat/completions")},
        {"https://host/api/", QStringLiteral("https://host/api/chat/completions")},
        {"https://host/api/chat/completions", QStringLiteral("https://host/api/chat/completions")},
        {"  https://host/v1/  ", QStringLiteral("https://host/v1/chat/completions")},
        // Only the exact ending counts as naming the endpoint.
        {"https://host/api/chat/completions/",
         QStringLiteral("https://host/api/chat/completions/chat/completions")},
        {"https://host/api/completions",
         QStringLiteral("https://host/api/completions/chat/completions")},
        {"", std::nullopt},
        {" \t ", std::nullopt},
    };
    for (const auto& c : cases) {
        // The comparison is between optionals, so a row with nullopt passes only when no address
        // at all comes back.
        EXPECT_EQ(resolveDiaryAiRequestUrl(QString::fromUtf8(c.baseUrl)), c.url) << c.baseUrl;
    }
}

// Whitespace in the title, content or location counts as nothing, while a single filled field of
// the four is enough, be it just a place or one tag.
TEST(DiaryAiRequestTest, InputIsEmptyOnlyWithoutAnyField) {
    const struct {
        DiaryEntry entry;
        bool empty;
    } cases[] = {
        {entryWith("", "", std::nullopt, {}), true},
        {entryWith("  ", " \n\t ", QStringLiteral("   "), {}), true},
        {entryWith("", "", QStringLiteral("Hangzhou"), {}), false},
        {entryWith("Title", "", std::nullopt, {}), false},
        {entryWith("", "text", std::nullopt, {}), false},
        {entryWith("", "", std::nullopt, {QStringLiteral("#tag")}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isDiaryAiInputEmpty(c.entry), c.empty)
            << c.entry.title.toStdString() << "|" << c.entry.content.toStdString();
    }
}

// The three switches are, in order, emotional support, question suggestion and Simplified Chinese.
// The first two each add a key to the list, a line describing that key and a closing line on tone;
// the third swaps the sentence about the language.
TEST(DiaryAiRequestTest, SystemPromptWithEverything) {
    EXPECT_EQ(buildDiaryAiSystemPrompt(true, true, true).toStdString(),
              "You are a diary analysis assistant.\nReturn JSON only.\n"
              "The JSON object must use exactly these keys: \"overview_text\", \"tags\", "
              "\"emotional_support_text\", \"question_suggestion_text\".\n"
              "\"overview_text\" must be a string.\n"
              "\"tags\" must be an array of short strings.\n"
              "\"emotional_support_text\" must combine emotional companionship, comforting reply, "
              "response style, and priority support into one empathetic paragraph.\n"
              "\"question_suggestion_text\" must combine the core trouble and the brief analysis "
              "into one concise empathetic paragraph.\n"
              "Do not include markdown, code fences, or extra fields.\n"
              "Write the overview text and tags in Simplified Chinese unless the diary is clearly "
              "written in another language.\n"
              "The first line of \"overview_text\" should be a concise natural title.\n"
              "After the first line, add a short diary summary in 1-3 sentences.\n"
              "Return 3-6 tags when possible, and avoid duplicates.\n"
              "The emotional-support text should feel warm, emotionally aware, and gently "
              "supportive.\n"
              "Keep the problem-suggestion text empathetic and concise. Avoid lecturing, blame, "
              "pressure, or moralizing.\n");
}

// A part that is switched off loses its text but not its line break. That gives two empty lines
// before "Do not include markdown" and two line breaks after the sentence on tags. Tidying these
// away would change the bytes that are sent.
TEST(DiaryAiRequestTest, SystemPromptWithoutOptionalPartsKeepsTheirEmptyLines) {
    EXPECT_EQ(buildDiaryAiSystemPrompt(false, false, false).toStdString(),
              "You are a diary analysis assistant.\nReturn JSON only.\n"
              "The JSON object must use exactly these keys: \"overview_text\", \"tags\".\n"
              "\"overview_text\" must be a string.\n"
              "\"tags\" must be an array of short strings.\n"
              "\n"
              "\nDo not include markdown, code fences, or extra fields.\n"
              "Write the overview text and tags in the same language as the diary entry. Use "
              "English when the language is unclear.\n"
              "The first line of \"overview_text\" should be a concise natural title.\n"
              "After the first line, add a short diary summary in 1-3 sentences.\n"
              "Return 3-6 tags when possible, and avoid duplicates.\n"
              "\n"
              "\n");
}

// With just the question switched on, the emotional part has to vanish from the key list, the
// descriptions and the tone lines alike, which is why the word is searched for in the whole
// prompt. Its empty line stays, hence the two line breaks after "duplicates.".
TEST(DiaryAiRequestTest, SystemPromptKeyListFollowsTheSwitches) {
    const QString onlyQuestion = buildDiaryAiSystemPrompt(false, true, false);
    EXPECT_TRUE(onlyQuestion.contains(QStringLiteral(
        "exactly these keys: \"overview_text\", \"tags\", \"question_suggestion_text\".\n")));
    EXPECT_FALSE(onlyQuestion.contains(QStringLiteral("emotional")));
    EXPECT_TRUE(onlyQuestion.endsWith(QStringLiteral(
        "duplicates.\n\nKeep the problem-suggestion text empathetic and concise. Avoid lecturing, "
        "blame, pressure, or moralizing.\n")));
}

TEST(DiaryAiRequestTest, UserPromptHoldsTheTrimmedEntry) {
    const DiaryEntry entry =
        entryWith(QStringLiteral(" 周末 "), QStringLiteral(" a\n\"b\" "), std::nullopt,
                  {QStringLiteral(" #x "), QStringLiteral("#y")});
    EXPECT_EQ(buildDiaryAiUserPrompt(entry).toStdString(),
              R"({"task":"Analyze this diary entry and return JSON.","entry":{"title":"周末",)"
              R"("content":"a\n\"b\"","location":"","tags":[" #x ","#y"]}})");
}

// The user prompt is escaped twice, once as JSON and once as a string inside the body. A quote in
// the diary text therefore starts as \" in the prompt and ends as \\\" in the body, and a line
// break ends as \\n. The tab after "happy" is gone because the content was trimmed before either
// step.
TEST(DiaryAiRequestTest, BodyByteForByte) {
    const DiaryEntry entry = entryWith(
        QStringLiteral(" 周末 "), QStringLiteral("Went hiking.\nTired \"but\" happy\t"),
        QStringLiteral(" Hangzhou "), {QStringLiteral("#travel"), QStringLiteral("#family")});
    const QByteArray body = buildDiaryAiRequestBody(QStringLiteral("test-model"),
                                                    buildDiaryAiSystemPrompt(true, false, false),
                                                    buildDiaryAiUserPrompt(entry));
    EXPECT_EQ(
        body.toStdString(),
        R"json({"model":"test-model","temperature":0.2,"max_tokens":700,"messages":[)json"
        R"json({"role":"system","content":"You are a diary analysis assistant.\nReturn JSON only.\n)json"
        R"json(The JSON object must use exactly these keys: \"overview_text\", \"tags\", \"emotional_support_text\".\n)json"
        R"json(\"overview_text\" must be a string.\n\"tags\" must be an array of short strings.\n)json"
        R"json(\"emotional_support_text\" must combine emotional companionship, comforting reply, )json"
        R"json(response style, and priority support into one empathetic paragraph.\n\n)json"
        R"json(Do not include markdown, code fences, or extra fields.\n)json"
        R"json(Write the overview text and tags in the same language as the diary entry. )json"
        R"json(Use English when the language is unclear.\n)json"
        R"json(The first line of \"overview_text\" should be a concise natural title.\n)json"
        R"json(After the first line, add a short diary summary in 1-3 sentences.\n)json"
        R"json(Return 3-6 tags when possible, and avoid duplicates.\n)json"
        R"json(The emotional-support text should feel warm, emotionally aware, and gently supportive.\n\n"},)json"
        R"json({"role":"user","content":"{\"task\":\"Analyze this diary entry and return JSON.\",)json"
        R"json(\"entry\":{\"title\":\"周末\",\"content\":\"Went hiking.\\nTired \\\"but\\\" happy\",)json"
        R"json(\"location\":\"Hangzhou\",\"tags\":[\"#travel\",\"#family\"]}}"}]})json");
}

// The key comes from DIARY_AI_API_KEY, or from DASHSCOPE_API_KEY when the first is unset or blank.
// Either value is trimmed, and two blank values give nullopt, so an empty key is not mistaken for
// a real one.
TEST(DiaryAiRequestTest, LaunchKeyPrefersTheCurrentName) {
    const struct {
        const char* diaryAi;
        const char* dashScope;
        std::optional<QString> key;
    } cases[] = {
        {nullptr, nullptr, std::nullopt},
        {" sk-new ", nullptr, QStringLiteral("sk-new")},
        {nullptr, " sk-old ", QStringLiteral("sk-old")},
        {"sk-new", "sk-old", QStringLiteral("sk-new")},
        // A blank current name does not hide the older one.
        {"  ", "sk-old", QStringLiteral("sk-old")},
        {"", " ", std::nullopt},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        // A null pointer leaves the variable unset, while "" inserts it with an empty value; the
        // rows need both situations.
        if (c.diaryAi)
            environment.insert(QStringLiteral("DIARY_AI_API_KEY"), QString::fromUtf8(c.diaryAi));
        if (c.dashScope)
            environment.insert(QStringLiteral("DASHSCOPE_API_KEY"), QString::fromUtf8(c.dashScope));
        EXPECT_EQ(diaryAiLaunchApiKey(environment), c.key)
            << (c.diaryAi ? c.diaryAi : "-") << " / " << (c.dashScope ? c.dashScope : "-");
    }
}

// The C library's number formatting follows the process locale, and with a decimal comma 0.2 would
// come out as 0,2, which breaks the JSON.
TEST(DiaryAiRequestTest, NumbersIgnoreTheCLocale) {
    QByteArray body;
    {
        // The inner block ends this object's life before the comparison, so the locale is needed
        // just while the body is built.
        test::CommaDecimalLocale german;
        ASSERT_TRUE(german.active()) << "no locale with a decimal comma could be made";
        body = buildDiaryAiRequestBody(QStringLiteral("m"), QStringLiteral("s"), QStringLiteral("u"));
    }
    EXPECT_EQ(
        body.toStdString(),
        R"({"model":"m","temperature":0.2,"max_tokens":700,"messages":[{"role":"system","content":"s"},{"role":"user","content":"u"}]})");
}

}  // namespace
}  // namespace velmora
