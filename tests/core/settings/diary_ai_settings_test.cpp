/*
 * Checks how the diary AI provider settings are parsed, normalised, saved and reset. The plain
 * tests work on preset ids and config values in memory, while the fixture tests put raw JSON on
 * disk with writeRaw, act through a container's controllers or the storage class, and compare what
 * readRaw returns. The provider config and the feature switches share one settings file, so saving
 * the config must leave a stored switch in place. Each save is awaited before the state or the
 * file is inspected.
 */
#include "settings_folder_fixture.h"
#include "core/settings/settings_providers.h"

#include "test_support.h"

namespace velmora {
namespace {

using test::SettingsFolderTest;
using DiaryAiSettingsTest = SettingsFolderTest;
using Preset = DiaryAiProviderPreset;

TEST(DiaryAiProviderPresetTest, IdsAreTrimmedAndCaseInsensitive) {
    EXPECT_EQ(diaryAiProviderPresetFromId(QStringLiteral(" OpenRouter ")), Preset::openRouter);
    EXPECT_EQ(diaryAiProviderPresetFromId(QStringLiteral("foo")), Preset::custom);
    // A missing id gives the same preset as an unknown one, so callers need no separate check for
    // null.
    EXPECT_EQ(diaryAiProviderPresetFromId(std::nullopt), Preset::custom);
    for (Preset preset : allDiaryAiProviderPresets) {
        EXPECT_EQ(diaryAiProviderPresetFromId(toId(preset)), preset);
        // Custom has no defaults to check: its base URL is empty, as the line after the loop
        // asserts.
        if (preset == Preset::custom) continue;
        EXPECT_TRUE(defaultBaseUrl(preset).startsWith(QStringLiteral("https://")));
        EXPECT_TRUE(defaultBaseUrl(preset).endsWith(QLatin1Char('/')));
        EXPECT_FALSE(defaultModel(preset).isEmpty());
    }
    EXPECT_TRUE(defaultBaseUrl(Preset::custom).isEmpty());
}

// Each case passes through fromJson, where a blank or wrongly typed value counts as not set. A
// model of 5 under custom therefore reads as "", while a model of two spaces under openai falls
// back to that preset's gpt-4.1-mini. An empty preset id still counts as a stored one: it gives
// custom, not the DashScope fallback used when the id is absent and no base URL is stored.
TEST(DiaryAiProviderConfigTest, ReadsTheStoredKeys) {
    struct Case {
        const char* json;
        Preset preset;
        QString baseUrl;
        QString model;
        std::optional<QString> apiKey;
    } cases[] = {
        // Files from before presets existed are DashScope ones, with the older key name.
        {R"({"dashscope_api_key": " sk-old "})", Preset::dashScope, defaultBaseUrl(Preset::dashScope),
         "qwen-plus", QStringLiteral("sk-old")},
        {R"({"ai_api_key": "sk-new", "dashscope_api_key": "sk-old"})", Preset::dashScope,
         defaultBaseUrl(Preset::dashScope), "qwen-plus", QStringLiteral("sk-new")},
        {R"({"ai_provider_preset": " OpenRouter "})", Preset::openRouter, defaultBaseUrl(Preset::openRouter),
         "openai/gpt-4.1-mini", std::nullopt},
        {R"({"ai_provider_preset": "foo"})", Preset::custom, "", "", std::nullopt},
        {R"({"ai_provider_preset": ""})", Preset::custom, "", "", std::nullopt},
        // A base URL without a preset id is a custom provider.
        {R"({"ai_base_url": " https://llm.local/v1/ ", "ai_model": 5})", Preset::custom,
         "https://llm.local/v1/", "", std::nullopt},
        {R"({"ai_provider_preset": "openai", "ai_model": "  ", "ai_api_key": "  "})", Preset::openAi,
         defaultBaseUrl(Preset::openAi), "gpt-4.1-mini", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto config = DiaryAiProviderConfig::fromJson(nlohmann::ordered_json::parse(c.json));
        EXPECT_EQ(config.preset(), c.preset) << c.json;
        // The id is compared with toId, not with the text in the JSON, so " OpenRouter " has to
        // come back in its canonical spelling.
        EXPECT_EQ(config.presetId(), toId(c.preset)) << c.json;
        EXPECT_EQ(config.baseUrl(), c.baseUrl) << c.json;
        EXPECT_EQ(config.model(), c.model) << c.json;
        EXPECT_EQ(config.apiKey(), c.apiKey) << c.json;
    }
}

TEST(DiaryAiProviderConfigTest, NormalisesAndCopies) {
    const DiaryAiProviderConfig typed(QStringLiteral("openai"), QStringLiteral("  "), QStringLiteral(" m "),
                                      QStringLiteral("   "));
    // The blank base URL is replaced by the preset's default, whereas the blank key becomes null,
    // since a key has no default to fall back on.
    EXPECT_EQ(typed.normalizedBaseUrl(), defaultBaseUrl(Preset::openAi));
    EXPECT_EQ(typed.normalizedModel(), QStringLiteral("m"));
    EXPECT_EQ(typed.normalizedApiKey(), std::nullopt);
    // The exact text also fixes the key order and shows that toJson writes the normalised values:
    // " m " is stored as "m", and a blank key leaves no ai_api_key entry at all.
    EXPECT_EQ(typed.toJson().dump(), R"({"ai_provider_preset":"openai","ai_base_url":"https://api.openai.com/v1/","ai_model":"m"})");

    const auto withKey = typed.copyWith(std::nullopt, QStringLiteral("x"), std::optional<QString>(QStringLiteral("k")));
    EXPECT_EQ(withKey.presetId(), QStringLiteral("openai"));
    EXPECT_EQ(withKey.model(), QStringLiteral("x"));
    EXPECT_EQ(withKey.apiKey(), QStringLiteral("k"));
    // The key parameter has to tell "no change" from "set to none". An empty optional passed
    // explicitly clears the key, while leaving the argument out, as in the next line, keeps "k".
    EXPECT_EQ(withKey.copyWith(std::nullopt, std::nullopt, std::optional<QString>()).apiKey(), std::nullopt);
    EXPECT_EQ(withKey.copyWith().apiKey(), QStringLiteral("k"));
}

TEST_F(DiaryAiSettingsTest, SavingReplacesTheOlderKeyAndKeepsTheSwitches) {
    writeRaw(DiaryAiSettingsStorage::fileName, R"({"ai_analysis_enabled": false, "dashscope_api_key": "sk-old"})");
    AppContainer container;
    auto config = container.read(diaryAiConfigControllerProvider);
    const auto loaded = test::await(config->future());
    EXPECT_EQ(loaded.apiKey(), QStringLiteral("sk-old"));

    // Saving the loaded config unchanged is enough to move the file to the newer keys: "sk-old"
    // reappears under ai_api_key and dashscope_api_key is gone. The switch, which the config knows
    // nothing of, keeps its value and its place at the front.
    test::await(config->save(loaded));
    EXPECT_EQ(readRaw(DiaryAiSettingsStorage::fileName),
              QByteArray("{\n  \"ai_analysis_enabled\": false,\n  \"ai_provider_preset\": \"dashscope\",\n"
                         "  \"ai_base_url\": \"https://dashscope.aliyuncs.com/compatible-mode/v1/\",\n"
                         "  \"ai_model\": \"qwen-plus\",\n  \"ai_api_key\": \"sk-old\"\n}"));

    // A blank key removes the stored one; the unknown preset id is written canonically.
    test::await(config->save(DiaryAiProviderConfig(QStringLiteral(" OpenAI "), "", " ", QStringLiteral("  "))));
    EXPECT_EQ(config->state().value().apiKey(), std::nullopt);
    // The controller publishes the normalised config, not the one passed in, so the state and the
    // file agree: the model " " shows up as gpt-4.1-mini in both.
    EXPECT_EQ(config->state().value().model(), QStringLiteral("gpt-4.1-mini"));
    const auto stored = nlohmann::ordered_json::parse(readRaw(DiaryAiSettingsStorage::fileName).toStdString());
    EXPECT_FALSE(stored.contains("ai_api_key"));
    EXPECT_EQ(stored["ai_provider_preset"], "openai");
    EXPECT_EQ(stored["ai_model"], "gpt-4.1-mini");
    EXPECT_EQ(stored["ai_analysis_enabled"], false);

    // Custom keeps an empty base URL, which the client rejects later.
    test::await(config->save(DiaryAiProviderConfig(QStringLiteral("custom"), "", "m", QStringLiteral("k"))));
    EXPECT_EQ(config->state().value().baseUrl(), QString());

    // The save just before stored the key "k", so the check on ai_api_key below proves that reset
    // removes a key from the file and doesn't merely find none there.
    test::await(config->reset());
    EXPECT_EQ(config->state().value(), defaultDiaryAiConfig());
    EXPECT_FALSE(nlohmann::ordered_json::parse(readRaw(DiaryAiSettingsStorage::fileName).toStdString())
                     .contains("ai_api_key"));
}

TEST_F(DiaryAiSettingsTest, SwitchesReadAsTrueUnlessStoredAsBooleansAndTrueIsKept) {
    // Only a JSON boolean false turns a switch off. The string "false" and the number 0 are of the
    // wrong type and read as true.
    writeRaw(DiaryAiSettingsStorage::fileName,
             R"({"ai_analysis_enabled": "false", "emotional_companion_enabled": false, "problem_suggestion_enabled": 0})");
    DiaryAiSettingsStorage storage;
    EXPECT_TRUE(test::await(storage.readVisibility()));
    EXPECT_FALSE(test::await(storage.readEmotionalCompanionVisibility()));
    EXPECT_TRUE(test::await(storage.readProblemSuggestionVisibility()));

    // Turning the switch on writes an explicit true and does not drop the key, even though an
    // unusable value would read as true as well.
    test::await(storage.writeEmotionalCompanionVisibility(true));
    const auto stored = nlohmann::ordered_json::parse(readRaw(DiaryAiSettingsStorage::fileName).toStdString());
    EXPECT_EQ(stored["emotional_companion_enabled"], true);
}

TEST_F(DiaryAiSettingsTest, AMalformedFileIsReplacedByWhatIsWrittenNext) {
    writeRaw(DiaryAiSettingsStorage::fileName, "{not json");
    AppContainer container;
    auto problem = container.read(problemSuggestionVisibilityControllerProvider);
    // Malformed JSON is no error for the readers: the switch reads as true and the config as the
    // default one.
    EXPECT_TRUE(test::await(problem->future()));
    EXPECT_EQ(test::await(container.read(diaryAiConfigControllerProvider)->future()), defaultDiaryAiConfig());
    test::await(problem->setEnabled(false));
    // The new file holds just the key that was written. Neither the broken text nor the defaults
    // read from it a moment ago are stored along with it.
    EXPECT_EQ(readRaw(DiaryAiSettingsStorage::fileName), QByteArray("{\n  \"problem_suggestion_enabled\": false\n}"));
}

}  // namespace
}  // namespace velmora
