/*
 * Runs the diary analysis service from the settings file to the finished result, against a local
 * fake chat server that records requests and plays back prepared answers. A typical test writes a
 * configuration, tells the server what to answer, runs one analysis to its end and then looks at
 * both the result and the recorded requests. The failure tests sort outcomes by where they arise:
 * before sending, in transport, by HTTP status, or in reading the answer. The last test covers the
 * sentences shown to the user for these outcomes.
 */
#include "core/ai/diary_ai_failure_message.h"
#include "core/ai/diary_ai_providers.h"
#include "core/ai/diary_ai_request.h"
#include "core/settings/settings_providers.h"

#include "fake_chat_server.h"
#include "settings_folder_fixture.h"
#include "test_support.h"

#include <QTcpServer>

#include <nlohmann/json.hpp>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::FakeChatServer;

// For tests that have to run into the time limit, so that waiting for it stays short.
constexpr auto shortLimit = 300ms;

// The spaces around the title and the quotes and line break in the content make trimming and
// escaping visible in the request that is sent.
DiaryEntry hikingEntry() {
    DiaryEntry entry;
    entry.title = QStringLiteral(" 周末 ");
    entry.content = QStringLiteral("Went hiking.\nTired \"but\" happy");
    entry.location = QStringLiteral("Hangzhou");
    entry.tags = {QStringLiteral("#travel")};
    return entry;
}

QByteArray answerWithText(const std::string& content) {
    const nlohmann::json body = {
        {"choices", {{{"message", {{"role", "assistant"}, {"content", content}}}}}}};
    return QByteArray::fromStdString(body.dump());
}

// Stands for a successful exchange wherever the answer itself is not under test. Some tests also
// send it with an error status or cut short, to show that a readable body does not rescue a failed
// exchange.
const QByteArray goodAnswer =
    answerWithText(R"({"overview_text":"Hike\nA long walk.","tags":["walk"]})");

// Gives assertion messages a readable outcome, such as the failure's name followed by 429, instead
// of a bare comparison of enum values.
std::string failureLabel(const DiaryAiResult& result) {
    if (result.success) return "success";
    std::string label = result.failure ? toName(*result.failure).toStdString() : "none";
    if (result.statusCode) label += " " + std::to_string(*result.statusCode);
    return label;
}

// Each test gets a settings folder, a container and a server. Settings reach the service through
// the file, as they would in the program, and not through its constructor, which takes just the
// container, the launch key and the limit.
class DiaryAiServiceTest : public test::SettingsFolderTest {
protected:
    void useConfig(const QByteArray& baseUrl, const QByteArray& model = "test-model",
                   const QByteArray& key = "sk-test") {
        // The custom preset is what makes the address and model in the file count; the rows with a
        // blank one expect a configuration failure.
        nlohmann::ordered_json json = {{"ai_provider_preset", "custom"},
                                       {"ai_base_url", baseUrl.toStdString()},
                                       {"ai_model", model.toStdString()}};
        // An empty key is left out of the file altogether, which is how a test asks for a
        // configuration without a key.
        if (!key.isEmpty()) json["ai_api_key"] = key.toStdString();
        writeRaw(DiaryAiSettingsStorage::fileName, QByteArray::fromStdString(json.dump()));
    }

    DiaryAiResult analyze(const DiaryEntry& entry = hikingEntry(),
                          std::chrono::milliseconds limit = DiaryAiService::defaultTimeLimit,
                          std::optional<QString> launchKey = std::nullopt, bool emotional = true,
                          bool question = false, bool chinese = false) {
        // A fresh service for each call, kept alive until the awaited result is there. The
        // container is shared, so a configuration already loaded into it carries over from one
        // call to the next.
        DiaryAiService service(m_container, std::move(launchKey), limit);
        return test::await(service.analyzeEntry(entry, emotional, question, chinese));
    }

    AppContainer m_container;
    FakeChatServer m_server;
};

