/*
 * Gives the application its interface text in Chinese or English, through one value class whose
 * methods return finished QStrings. A caller builds an AppStrings from a locale, or takes
 * current(), and then asks it for texts; the object holds just that locale and a Chinese flag, and
 * its text methods are const, so they can be called in any order. Fixed texts take no argument,
 * while counts, times, paths, names and error details are passed in and worked into the sentence.
 * AppLanguage and its two name functions describe the saved setting, which is kept apart from the
 * locale the texts are made for.
 */
#pragma once

#include "core/settings/diary_theme_preset.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace velmora {

// Forward declarations are enough here, since the two structs are used just as reference
// parameters. A source file that reads their members still has to include the full definitions.
struct DiaryMedia;
struct DiaryMood;
// An enum class declared without its enumerators has int as its underlying type, which lets
// migrationPhase take it by value. The full definition has to keep that underlying type, or the
// two declarations conflict.
enum class MigrationPhase;

// The interface language setting, in the order the settings page offers it.
// The stored form is the value's name.
enum class AppLanguage { system, english, chinese };

// This text is what gets stored, so it has to be one that appLanguageFromName accepts. If the two
// stop agreeing, even in letter case, a saved choice reads back as nothing.
QString toName(AppLanguage language);
// Exact, case-sensitive match of a stored name; nothing for any other text.
std::optional<AppLanguage> appLanguageFromName(const QString& name);

// The bilingual text table for one resolved locale ("zh" or "en"). A cheap
// value: a screen makes one per build with stringsOf(this).
class AppStrings {
public:
    // Being explicit, this stops a QLocale from turning into a text table by silent conversion; a
    // call that expects an AppStrings has to name the one it builds.
    explicit AppStrings(const QLocale& locale);

    // "zh" for any Chinese locale (whatever script or region), else "en".
    static QLocale resolveLocale(const std::optional<QLocale>& locale);

    // The texts of the application's locale (DiaryApp makes the chosen
    // language the default locale).
    static AppStrings current();

    // The reference points into this object and must not outlive it. Copy the QLocale when the
    // AppStrings is a temporary, as in current().locale(), because a reference bound to that
    // result dangles after the statement.
    const QLocale& locale() const { return m_locale; }
    // Reads a stored flag, so code that lays something out differently for Chinese can ask as
    // often as it likes without examining the locale again.
    bool isChinese() const { return m_isChinese; }

    // Navigation shell
    QString homeNav() const;
    QString writeNav() const;
    QString trashNav() const;
    QString settingsTitle() const;

    // Home page
    QString pickDateRange() const;
    // Wordings for a range and for a single day come in pairs in this group: pickDateRange with
    // pickDate, rangeFilter with singleDateFilter, changeDateRange with changeDate. The caller has
    // to choose the one that fits the active filter, since none of them takes the dates.
    QString pickDate() const;
    QString viewAll() const;
    QString rangeFilter() const;
    QString singleDateFilter() const;
    QString customFiltersTitle() const;
    QString quickFiltersTitle() const;
    // A heading without a number. The wording that includes the number is
    // matchedEntryCountLabel(count), just as entryCountLabel(count) is the counted text for
    // entries in general.
    QString matchedEntriesTitle() const;
    QString totalEntriesTitle() const;
    QString currentScopeTitle() const;
    QString browseOverviewTitle() const;
    QString thisMonth() const;
    QString last7Days() const;
    QString today() const;
    QString changeDateRange() const;
    QString changeDate() const;
    QString allDatesLabel() const;
    QString newEntry() const;
    QString clearDateFilter() const;
    QString firstEntryPrompt() const;
    QString calendarFilterEmptyHint() const;

