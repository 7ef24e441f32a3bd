/*
 * Declares the settings screen: one widget that holds a section card for each group of preferences
 * and one busy flag for each kind of change. The build methods return the cards' widgets, and the
 * refresh methods are split by section, so one part can be brought up to date without the others.
 * Changes that take time are coroutines: runChange takes the call together with the texts for
 * success and failure, and completeChange has the same parameters but returns a task. The
 * accessors hand out plain pointers to the parts, and those to cards and rows are null until the
 * part has been built.
 */
#pragma once

#include "core/domain/diary_mood.h"
#include "core/identity/app_icon.h"
#include "core/localization/app_strings.h"
#include "core/settings/diary_theme_preset.h"
#include "kit/app_router.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <map>

class QLabel;

namespace velmora {

class ActionButton;
class AiSettingsForm;
class AppIdentitySection;
class DiaryShell;
class Pill;
class SettingsLabel;
class SettingsSectionCard;
class ActivitySpinner;
class SettingsToggleRow;
class WrapRow;

// The kinds of change the page runs; controls of one kind are disabled while a
// change of that kind runs, changes of different kinds may overlap.
enum class SettingsChange {
    theme,
    language,
    listSwitch,
    aiVisibility,
    emotionalCompanion,
    problemSuggestion,
    appNameSave,
    appNameReset,
    icon,
    aiSave,
    aiReset,
    passcodeOff,
    moodsReset,
};
// Must equal the number of SettingsChange values, since it sizes m_busy. With theme at 0,
// moodsReset is 12, the last valid slot of 13. A kind added to the enum without raising this
// number would index past the end of the array.
inline constexpr int settingsChangeKinds = 13;

// Every preference in one scrolling column of section cards. The page keeps
// only its form texts, busy flags and which sections are open; the values come
// from the state holders, so a failed write shows the stored value again.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(const PageContext& context, QWidget* parent = nullptr);

    // The enum value itself is the index and operator[] does not check it, so the enumerators have
    // to stay contiguous from 0.
    bool isBusy(SettingsChange kind) const { return m_busy[int(kind)]; }
    DiaryShell* shell() const { return m_shell; }
    SettingsSectionCard* passcodeCard() const { return m_passcodeCard; }
    SettingsSectionCard* identityCard() const { return m_identityCard; }
    SettingsSectionCard* aiCard() const { return m_aiCard; }
    SettingsSectionCard* moodCard() const { return m_moodCard; }
    SettingsSectionCard* migrationCard() const { return m_migrationCard; }
    AppIdentitySection* identity() const { return m_identity; }
    AiSettingsForm* aiForm() const { return m_aiForm; }
    // at() throws std::out_of_range for a preset that has no pill in the map, so the theme card
    // must have been filled before this is called. The same holds for languagePill.
    Pill* themePill(DiaryThemePreset preset) const { return m_themePills.at(preset); }
    Pill* languagePill(AppLanguage language) const { return m_languagePills.at(language); }
    SettingsToggleRow* listRow() const { return m_listRow; }
    // The three AI rows share one array: slot 0 is visibility, 1 the emotional companion and 2 the
    // problem suggestion. Reordering the array changes what these three accessors return.
    SettingsToggleRow* aiVisibilityRow() const { return m_aiRows[0]; }
    SettingsToggleRow* emotionalCompanionRow() const { return m_aiRows[1]; }
    SettingsToggleRow* problemSuggestionRow() const { return m_aiRows[2]; }

protected:
    void changeEvent(QEvent* event) override;

private:
    using SuccessText = std::function<QString(const AppStrings&)>;
    using FailureText = std::function<QString(const AppStrings&, const QString&)>;