// Three ways of writing the base address have to end at the same path. The body is compared with
// the one the request functions build, so this test checks that the service hands them the right
// model, switches and entry.
TEST_F(DiaryAiServiceTest, PostsTheBodyAndHeadersToTheResolvedAddress) {
    for (const char* suffix : {"/api", "/api/", "/api/chat/completions"}) {
        useConfig(m_server.origin() + suffix);
        m_server.respond(200, goodAnswer);
        const auto result = analyze();
        EXPECT_TRUE(result.success) << suffix << ": " << failureLabel(result);
    }
    ASSERT_EQ(m_server.requests().size(), 3);
    // The switches here repeat the defaults of analyze(): emotional support on, question off,
    // Chinese off. Changing one side means changing the other.
    const QByteArray expectedBody = buildDiaryAiRequestBody(
        QStringLiteral("test-model"), buildDiaryAiSystemPrompt(true, false, false),
        buildDiaryAiUserPrompt(hikingEntry()));
    for (const auto& request : m_server.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/api/chat/completions");
        EXPECT_EQ(request.headers.value("authorization"), "Bearer sk-test");
        // Compares just the beginning, so a charset parameter after the media type is accepted.
        EXPECT_TRUE(request.headers.value("content-type").startsWith("application/json"));
        EXPECT_EQ(request.body.toStdString(), expectedBody.toStdString());
    }
    // The exact bytes of this body are checked in the request tests; here the
    // beginning and the user message show they are what goes on the wire.
    EXPECT_TRUE(m_server.requests().first().body.startsWith(
        R"({"model":"test-model","temperature":0.2,"max_tokens":700,"messages":[{"role":"system","content":"You are a diary analysis assistant.\n)"));
    EXPECT_TRUE(m_server.requests().first().body.endsWith(
        R"json({"role":"user","content":"{\"task\":\"Analyze this diary entry and return JSON.\",\"entry\":{\"title\":\"周末\",\"content\":\"Went hiking.\\nTired \\\"but\\\" happy\",\"location\":\"Hangzhou\",\"tags\":[\"#travel\"]}}"}]})json"));
}

// The parser's rules are tested elsewhere; here the same object arrives in four wrappings and has
// to come through the service as the same analysis. A success carries neither a failure nor a
// status code.
TEST_F(DiaryAiServiceTest, ReadsTheAnswerInEveryForm) {
    useConfig(m_server.origin() + "/v1/");
    const std::string object =
        R"({"overview_text":"Hike\nA long walk.","tags":"#Walk, walk/hills","emotional_support_text":"Rest well."})";
    // The cut after 20 characters falls inside a word, leaving {"overview_text":"Hi and ke\nA long
    // walk. and so on. Neither half is valid JSON, so the parts have to be joined before parsing.
    const nlohmann::json parts =
        nlohmann::json::array({{{"type", "text"}, {"text", object.substr(0, 20)}},
                               {{"type", "text"}, {"text", object.substr(20)}}});
    const nlohmann::json partsBody = {{"choices", {{{"message", {{"content", parts}}}}}}};
    const struct {
        const char* label;
        QByteArray body;
    } cases[] = {
        {"plain", answerWithText(object)},
        {"fenced", answerWithText("```json\n" + object + "\n```")},
        {"prose", answerWithText("Sure! Here you go:\n" + object)},
        {"parts", QByteArray::fromStdString(partsBody.dump())},
    };
    for (const auto& c : cases) {
        m_server.respond(200, c.body);
        const auto result = analyze();
        ASSERT_TRUE(result.success) << c.label << ": " << failureLabel(result);
        ASSERT_TRUE(result.analysis.has_value());
        EXPECT_EQ(result.analysis->overviewText, QStringLiteral("Hike\nA long walk.")) << c.label;
        // "#Walk, walk/hills" splits into three tags, and the second is dropped as a repeat of the
        // first in another case.
        EXPECT_EQ(result.analysis->suggestedTags,
                  (QStringList{QStringLiteral("Walk"), QStringLiteral("hills")}))
            << c.label;
        EXPECT_EQ(result.analysis->emotionalSupportText, QStringLiteral("Rest well.")) << c.label;
        EXPECT_EQ(result.analysis->questionSuggestionText, std::nullopt) << c.label;
        EXPECT_FALSE(result.analysis->analyzedAt.has_value()) << c.label;
        EXPECT_FALSE(result.failure.has_value()) << c.label;
        EXPECT_FALSE(result.statusCode.has_value()) << c.label;
    }
}