    // Editor
    QString leaveWithoutSaving() const;
    // The title, the message and the two answers about unsaved changes are separate texts, so
    // whoever shows the question puts the four together and must keep each answer tied to the
    // right action.
    QString stayOnPage() const;
    QString unsavedChangesMessage() const;
    QString unsavedChangesTitle() const;
    QString editEntry() const;
    QString titleLabel() const;
    QString titleHint() const;
    QString contentHint() const;
    QString whatHappenedToday() const;
    QString mood() const;
    QString createdAtLabel() const;
    QString locationLabel() const;
    QString locationHint() const;
    QString tagsLabel() const;
    QString tagHint() const;
    QString tagSidebarHint() const;
    QString selectedTagsLabel() const;
    QString noSelectedTags() const;
    QString importImage() const;
    QString takePhoto() const;
    QString recordVideo() const;
    QString startRecording() const;
    QString stopRecording() const;
    QString saving() const;
    QString saveEntry() const;
    QString updateEntry() const;
    // Saving and updating have their own success texts, but they share one failure text,
    // entrySaveFailed(error).
    QString entrySaved() const;
    QString entryUpdated() const;
    QString confirmDelete() const;
    // The title is fixed, while the message that belongs with it,
    // deleteEntryConfirmMessage(title), takes the entry's title.
    QString deleteEntryConfirmTitle() const;
    QString entryDeleted() const;
    QString selectExportFolder() const;
    QString exportFolderNotSelected() const;
    QString locationUpdated() const;
    // The two permission texts and locationServiceDisabled match three values of
    // LocationLookupFailure by name. The fourth, positionUnavailable, has no fixed text here;
    // locationLookupFailed covers a failure with or without a detail. A value added to that enum
    // needs a wording on this side too.
    QString locationPermissionDenied() const;
    QString locationPermissionDeniedForever() const;
    QString locationServiceDisabled() const;
    QString microphonePermissionDenied() const;
    QString audioRecordingSaved() const;
    QString photoImported() const;
    QString videoImported() const;
    QString diaryAiToolsTitle() const;
    QString diaryAiToolsHint() const;
    QString analyzeDiaryWithAi() const;
    QString reanalyzeDiaryWithAi() const;
    QString analyzingDiaryWithAi() const;
    QString aiAnalysisReady() const;
    QString aiOverviewSectionTitle() const;
    QString aiSuggestedTagsLabel() const;
    QString aiNoTagsSuggested() const;
    QString aiSummaryEmpty() const;
    QString problemSuggestionSectionTitle() const;
    QString emotionalCompanionLabel() const;
    // This text and the three after it are complete messages that need no detail. A failure that
    // comes with its own explanation goes through diaryAiRequestFailed instead.
    QString diaryAiInvalidResponse() const;
    QString diaryAiInputRequired() const;
    QString diaryAiConfigInvalid() const;
    QString diaryAiApiKeyMissing() const;

    // Camera page
    QString cameraCapture() const;
    QString cameraLoading() const;
    QString cameraUnavailable() const;
    QString cameraPermissionDenied() const;
    QString cameraPermissionOpenSettings() const;
    QString microphonePermissionOpenSettings() const;
    QString settingsTooltip() const;
    QString photoMode() const;
    QString videoMode() const;
    QString recordingVideo() const;
    QString startVideoRecording() const;
    QString stopVideoRecording() const;
    QString videoRecordingSaved() const;
    // Photo and video have whole texts of their own from here on, instead of one sentence with the
    // noun filled in, because word order and grammar differ between the two languages.
    QString previewPhoto() const;
    QString previewVideo() const;
    QString usePhoto() const;
    QString useVideo() const;
    QString retakePhoto() const;
    QString retakeVideo() const;
    QString cropPhoto() const;
    QString croppingPhoto() const;
    QString applyCrop() const;
    QString cancelCrop() const;
    QString photoCropped() const;

    // Media previews and audio
    QString imagePreviewPageTitle() const;
    QString noImageSelected() const;
    QString photoUploadedAtLabel() const;
    QString photoUploadedLocationLabel() const;
    QString videoPreviewPageTitle() const;
    QString noVideoSelected() const;
    QString videoCapturedAtLabel() const;
    QString videoCapturedLocationLabel() const;
    QString videoDurationLabel() const;
    QString notProvided() const;
    // Ready, playing and paused have one fixed text each. Failure is not among them, since its
    // message is composed by playbackFailed from a reason.
    QString audioReady() const;
    QString audioPlaying() const;
    QString audioPaused() const;
    // Why a media file could not be played, after the playbackFailed prefix.
    QString mediaFileNotFound() const;
    // This is the second half of a message, as in playbackFailed(mediaFileUnplayable()), so its
    // wording has to read naturally after that prefix in both languages.
    QString mediaFileUnplayable() const;
    QString mediaNoSoundDevice() const;