    // Sets the kind's busy flag, runs the call and reports its outcome, unless
    // the page has gone meanwhile.
    void runChange(SettingsChange kind, std::function<QCoro::Task<void>()> call,
                   SuccessText success, FailureText failure,
                   std::function<void()> afterSuccess = {});
    // The callables are taken by value because a coroutine keeps its parameters in its own frame.
    // They stay alive across a suspension, whereas a reference could dangle once the caller has
    // returned.
    QCoro::Task<void> completeChange(SettingsChange kind, std::function<QCoro::Task<void>()> call,
                                     SuccessText success, FailureText failure,
                                     std::function<void()> afterSuccess);
    void setBusy(SettingsChange kind, bool busy);

    QWidget* buildThemeCard();
    QWidget* buildLanguageCard();
    QWidget* buildListCard();
    QWidget* buildPasscodeCard();
    QWidget* buildIdentityCard();
    QWidget* buildAiCard();
    QWidget* buildMoodCard();
    QWidget* buildMigrationCard();

    void retranslate();
    void refreshTheme();
    void refreshLanguage();
    void refreshList();
    void refreshPasscode();
    void refreshIdentity();
    void refreshAi();
    void refreshMoods();

    void setTheme(DiaryThemePreset preset);
    void setLanguage(AppLanguage language);
    void setAiSwitch(int index, bool on);
    void saveAppName();
    void resetAppName();
    void setIconPreset(AppIconPreset preset);
    QCoro::Task<void> chooseIconPicture();
    void resetIcon();
    void saveAi();
    void resetAi();
    QCoro::Task<void> openPasscodeDialog();
    QCoro::Task<void> turnPasscodeOff();
    QCoro::Task<void> restoreDefaultMoods();
    // Taken by value for the same reason as in completeChange; std::nullopt is a call that brings
    // no mood along.
    QCoro::Task<void> editMood(std::optional<DiaryMood> mood);
    void showMessage(const QString& message, bool failed);

    PageContext m_context;
    // Has no default value, unlike the card pointers below, so the constructor has to set it
    // before shell() is used.
    DiaryShell* m_shell;
    // The braces set each flag to false, so the page starts with no kind busy.
    std::array<bool, settingsChangeKinds> m_busy{};
    bool m_nameFilled = false;
    bool m_aiFilled = false;

    SettingsSectionCard* m_themeCard = nullptr;
    SettingsSectionCard* m_languageCard = nullptr;
    SettingsSectionCard* m_listCard = nullptr;
    SettingsSectionCard* m_passcodeCard = nullptr;
    SettingsSectionCard* m_identityCard = nullptr;
    SettingsSectionCard* m_aiCard = nullptr;
    SettingsSectionCard* m_moodCard = nullptr;
    SettingsSectionCard* m_migrationCard = nullptr;
    std::map<DiaryThemePreset, Pill*> m_themePills;
    std::map<AppLanguage, Pill*> m_languagePills;
    SettingsToggleRow* m_listRow = nullptr;
    // The braces make the three slots null, so a row accessor called before the rows exist returns
    // null and not a stray pointer.
    std::array<SettingsToggleRow*, 3> m_aiRows{};
    ActivitySpinner* m_passcodeSpinner = nullptr;
    SettingsLabel* m_passcodeError = nullptr;
    QWidget* m_passcodeBody = nullptr;
    SettingsLabel* m_passcodeHint = nullptr;
    ActionButton* m_passcodeSet = nullptr;
    ActionButton* m_passcodeOff = nullptr;
    AppIdentitySection* m_identity = nullptr;
    AiSettingsForm* m_aiForm = nullptr;
    ActivitySpinner* m_moodSpinner = nullptr;
    SettingsLabel* m_moodError = nullptr;
    QWidget* m_moodBody = nullptr;
    ActionButton* m_addMood = nullptr;
    ActionButton* m_restoreMoods = nullptr;
    SettingsLabel* m_moodEmpty = nullptr;
    WrapRow* m_moodTiles = nullptr;
    ActionButton* m_openMigration = nullptr;
};

}  // namespace velmora
