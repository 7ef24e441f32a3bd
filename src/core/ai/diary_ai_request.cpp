/*
 * Prepares the pieces of a chat request: its address, the system and user prompts, the JSON body
 * and the key from the environment. The two prompts are built first and then passed with the model
 * name to buildDiaryAiRequestBody(). The functions keep no state between calls, so the same
 * arguments give the same text.
 */
#include "core/ai/diary_ai_request.h"

#include <nlohmann/json.hpp>

#include <QStringList>

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Lone surrogates in typed text become replacement characters instead of an
// exception from the serializer.
std::string compact(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::optional<QString> resolveDiaryAiRequestUrl(const QString& baseUrl) {
    QString url = baseUrl.trimmed();
    if (url.isEmpty()) return std::nullopt;
    // A base ending in /v1 and one ending in /v1/ both become /v1/chat/completions.
    if (url.endsWith(QStringLiteral("/chat/completions"))) return url;
    if (!url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url + QStringLiteral("chat/completions");
}

bool isDiaryAiInputEmpty(const DiaryEntry& entry) {
    // One filled field is enough to make an entry worth sending, so a place or a tag without any
    // writing counts as input.
    return entry.title.trimmed().isEmpty() && entry.content.trimmed().isEmpty() &&
           (!entry.location || entry.location->trimmed().isEmpty()) && entry.tags.isEmpty();
}

QString buildDiaryAiSystemPrompt(bool includeEmotionalSupport, bool includeQuestionSuggestion,
                                 bool chineseInterface) {
    // The response parser looks for these same key names first, so a name changed here must change
    // there too.
    QStringList keys{QStringLiteral("\"overview_text\""), QStringLiteral("\"tags\"")};
    if (includeEmotionalSupport) keys << QStringLiteral("\"emotional_support_text\"");
    if (includeQuestionSuggestion) keys << QStringLiteral("\"question_suggestion_text\"");

    QString prompt = QStringLiteral(
        "You are a diary analysis assistant.\nReturn JSON only.\n"
        "The JSON object must use exactly these keys: ");
    prompt += keys.join(QStringLiteral(", "));
    prompt += QStringLiteral(
        ".\n\"overview_text\" must be a string.\n\"tags\" must be an array of short strings.\n");
    if (includeEmotionalSupport) {
        prompt += QStringLiteral(
            "\"emotional_support_text\" must combine emotional companionship, comforting reply, "
            "response style, and priority support into one empathetic paragraph.");
    }
    // The line break is added whether or not a section was asked for, so with both sections off
    // two empty lines stand before the next instruction.
    prompt += QStringLiteral("\n");
    if (includeQuestionSuggestion) {
        prompt += QStringLiteral(
            "\"question_suggestion_text\" must combine the core trouble and the brief analysis "
            "into one concise empathetic paragraph.");
    }
    prompt += QStringLiteral("\nDo not include markdown, code fences, or extra fields.\n");
    // The interface language settles only the default: the Chinese form prefers Simplified Chinese
    // unless the diary is clearly in another language, while the other follows the diary and falls
    // back to English.
    prompt += chineseInterface
                  ? QStringLiteral(
                        "Write the overview text and tags in Simplified Chinese unless the diary "
                        "is clearly written in another language.")
                  : QStringLiteral(
                        "Write the overview text and tags in the same language as the diary "
                        "entry. Use English when the language is unclear.");
    prompt += QStringLiteral(
        "\nThe first line of \"overview_text\" should be a concise natural title.\n"
        "After the first line, add a short diary summary in 1-3 sentences.\n"
        "Return 3-6 tags when possible, and avoid duplicates.\n");
    if (includeEmotionalSupport) {
        prompt += QStringLiteral(
            "The emotional-support text should feel warm, emotionally aware, and gently "
            "supportive.");
    }
    prompt += QStringLiteral("\n");
    if (includeQuestionSuggestion) {
        prompt += QStringLiteral(
            "Keep the problem-suggestion text empathetic and concise. Avoid lecturing, blame, "
            "pressure, or moralizing.");
    }
    prompt += QStringLiteral("\n");
    return prompt;
}

QString buildDiaryAiUserPrompt(const DiaryEntry& entry) {
    // Starting from array() sends an entry without tags as [] and not as null.
    Json tags = Json::array();
    for (const QString& tag : entry.tags) tags.push_back(utf8(tag));
    Json inner = Json::object();
    inner["title"] = utf8(entry.title.trimmed());
    inner["content"] = utf8(entry.content.trimmed());
    // A missing place is sent as an empty string, so the model sees the same four keys for every
    // entry.
    inner["location"] = utf8(entry.location ? entry.location->trimmed() : QString());
    inner["tags"] = std::move(tags);
    Json prompt = Json::object();
    prompt["task"] = "Analyze this diary entry and return JSON.";
    prompt["entry"] = std::move(inner);
    return QString::fromStdString(compact(prompt));
}

QByteArray buildDiaryAiRequestBody(const QString& model, const QString& systemPrompt,
                                   const QString& userPrompt) {
    Json system = Json::object();
    system["role"] = "system";
    system["content"] = utf8(systemPrompt);
    Json user = Json::object();
    user["role"] = "user";
    // The user prompt is itself JSON but travels as a string, so its quotes are escaped again in
    // the body: {"task" becomes {\"task".
    user["content"] = utf8(userPrompt);
    Json body = Json::object();
    body["model"] = utf8(model);
    // The serializer writes floating-point numbers without consulting the C
    // locale, so this is "0.2" under every locale.
    body["temperature"] = 0.2;
    // This caps the length of the answer. JSON cut off before its closing brace no longer decodes,
    // so longer prompts for output may need a higher cap.
    body["max_tokens"] = 700;
    body["messages"] = Json::array({std::move(system), std::move(user)});
    return QByteArray::fromStdString(compact(body));
}

std::optional<QString> diaryAiLaunchApiKey(const QProcessEnvironment& environment) {
    // The current name wins; the older one still serves setups made before it.
    for (const char* name : {"DIARY_AI_API_KEY", "DASHSCOPE_API_KEY"}) {
        // An unset variable gives an empty string, so unset and blank values alike move on to the
        // next name.
        const QString key = environment.value(QString::fromLatin1(name)).trimmed();
        if (!key.isEmpty()) return key;
    }
    return std::nullopt;
}

}  // namespace velmora