    // Trash
    QString restoreEntry() const;
    QString cancelAction() const;
    QString clearTrash() const;
    QString selectAll() const;
    QString clearSelection() const;
    QString restoreSelected() const;
    QString trashedEntryHint() const;
    QString trashEmpty() const;
    // Only the title is fixed. The matching message is clearTrashConfirmMessage(count), which
    // states how many entries are concerned.
    QString clearTrashConfirmTitle() const;
    QString previewEntry() const;
    QString noEntriesYet() const;

    // Migration
    QString migrationTitle() const;
    QString migrationHint() const;
    QString openMigrationPage() const;
    QString currentDataLocation() const;
    QString exportMigrationPackage() const;
    QString exportingMigrationPackage() const;
    QString exportMigrationHint() const;
    QString selectMigrationExportFolder() const;
    QString importMigrationPackage() const;
    QString importingMigrationPackage() const;
    QString importMigrationHint() const;
    QString selectMigrationImportFolder() const;
    QString migrationFolderNotSelected() const;
    QString importMigrationConfirmTitle() const;
    // Takes neither a count nor a path, so the question can be asked before anything about the
    // package is known. The number of entries appears afterwards, through
    // migrationImported(count).
    QString importMigrationConfirmMessage() const;
    QString confirmImportMigration() const;
    // The step a running export or import is on, under its progress bar.
    QString migrationPhase(MigrationPhase phase) const;
    QString reloadingDiaryData() const;

    // Settings page
    QString saveAction() const;
    QString enabledLabel() const;
    QString disabledLabel() const;
    QString language() const;
    QString languageSettingsHint() const;
    QString systemLanguage() const;
    // The language of this text is that of the object it is asked from. An AppStrings built before
    // the switch still answers in the old language, so a confirmation in the new one needs a fresh
    // object.
    QString languageUpdated() const;
    QString theme() const;
    QString themeSettingsHint() const;
    QString themeUpdated() const;
    QString diaryListSettingsTitle() const;
    QString diaryListSettingsHint() const;
    QString diaryListShowVisualMediaLabel() const;
    QString diaryListShowVisualMediaHint() const;
    QString diaryListShowVisualMediaUpdated() const;
    QString passwordSettingsTitle() const;
    QString passwordSettingsHint() const;
    QString setPasscodeAction() const;
    QString changePasscodeAction() const;
    QString disablePasscode() const;
    QString disablePasscodeTitle() const;
    QString disablePasscodeMessage() const;
    QString passcodeSaved() const;
    QString passcodeUpdated() const;
    QString passcodeDisabled() const;
    QString appIdentityTitle() const;
    QString appIdentityHint() const;
    QString appNameLabel() const;
    QString appNameHint() const;
    QString appNameDesktopHint() const;
    QString resetAppName() const;
    QString appNameUpdated() const;
    QString appNameReset() const;
    QString appIconTitle() const;
    QString appIconHint() const;
    QString pickWindowIcon() const;
    QString resetAppIcon() const;
    QString appIconUpdated() const;
    QString appIconReset() const;
    QString moodLibraryTitle() const;
    QString moodLibraryHint() const;
    QString moodLibraryEmpty() const;
    QString addMood() const;
    QString editMood() const;
    QString moodNameLabel() const;
    QString moodNameHint() const;
    QString moodEmojiLabel() const;
    QString moodEmojiHint() const;
    QString customMoodBadge() const;
    QString defaultMoodBadge() const;
    QString moodSaved() const;
    QString moodCreated() const;
    QString restoreDefaultMoods() const;
    QString restoreDefaultMoodsTitle() const;
    QString restoreDefaultMoodsMessage() const;
    QString moodsReset() const;
    QString diaryAiSettingsTitle() const;
    QString diaryAiSettingsHint() const;
    QString diaryAiProviderLabel() const;
    QString diaryAiBaseUrlLabel() const;
    QString diaryAiBaseUrlHint() const;
    QString diaryAiModelLabel() const;
    QString diaryAiModelHint() const;
    QString diaryAiApiKeyLabel() const;
    QString diaryAiApiKeyHint() const;
    QString diaryAiApiKeyEnvironmentHint() const;
    QString diaryAiCompatibilityHint() const;
    QString resetDiaryAiConfig() const;
    QString diaryAiConfigUpdated() const;
    QString diaryAiConfigReset() const;
    QString diaryAiVisibilityLabel() const;
    QString diaryAiVisibilityHint() const;
    QString diaryAiVisibilityUpdated() const;
    QString problemSuggestionLabel() const;
    QString problemSuggestionHint() const;
    QString problemSuggestionUpdated() const;
    QString emotionalCompanionHint() const;
    QString emotionalCompanionUpdated() const;

