/*
 * Defines the container entries for the settings: storages that touch the files, controllers that
 * hold the loaded preferences, and a locale derived from the language. A controller's factory
 * fetches its storage through the ProviderRef, so the dependencies are resolved when an entry is
 * built and not when these globals are initialized. The definitions are const and get external
 * linkage only from the extern declarations in the header, which therefore has to be included
 * here.
 */
#include "core/settings/settings_providers.h"

namespace velmora {

const Provider<AppLanguageStorage> appLanguageStorageProvider(
    "appLanguageStorageProvider", [](ProviderRef&) { return std::make_shared<AppLanguageStorage>(); });

// The storage is fetched with read, unlike the watch in appLocaleProvider: the controller needs
// the object to load and save with, not a value that it follows.
const Provider<AppLanguageController> appLanguageProvider("appLanguageProvider", [](ProviderRef& ref) {
    return makeQObject<AppLanguageController>(ref.read(appLanguageStorageProvider));
});

// Derives the locale from the language setting.
const Provider<DerivedValue<std::optional<QLocale>>> appLocaleProvider(
    "appLocaleProvider", [](ProviderRef& ref) {
        // The locale is computed once, from the state the language has while this factory runs. A
        // later change of language reaches it only when the factory runs again, which is why the
        // entry is watched and not just read.
        const auto language = ref.watch(appLanguageProvider);
        return makeQObject<DerivedValue<std::optional<QLocale>>>(
            localeForLanguage(resolveAppLanguage(language->state())));
    });

const Provider<AppThemeStorage> appThemeStorageProvider(
    "appThemeStorageProvider", [](ProviderRef&) { return std::make_shared<AppThemeStorage>(); });

const Provider<AppThemeController> appThemeControllerProvider("appThemeControllerProvider", [](ProviderRef& ref) {
    return makeQObject<AppThemeController>(ref.read(appThemeStorageProvider));
});

const Provider<AppDisplayNameStorage> appDisplayNameStorageProvider(
    "appDisplayNameStorageProvider", [](ProviderRef&) { return std::make_shared<AppDisplayNameStorage>(); });

const Provider<AppDisplayNameController> appDisplayNameControllerProvider(
    "appDisplayNameControllerProvider", [](ProviderRef& ref) {
        return makeQObject<AppDisplayNameController>(ref.read(appDisplayNameStorageProvider));
    });

const Provider<DiaryListSettingsStorage> diaryListSettingsStorageProvider(
    "diaryListSettingsStorageProvider", [](ProviderRef&) { return std::make_shared<DiaryListSettingsStorage>(); });

const Provider<DiaryListVisualMediaVisibilityController> diaryListVisualMediaVisibilityControllerProvider(
    "diaryListVisualMediaVisibilityControllerProvider", [](ProviderRef& ref) {
        return makeQObject<DiaryListVisualMediaVisibilityController>(ref.read(diaryListSettingsStorageProvider));
    });

const Provider<DiaryAiSettingsStorage> diaryAiSettingsStorageProvider(
    "diaryAiSettingsStorageProvider", [](ProviderRef&) { return std::make_shared<DiaryAiSettingsStorage>(); });

// This controller and the three visibility controllers below get their storage from the same
// entry, so a change to that storage's format or its factory affects all four.
const Provider<DiaryAiConfigController> diaryAiConfigControllerProvider(
    "diaryAiConfigControllerProvider", [](ProviderRef& ref) {
        return makeQObject<DiaryAiConfigController>(ref.read(diaryAiSettingsStorageProvider));
    });

const Provider<DiaryAiVisibilityController> diaryAiVisibilityControllerProvider(
    "diaryAiVisibilityControllerProvider", [](ProviderRef& ref) {
        return makeQObject<DiaryAiVisibilityController>(ref.read(diaryAiSettingsStorageProvider));
    });

const Provider<EmotionalCompanionVisibilityController> emotionalCompanionVisibilityControllerProvider(
    "emotionalCompanionVisibilityControllerProvider", [](ProviderRef& ref) {
        return makeQObject<EmotionalCompanionVisibilityController>(ref.read(diaryAiSettingsStorageProvider));
    });

const Provider<ProblemSuggestionVisibilityController> problemSuggestionVisibilityControllerProvider(
    "problemSuggestionVisibilityControllerProvider", [](ProviderRef& ref) {
        return makeQObject<ProblemSuggestionVisibilityController>(ref.read(diaryAiSettingsStorageProvider));
    });

// Both the settings controller and the unlock session below depend on this entry, so replacing the
// storage here changes what is saved and what is checked at unlock together.
const Provider<PasswordSettingsStorage> passwordSettingsStorageProvider(
    "passwordSettingsStorageProvider", [](ProviderRef&) { return std::make_shared<PasswordSettingsStorage>(); });

const Provider<PasswordSettingsController> passwordSettingsControllerProvider(
    "passwordSettingsControllerProvider", [](ProviderRef& ref) {
        return makeQObject<PasswordSettingsController>(ref.read(passwordSettingsStorageProvider));
    });

// It takes the storage and not passwordSettingsControllerProvider, so a passcode change published
// there does not reach the session by itself; keepUnlocked is the call for that.
const Provider<StartupUnlockSessionController> startupUnlockSessionControllerProvider(
    "startupUnlockSessionControllerProvider", [](ProviderRef& ref) {
        return makeQObject<StartupUnlockSessionController>(ref.read(passwordSettingsStorageProvider));
    });

// Built afresh on each call without consulting a container or a storage, so it does not reflect a
// configuration the user has saved.
DiaryAiProviderConfig defaultDiaryAiConfig() { return DiaryAiProviderConfig::forPreset(); }

}  // namespace velmora
