/*
 * Declares the container entries through which the program reaches the settings storages, the
 * preference controllers and the derived locale. The usual path is from a storage entry to the
 * controller built on it, and from there to the code that shows or changes the preference. The
 * declarations are extern so that all files share one entry object each; without the keyword a
 * const global would be separate in every file including this header.
 */
#pragma once

#include "core/container/app_container.h"
#include "core/identity/app_display_name_controller.h"
#include "core/settings/app_language_controller.h"
#include "core/settings/app_theme_controller.h"
#include "core/settings/diary_ai_config_controller.h"
#include "core/settings/diary_ai_visibility_controller.h"
#include "core/settings/diary_list_visual_media_visibility_controller.h"
#include "core/settings/password_settings_controller.h"
#include "core/settings/startup_unlock_session_controller.h"

#include <QLocale>

#include <optional>

namespace velmora {

// Settings storages and the state holders of the preferences.
extern const Provider<AppLanguageStorage> appLanguageStorageProvider;
// Holds the language setting itself; appLocaleProvider is derived from it and is not changed on
// its own.
extern const Provider<AppLanguageController> appLanguageProvider;
// The locale the language setting asks for; nothing follows the system.
extern const Provider<DerivedValue<std::optional<QLocale>>> appLocaleProvider;

extern const Provider<AppThemeStorage> appThemeStorageProvider;
extern const Provider<AppThemeController> appThemeControllerProvider;

extern const Provider<AppDisplayNameStorage> appDisplayNameStorageProvider;
extern const Provider<AppDisplayNameController> appDisplayNameControllerProvider;

extern const Provider<DiaryListSettingsStorage> diaryListSettingsStorageProvider;
extern const Provider<DiaryListVisualMediaVisibilityController> diaryListVisualMediaVisibilityControllerProvider;

// Shared by the four controllers that follow, which hold separate states over this one storage.
extern const Provider<DiaryAiSettingsStorage> diaryAiSettingsStorageProvider;
extern const Provider<DiaryAiConfigController> diaryAiConfigControllerProvider;
extern const Provider<DiaryAiVisibilityController> diaryAiVisibilityControllerProvider;
extern const Provider<EmotionalCompanionVisibilityController> emotionalCompanionVisibilityControllerProvider;
extern const Provider<ProblemSuggestionVisibilityController> problemSuggestionVisibilityControllerProvider;

// Shared by the passcode settings and the unlock session, so both work on the same stored
// passcode.
extern const Provider<PasswordSettingsStorage> passwordSettingsStorageProvider;
extern const Provider<PasswordSettingsController> passwordSettingsControllerProvider;
// Separate from the passcode settings: it tells whether this run is unlocked, not whether a
// passcode exists.
extern const Provider<StartupUnlockSessionController> startupUnlockSessionControllerProvider;

// The program's default AI configuration (DashScope with its defaults, no key).
DiaryAiProviderConfig defaultDiaryAiConfig();

}  // namespace velmora