    // Lock screen and passcode dialog
    QString unlockAppTitle() const;
    QString unlockAppHint() const;
    QString passcodeHint() const;
    QString unlockAction() const;
    QString unlockFailed() const;
    QString passcodeCannotBeEmpty() const;
    QString currentPasscodeLabel() const;
    QString newPasscodeLabel() const;
    QString confirmPasscodeLabel() const;
    QString currentPasscodeIncorrect() const;
    QString passcodeMismatch() const;

    // Entry export
    QString untitledEntry() const;
    QString contentSectionTitle() const;
    QString emptyContentValue() const;
    QString noTagsValue() const;
    QString imagesSectionTitle() const;
    QString videoSectionTitle() const;
    QString audioSectionTitle() const;
    QString aiSummaryLabel() const;

    // Dates, always with local time and zero-padded 24-hour digits.
    QString formatDateTime(const QDateTime& time) const;
    // A QDateTime is a moment, so the day shown depends on the local zone: 1 March 23:30 UTC falls
    // on 2 March on a computer at UTC+8.
    QString formatDay(const QDateTime& time) const;
    // A QDate carries no zone and is shown as the day it names. Use this form for calendar cells
    // and other values that are already local days.
    QString formatDay(const QDate& day) const;

    // Date ranges of the home page; two times on the same calendar day count as
    // one day.
    QString dateRangeLabel(const QDateTime& start, const QDateTime& end) const;
    QString entriesForDate(const QDateTime& day) const;
    // Both ends are passed even when they may share a day. A start of 5 May 08:00 and an end of 5
    // May 21:00 count as one day, so the caller need not test for that first.
    QString entriesForRange(const QDateTime& start, const QDateTime& end) const;
    QString noEntriesForDate(const QDateTime& day) const;
    QString noEntriesForRange(const QDateTime& start, const QDateTime& end) const;

    // Counts.
    QString entryCountLabel(int count) const;
    // Each of these returns the whole phrase with the number in place. Callers should not join a
    // number to a noun themselves, because English has plural forms and Chinese puts a measure
    // word after the number.
    QString matchedEntryCountLabel(int count) const;
    QString selectedEntries(int count) const;
    QString restoredEntries(int count) const;
    QString trashCleared(int count) const;
    QString clearTrashConfirmMessage(int count) const;
    QString importedImages(int count) const;
    QString migrationImported(int count) const;
    // Needs the destination as well as the count, whereas migrationImported reports the count
    // alone.
    QString migrationExported(int count, const QString& path) const;

    // Failures: a fixed prefix followed by the error's own text.
    QString entrySaveFailed(const QString& error) const;
    // Pass the bare error text. The prefix is added here, so handing in a message that has already
    // been through one of these methods would show two prefixes.
    QString deleteEntryFailed(const QString& error) const;
    QString restoreFailed(const QString& error) const;
    QString clearTrashFailed(const QString& error) const;
    QString failedToLoadEntries(const QString& error) const;
    QString failedToLoadTrash(const QString& error) const;
    QString failedToLoadMoods(const QString& error) const;
    QString moodSaveFailed(const QString& error) const;
    QString moodResetFailed(const QString& error) const;
    QString entryExportFailed(const QString& error) const;
    QString migrationImportFailed(const QString& error) const;
    QString migrationExportFailed(const QString& error) const;
    QString cameraCaptureFailed(const QString& error) const;
    QString cameraInitializationFailed(const QString& error) const;
    QString videoRecordingFailed(const QString& error) const;
    QString playbackFailed(const QString& error) const;
    QString languageUpdateFailed(const QString& error) const;
    QString themeUpdateFailed(const QString& error) const;
    QString appNameUpdateFailed(const QString& error) const;
    QString appIconUpdateFailed(const QString& error) const;
    QString passcodeSaveFailed(const QString& error) const;
    QString passwordInitializationFailed(const QString& error) const;
    QString diaryAiConfigUpdateFailed(const QString& error) const;
    QString diaryAiVisibilityUpdateFailed(const QString& error) const;
    QString problemSuggestionUpdateFailed(const QString& error) const;
    QString emotionalCompanionUpdateFailed(const QString& error) const;
    QString diaryListShowVisualMediaUpdateFailed(const QString& error) const;
    // These two change shape without a detail (a blank detail counts as none).
    QString diaryAiRequestFailed(const std::optional<QString>& detail = std::nullopt) const;
    // The parameter has the same type as LocationLookupResult::error, so that field can be passed
    // on directly whether or not the source gave a reason.
    QString locationLookupFailed(const std::optional<QString>& detail = std::nullopt) const;