// The status is judged before the body: 500 with a perfectly good answer is still a failed request
// and keeps its code. A 2xx status with nothing usable, such as 204 or an empty object, is an
// invalid response and carries no code, since the exchange itself went well.
TEST_F(DiaryAiServiceTest, StatusesAndUnreadableAnswers) {
    useConfig(m_server.origin() + "/v1");
    const struct {
        const char* label;
        int status;
        QByteArray body;
        DiaryAiFailure failure;
        std::optional<int> code;
    } cases[] = {
        {"unauthorized", 401, R"({"error":"bad key"})", DiaryAiFailure::requestFailed, 401},
        {"rate limited", 429, "", DiaryAiFailure::requestFailed, 429},
        {"server error with a good body", 500, goodAnswer, DiaryAiFailure::requestFailed, 500},
        {"empty object", 200, answerWithText("{}"), DiaryAiFailure::invalidResponse, std::nullopt},
        {"malformed JSON", 200, R"({"choices":[)", DiaryAiFailure::invalidResponse, std::nullopt},
        {"wrong types", 200, R"({"choices":[{"message":{"content":{"overview_text":"o"}}}]})",
         DiaryAiFailure::invalidResponse, std::nullopt},
        {"no content", 204, "", DiaryAiFailure::invalidResponse, std::nullopt},
    };
    for (const auto& c : cases) {
        m_server.respond(c.status, c.body);
        const auto result = analyze();
        EXPECT_FALSE(result.success) << c.label;
        EXPECT_FALSE(result.analysis.has_value()) << c.label;
        EXPECT_EQ(result.failure, c.failure) << c.label << ": " << failureLabel(result);
        EXPECT_EQ(result.statusCode, c.code) << c.label;
    }
}

