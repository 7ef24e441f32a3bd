/*
 * Checks that preference controllers publish a new value, roll it back when its write fails, and
 * feed values derived from them. Each test gets its controllers from an AppContainer and awaits
 * their changes; breakFolder then makes later writes fail with SettingsFileException. recordStates
 * listens to a holder's changes, so a test can check the order of the states in between and not
 * just the final one.
 */
#include "settings_folder_fixture.h"
#include "core/settings/settings_providers.h"

#include "test_support.h"

#include <vector>

namespace velmora {
namespace {

using test::SettingsFolderTest;
using PreferenceControllerTest = SettingsFolderTest;

// Every state a holder publishes, as text: "error" or the value.
template <class Holder, class Describe>
std::shared_ptr<std::vector<QString>> recordStates(Holder& holder, Describe describe) {
    // The vector is shared between the caller and the connected lambda, so it outlives this call.
    // Recording begins with the next change; the state held at the time of connecting is not
    // added.
    auto states = std::make_shared<std::vector<QString>>();
    QObject::connect(&holder, &StateHolderBase::stateChanged, &holder, [&holder, states, describe] {
        // The error and loading cases are handled first, so value() is read only from a state that
        // is neither.
        const auto& state = holder.state();
        states->push_back(state.hasError() ? QStringLiteral("error")
                          : state.isLoading() ? QStringLiteral("loading")
                                              : describe(state.value()));
    });
    return states;
}

TEST_F(PreferenceControllerTest, AFailedWritePublishesTheFailureThenThePreviousValue) {
    AppContainer container;
    auto language = container.read(appLanguageProvider);
    test::await(language->setLanguage(AppLanguage::chinese));
    ASSERT_EQ(language->state().value(), AppLanguage::chinese);

    breakFolder();
    auto states = recordStates(*language, [](AppLanguage l) { return toName(l); });
    EXPECT_THROW(test::await(language->setLanguage(AppLanguage::english)), SettingsFileException);
    // The new value is published before its write has succeeded, then the error, then the earlier
    // value. Listeners therefore see "english" for a moment although it was never stored.
    EXPECT_EQ(*states, (std::vector<QString>{"english", "error", "chinese"}));
    EXPECT_EQ(language->state().value(), AppLanguage::chinese);
}

TEST_F(PreferenceControllerTest, EveryPreferenceSnapsBackWhenItsWriteFails) {
    AppContainer container;
    auto theme = container.read(appThemeControllerProvider);
    auto name = container.read(appDisplayNameControllerProvider);
    auto list = container.read(diaryListVisualMediaVisibilityControllerProvider);
    auto ai = container.read(diaryAiVisibilityControllerProvider);
    auto config = container.read(diaryAiConfigControllerProvider);
    // Theme and name are saved first, so that a later return to "night" and "Mine" shows a
    // rollback to the last saved value. The two switches and the config are never saved, so they
    // have to fall back to their defaults.
    test::await(theme->setTheme(DiaryThemePreset::night));
    test::await(name->save(QStringLiteral("Mine")));
    test::await(config->future());

    breakFolder();
    EXPECT_THROW(test::await(theme->setTheme(DiaryThemePreset::hacker)), SettingsFileException);
    EXPECT_EQ(theme->state().value(), DiaryThemePreset::night);
    EXPECT_THROW(test::await(name->save(QStringLiteral("Other"))), SettingsFileException);
    EXPECT_EQ(name->state().value(), QStringLiteral("Mine"));
    EXPECT_THROW(test::await(list->setEnabled(false)), SettingsFileException);
    EXPECT_TRUE(list->state().value());
    EXPECT_THROW(test::await(ai->setEnabled(false)), SettingsFileException);
    EXPECT_TRUE(ai->state().value());
    EXPECT_THROW(test::await(config->save(DiaryAiProviderConfig::forPreset(DiaryAiProviderPreset::openAi))),
                 SettingsFileException);
    EXPECT_EQ(config->state().value(), defaultDiaryAiConfig());
}

TEST_F(PreferenceControllerTest, TheLocaleFollowsTheLanguageSetting) {
    AppContainer container;
    EXPECT_EQ(container.read(appLocaleProvider)->value(), std::nullopt);
    auto language = container.read(appLanguageProvider);
    test::await(language->setLanguage(AppLanguage::chinese));
    // The derived locale is read right after the awaited change, so it must already be up to date
    // by then.
    EXPECT_EQ(container.read(appLocaleProvider)->value(), QLocale(QLocale::Chinese));
    test::await(language->setLanguage(AppLanguage::english));
    EXPECT_EQ(container.read(appLocaleProvider)->value(), QLocale(QLocale::English));
    // The system setting maps to no locale at all, the same value as before a language was chosen.
    test::await(language->setLanguage(AppLanguage::system));
    EXPECT_EQ(container.read(appLocaleProvider)->value(), std::nullopt);
}

}  // namespace
}  // namespace velmora