    // Other composed texts.
    QString trashedAtLabel(const QDateTime& time) const;
    QString aiAnalyzedAtLabel(const QDateTime& time) const;
    QString entryExported(const QString& path) const;
    QString deleteEntryConfirmMessage(const QString& title) const;
    QString passwordStatus(bool enabled) const;

    // Moods: the trimmed stored label when there is one, else the built-in name
    // of the id, else the id itself.
    QString defaultMoodLabel(const QString& moodId) const;
    // For example, the label "  Calm " gives "Calm" whatever the id is. A blank label falls back
    // to the id, and an id with no built-in name, such as "custom-7", is then shown as "custom-7".
    QString moodLabel(const QString& moodId, const QString& label) const;
    QString moodStatusLabel(const QString& moodId, const QString& label) const;
    QString moodLabel(const DiaryMood& mood) const;
    QString moodStatusLabel(const DiaryMood& mood) const;

    // An attachment's caption; typeName is the stored media type name ("image",
    // "audio" or "video").
    QString mediaLabel(const QString& typeName, const std::optional<QString>& durationLabel,
                       const QString& name) const;
    // The name is passed apart from the media, so the caller decides which name the caption shows.
    QString mediaLabel(const DiaryMedia& media, const QString& name) const;

    // A language added to AppLanguage needs a title here as well as a stored name in toName and
    // appLanguageFromName.
    QString titleForLanguage(AppLanguage language) const;
    // Takes the enum itself, whereas titleForAppIcon takes a stored name and therefore needs a
    // rule for names it does not know.
    QString titleForTheme(DiaryThemePreset preset) const;
    // presetName is the stored name of an app icon preset ("orbital", ...);
    // an unknown name gives the default preset's title.
    QString titleForAppIcon(const QString& presetName) const;

    // Search on the home page.
    QString searchEntriesHint() const;
    QString clearSearch() const;
    QString searchResultsTitle() const;
    QString searchEmptyHint() const;
    // The query is shown as typed, between quotes.
    QString noSearchResults(const QString& query) const;
    // Look back: on this day, the year calendar, streaks.
    QString lookBackNav() const;
    QString onThisDayTitle() const;
    // Takes a distance in years, not a calendar year: an entry from 2021 looked at in 2024 passes
    // 3. lookBackYearLabel is the one that takes the calendar year itself.
    QString yearsAgo(int years) const;
    // Returns the number together with its unit. The streak and days-written headings below take
    // no argument, so a figure has to be supplied beside them.
    QString dayCount(int days) const;
    QString lookBackCalendarTitle() const;
    QString lookBackMonthsTitle() const;
    QString lookBackTopTagsTitle() const;
    QString lookBackNoTags() const;
    QString lookBackCurrentStreak() const;
    QString lookBackLongestStreak() const;
    QString lookBackDaysWritten() const;
    QString lookBackPreviousYear() const;
    QString lookBackNextYear() const;
    QString lookBackYearLabel(int year) const;

private:
    // Chinese comes first and English second in both overloads. Swapped arguments still compile
    // and would show each reader the other language. Taking pointers to literals lets a fixed text
    // be written without building a QString for both languages first.
    QString pick(const char16_t* chinese, const char16_t* english) const;
    // For composed texts. Both strings are built before the call, whichever one is wanted, so the
    // expressions passed in must be valid and free of side effects in either language.
    QString pick(const QString& chinese, const QString& english) const;

    // Held by value, so the table does not follow later changes of the application's default
    // locale.
    QLocale m_locale;
    // Members are initialised in the order they are declared, so this one may be worked out from
    // m_locale. Swapping the two declarations would take that away.
    bool m_isChinese;
};

}  // namespace velmora