// Following a redirect would carry the bearer key to whatever host the Location header names. The
// redirect is therefore taken as the final answer, and having no readable body it counts as an
// invalid response.
TEST_F(DiaryAiServiceTest, ARedirectIsAnAnswerAndTheKeyStaysWithTheConfiguredHost) {
    FakeChatServer elsewhere;
    elsewhere.respond(200, goodAnswer);
    useConfig(m_server.origin() + "/v1");
    for (int status : {301, 302, 307, 308}) {
        // The header text is passed as raw lines, so it brings its own line ending.
        m_server.respond(status, "",
                         "Location: " + elsewhere.origin() + "/v1/chat/completions\r\n");
        const auto result = analyze();
        EXPECT_EQ(result.failure, DiaryAiFailure::invalidResponse)
            << status << ": " << failureLabel(result);
        EXPECT_EQ(result.statusCode, std::nullopt) << status;
    }
    // Four statuses, four requests: none was repeated here, and the other server saw nothing.
    EXPECT_EQ(m_server.requests().size(), 4);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// The cap has to hold whether the size is announced or comes to light while reading. Giving up is
// a failed request without a code, unless the status was an error already, in which case the code
// is kept.
TEST_F(DiaryAiServiceTest, AnOversizedAnswerIsAbandoned) {
    useConfig(m_server.origin() + "/v1");
    // A valid answer padded past the cap: read in full it would be a success.
    nlohmann::json padded = nlohmann::json::parse(goodAnswer.toStdString());
    padded["padding"] = std::string(DiaryAiService::maxResponseBytes, 'x');
    const QByteArray big = QByteArray::fromStdString(padded.dump());
    // Ends without the blank line that closes the headers, so that each row can add a length or
    // leave it out.
    const QByteArray head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
    const struct {
        const char* label;
        QByteArray raw;
        std::optional<int> code;
    } cases[] = {
        {"announced length",
         head + "Content-Length: " + QByteArray::number(big.size()) + "\r\n\r\n" + big,
         std::nullopt},
        {"length unknown until the connection closes", head + "\r\n" + big, std::nullopt},
        {"error status keeps its code", "HTTP/1.1 503 Busy\r\nConnection: close\r\n\r\n" + big,
         503},
    };
    for (const auto& c : cases) {
        m_server.respondRaw(c.raw);
        const auto result = analyze();
        EXPECT_EQ(result.failure, DiaryAiFailure::requestFailed)
            << c.label << ": " << failureLabel(result);
        EXPECT_EQ(result.statusCode, c.code) << c.label;
    }
    // Just under the cap is still read.
    padded["padding"] = std::string(DiaryAiService::maxResponseBytes - goodAnswer.size() - 64, 'x');
    m_server.respond(200, QByteArray::fromStdString(padded.dump()));
    EXPECT_TRUE(analyze().success);
}

// Running out of time is reported like any other transport failure, without a code, even when a
// 200 status had already arrived as in the second row.
TEST_F(DiaryAiServiceTest, TheTimeLimitCoversTheWholeExchange) {
    useConfig(m_server.origin() + "/v1");
    const struct {
        const char* label;
        std::function<void()> arrange;
    } cases[] = {
        {"no answer at all", [&] { m_server.neverAnswer(); }},
        // Bytes keep the connection busy, so only a limit on the whole
        // exchange (not on inactivity) ends it.
        {"headers then a body that never completes",
         [&] {
             // Promises 100000 bytes and sends 11, so the client goes on waiting for the rest.
             m_server.respondRaw("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n{\"choices\":");
         }},
    };
    for (const auto& c : cases) {
        c.arrange();
        const auto result = analyze(hikingEntry(), shortLimit);
        EXPECT_EQ(result.failure, DiaryAiFailure::requestFailed)
            << c.label << ": " << failureLabel(result);
        EXPECT_EQ(result.statusCode, std::nullopt) << c.label;
    }
}

// Whatever goes wrong below HTTP ends as a failed request without a code. In the last row the
// status is 200 and the JSON is complete, but fewer bytes came than were announced, so the answer
// must not be accepted.
TEST_F(DiaryAiServiceTest, TransportFailuresCarryNoCode) {
    // Listening on port 0 makes the system pick a free port. Once the listener is closed nobody
    // answers there, which gives an address that refuses connections.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    const struct {
        const char* label;
        QByteArray baseUrl;
        std::function<void()> arrange;
    } cases[] = {
        {"connection refused", "http://127.0.0.1:" + QByteArray::number(port) + "/v1", [] {}},
        {"closed without a word", m_server.origin() + "/v1", [&] { m_server.respondRaw(""); }},
        {"not HTTP", m_server.origin() + "/v1",
         [&] { m_server.respondRaw("SSH-2.0-OpenSSH\r\n"); }},
        {"cut short", m_server.origin() + "/v1",
         [&] {
             m_server.respondRaw("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + goodAnswer);
         }},
    };
    for (const auto& c : cases) {
        useConfig(c.baseUrl);
        c.arrange();
        // The explicit limit keeps a row that hangs from holding up the run for longer than five
        // seconds.
        const auto result = analyze(hikingEntry(), 5s);
        EXPECT_EQ(result.failure, DiaryAiFailure::requestFailed)
            << c.label << ": " << failureLabel(result);
        EXPECT_EQ(result.statusCode, std::nullopt) << c.label;
    }
}

// The key is checked first: the second row has no key, no address, no model and a blank entry, and
// still reports the missing key. Addresses must be absolute and use a scheme that HTTP can serve.
// A key with a line break would add a header line of its own to the request, so it ends as a
// failed request before anything is sent.
TEST_F(DiaryAiServiceTest, FailuresFoundBeforeSendingSendNothing) {
    DiaryEntry blank;
    blank.content = QStringLiteral("  \n ");
    const struct {
        const char* label;
        QByteArray baseUrl;
        QByteArray model;
        QByteArray key;
        DiaryEntry entry;
        DiaryAiFailure failure;
    } cases[] = {
        {"no key", m_server.origin(), "m", "", hikingEntry(), DiaryAiFailure::apiKeyMissing},
        {"no key comes first", "", "", "", blank, DiaryAiFailure::apiKeyMissing},
        {"custom without a model", m_server.origin(), "", "sk", hikingEntry(),
         DiaryAiFailure::configurationInvalid},
        {"custom without a base URL", "", "m", "sk", hikingEntry(),
         DiaryAiFailure::configurationInvalid},
        {"whitespace entry", m_server.origin(), "m", "sk", blank,
         DiaryAiFailure::insufficientInput},
        {"not an address", "http://exa mple.com:99999", "m", "sk", hikingEntry(),
         DiaryAiFailure::configurationInvalid},
        {"relative address", "api/v1", "m", "sk", hikingEntry(),
         DiaryAiFailure::configurationInvalid},
        {"a scheme HTTP cannot serve", "ftp://127.0.0.1/v1", "m", "sk", hikingEntry(),
         DiaryAiFailure::configurationInvalid},
        {"a key that would break the header", m_server.origin(), "m", "sk\r\nX-Evil: 1",
         hikingEntry(), DiaryAiFailure::requestFailed},
    };
    for (const auto& c : cases) {
        useConfig(c.baseUrl, c.model, c.key);
        const auto result = analyze(c.entry);
        EXPECT_EQ(result.failure, c.failure) << c.label << ": " << failureLabel(result);
        EXPECT_EQ(result.statusCode, std::nullopt) << c.label;
    }
    // Checked once after the loop, so a request from any of the rows would show up here.
    EXPECT_TRUE(m_server.requests().isEmpty());
}

// A place by itself is enough input. Title and content still go out as empty strings and the tags
// as an empty list, so the shape of the entry does not depend on what was filled in.
TEST_F(DiaryAiServiceTest, AnEntryWithOnlyAPlaceIsAnalysed) {
    useConfig(m_server.origin() + "/v1");
    m_server.respond(200, goodAnswer);
    DiaryEntry entry;
    entry.location = QStringLiteral(" Lisbon ");
    EXPECT_TRUE(analyze(entry).success);
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_TRUE(m_server.requests().first().body.contains(
        R"(\"title\":\"\",\"content\":\"\",\"location\":\"Lisbon\",\"tags\":[])"));
}

// The launch key is a fallback: it is trimmed and used while the file has none, and the file's own
// key wins as soon as there is one. The second call also shows that a rewritten file is picked up
// as long as nothing has loaded the configuration into the container.
TEST_F(DiaryAiServiceTest, TheLaunchKeyServesOnlyAConfigurationWithoutKey) {
    m_server.respond(200, goodAnswer);
    useConfig(m_server.origin() + "/v1", "m", "");
    EXPECT_TRUE(analyze(hikingEntry(), DiaryAiService::defaultTimeLimit, QStringLiteral(" sk-env "))
                    .success);
    useConfig(m_server.origin() + "/v1", "m", "sk-file");
    EXPECT_TRUE(
        analyze(hikingEntry(), DiaryAiService::defaultTimeLimit, QStringLiteral("sk-env")).success);
    ASSERT_EQ(m_server.requests().size(), 2);
    EXPECT_EQ(m_server.requests()[0].headers.value("authorization"), "Bearer sk-env");
    EXPECT_EQ(m_server.requests()[1].headers.value("authorization"), "Bearer sk-file");
}

// Once the settings controller has loaded, its state counts and not the file. The two point to
// different servers, so the server that gets the request tells which one was used.
TEST_F(DiaryAiServiceTest, TheLoadedConfigurationWinsOverTheFile) {
    FakeChatServer other;
    other.respond(200, goodAnswer);
    useConfig(m_server.origin() + "/v1");
    auto controller = m_container.read(diaryAiConfigControllerProvider);
    // Waits for the first load to finish, so that it cannot overlap with the save that follows.
    test::await(controller->future());
    test::await(controller->save(
        DiaryAiProviderConfig(QStringLiteral("custom"), QString::fromUtf8(other.origin()),
                              QStringLiteral("saved-model"), QStringLiteral("sk-saved"))));
    useConfig(m_server.origin() + "/v1", "file-model",
              "sk-file");  // changed behind the holder's back
    EXPECT_TRUE(analyze().success);
    EXPECT_TRUE(m_server.requests().isEmpty());
    ASSERT_EQ(other.requests().size(), 1);
    // The saved address is a bare origin without a path, so the endpoint follows directly after
    // the host.
    EXPECT_EQ(other.requests().first().path, "/chat/completions");
    EXPECT_EQ(other.requests().first().headers.value("authorization"), "Bearer sk-saved");
    EXPECT_TRUE(other.requests().first().body.startsWith(R"({"model":"saved-model",)"));
}

// A settings file that cannot be read must lead to an ordinary failure, not to an exception out of
// the call.
TEST_F(DiaryAiServiceTest, AnUnreadableSettingsFileFallsBackToTheDefaults) {
    makeUnreadable(DiaryAiSettingsStorage::fileName);
    // The defaults carry no key, so the first check that meets them is the key's.
    EXPECT_EQ(analyze().failure, DiaryAiFailure::apiKeyMissing);
}

// Everything a running call needs has to belong to the call itself, because the service may be
// destroyed while the answer is pending. The call must still end by its own time limit.
TEST_F(DiaryAiServiceTest, ACallOutlivesItsService) {
    useConfig(m_server.origin() + "/v1");
    m_server.neverAnswer();
    auto service = std::make_unique<DiaryAiService>(m_container, std::nullopt, shortLimit);
    auto running = service->analyzeEntry(hikingEntry(), true, true, true);
    // The service may go only after the request has reached the server; destroyed earlier, it
    // would not show that a call already under way survives.
    ASSERT_TRUE(test::waitUntil([&] { return !m_server.requests().isEmpty(); }));
    service.reset();
    const auto result = test::await(std::move(running));
    EXPECT_EQ(result.failure, DiaryAiFailure::requestFailed);
}

// One service runs two calls at once. The blank entry fails without needing the server, and that
// must neither end nor change the call that is still waiting for its answer.
TEST_F(DiaryAiServiceTest, ConcurrentCallsAreIndependent) {
    useConfig(m_server.origin() + "/v1");
    m_server.respond(200, goodAnswer);
    DiaryAiService service(m_container, std::nullopt);
    DiaryEntry blank;
    auto first = service.analyzeEntry(hikingEntry(), true, true, false);
    auto second = service.analyzeEntry(blank, true, true, false);
    EXPECT_TRUE(test::await(std::move(first)).success);
    EXPECT_EQ(test::await(std::move(second)).failure, DiaryAiFailure::insufficientInput);
}

// Reading the provider twice has to give the same service, so callers that share a container share
// it too.
TEST_F(DiaryAiServiceTest, TheContainerHoldsOneService) {
    EXPECT_EQ(m_container.read(diaryAiServiceProvider), m_container.read(diaryAiServiceProvider));
}

// Each failure has a sentence in both languages, and a code appears in brackets when there is one.
// The row with 1234 makes sure that the code is not grouped as 1,234, as en_US would do with an
// ordinary number. A default result, with neither success nor failure, falls back to the text for
// an unreadable answer.
TEST(DiaryAiFailureMessageTest, TextsForEveryOutcome) {
    const AppStrings english(QLocale(QStringLiteral("en_US")));
    const AppStrings chinese(QLocale(QStringLiteral("zh_CN")));
    const struct {
        DiaryAiResult result;
        QString english;
        QString chinese;
    } cases[] = {
        {DiaryAiResult::failed(DiaryAiFailure::apiKeyMissing),
         QStringLiteral("No diary AI API key configured. Cannot run diary AI analysis."),
         QStringLiteral("还没有配置 Diary AI API Key，暂时无法进行 AI 分析。")},
        {DiaryAiResult::failed(DiaryAiFailure::configurationInvalid),
         QStringLiteral("Please configure a valid base URL and model ID first."),
         QStringLiteral("请先配置可用的 Base URL 和模型 ID。")},
        {DiaryAiResult::failed(DiaryAiFailure::insufficientInput),
         QStringLiteral("Please enter at least a title, content, location, or tags first."),
         QStringLiteral("请先输入标题、正文、地点或标签中的任意一项。")},
        {DiaryAiResult::failed(DiaryAiFailure::requestFailed, 429),
         QStringLiteral("Diary AI request failed (429)."),
         QStringLiteral("AI 分析请求失败（429）。")},
        {DiaryAiResult::failed(DiaryAiFailure::requestFailed, 1234),
         QStringLiteral("Diary AI request failed (1234)."),
         QStringLiteral("AI 分析请求失败（1234）。")},
        {DiaryAiResult::failed(DiaryAiFailure::requestFailed),
         QStringLiteral("Diary AI request failed."), QStringLiteral("AI 分析请求失败。")},
        {DiaryAiResult::failed(DiaryAiFailure::invalidResponse),
         QStringLiteral("The AI response could not be understood. Please try again."),
         QStringLiteral("AI 返回结果无法识别，请重试。")},
        {DiaryAiResult{},
         QStringLiteral("The AI response could not be understood. Please try again."),
         QStringLiteral("AI 返回结果无法识别，请重试。")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(diaryAiFailureMessage(english, c.result), c.english);
        EXPECT_EQ(diaryAiFailureMessage(chinese, c.result), c.chinese);
    }
}

}  // namespace
}  // namespace velmora
