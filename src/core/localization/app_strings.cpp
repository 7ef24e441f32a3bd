/*
 * Turns a locale into the texts a diary app shows, in Chinese or in English. The constructor
 * reduces the locale it is given to one of those two languages and keeps the outcome in m_locale
 * and m_isChinese, which the other methods only read, so they can be called in any order. Fixed
 * texts are generated by macros that hand both versions to pick; texts with a date, count, path or
 * error are composed from the same choice plus small shared helpers. An object keeps its language
 * for life, so a language switch needs a newly built one.
 */
#include "core/localization/app_strings.h"

#include "core/domain/diary_media.h"
#include "core/domain/diary_mood.h"
#include "core/migration/diary_migration_service.h"


using namespace Qt::StringLiterals;

namespace velmora {

// These names are also what appLanguageFromName compares against, so changing one changes which
// strings are accepted there. The switch has no default, which lets a compiler with that warning
// enabled point out an enumerator that was added but not handled.
QString toName(AppLanguage language) {
    switch (language) {
    case AppLanguage::system: return QStringLiteral("system");
    case AppLanguage::english: return QStringLiteral("english");
    case AppLanguage::chinese: return QStringLiteral("chinese");
    }
    // Reached only when the value matches none of the enumerators above, for example after a cast
    // from a stray integer; it then counts as following the system.
    return QStringLiteral("system");
}

// Inverse of toName, found by trying each listed language and comparing its name, so the two
// directions cannot drift apart in spelling. The match is exact and case-sensitive: "english"
// gives AppLanguage::english, while "English", " english" and an empty string give nullopt.
std::optional<AppLanguage> appLanguageFromName(const QString& name) {
    // A new language has to be added to this list as well as to toName; if it is left out here,
    // its name can be written but not read back.
    for (AppLanguage language : {AppLanguage::system, AppLanguage::english, AppLanguage::chinese}) {
        if (toName(language) == name) return language;
    }
    // An unknown name is reported as no value rather than as system, so the caller can tell a bad
    // name from a real choice and pick its own fallback.
    return std::nullopt;
}

// The flag is computed from the resolved m_locale, not from the argument, so m_locale must stay
// declared before m_isChinese in the class: members are initialised in declaration order, whatever
// the order written here. After this, m_locale is plain Chinese or plain English, and the flag
// agrees with it.
AppStrings::AppStrings(const QLocale& locale)
    : m_locale(resolveLocale(locale)), m_isChinese(m_locale.language() == QLocale::Chinese) {}

// Keeps only the language and drops the territory of the input. A Chinese locale for any region
// becomes QLocale(QLocale::Chinese), so the texts do not vary between regions; de_DE, fr_FR and a
// missing locale end up as English.
QLocale AppStrings::resolveLocale(const std::optional<QLocale>& locale) {
    // QLocale already maps deprecated language subtags to their current codes.
    if (locale && locale->language() == QLocale::Chinese) return QLocale(QLocale::Chinese);
    // English is the fallback for a missing locale as well as for each language other than
    // Chinese, so callers get a usable locale in all cases.
    return QLocale(QLocale::English);
}

// A default-constructed QLocale is the one set with QLocale::setDefault, or the system locale if
// none was set. It is read at the moment of the call, so a later change of the default shows up in
// the next call but not in objects already returned.
AppStrings AppStrings::current() { return AppStrings(QLocale()); }

// Takes literals as raw UTF-16 and converts only the chosen one. No length is passed, so fromUtf16
// reads up to the terminating zero; the pointers must therefore be non-null and zero-terminated,
// which u"" literals are.
QString AppStrings::pick(const char16_t* chinese, const char16_t* english) const {
    return QString::fromUtf16(m_isChinese ? chinese : english);
}

// Overload for texts that are already QString, as the _s literals are. Both arguments are fully
// built before the choice is made, so composed arguments cost the work for the unused language
// too.
QString AppStrings::pick(const QString& chinese, const QString& english) const {
    return m_isChinese ? chinese : english;
}

// Defines one const getter per row. Placing u"" in front of the argument joins two adjacent
// literals into one UTF-16 literal, so rows can use ordinary quotes; this works only if both
// arguments are string literals, not variables. The Chinese text comes first, as in pick, and
// swapping the two would compile and show the wrong language. A new row also needs a matching
// declaration in the class.
#define TEXT(name, chinese, english) \
    QString AppStrings::name() const { return pick(u"" chinese, u"" english); }

// Navigation shell
TEXT(homeNav, "首页", "Home")
TEXT(writeNav, "写日记", "Write")
TEXT(trashNav, "垃圾桶", "Trash")
TEXT(settingsTitle, "设置", "Settings")

// Home page
TEXT(pickDateRange, "选择范围", "Choose range")
TEXT(pickDate, "选择日期", "Choose date")
TEXT(viewAll, "查看全部", "View all")
TEXT(rangeFilter, "范围", "Range")
TEXT(singleDateFilter, "单日", "Single day")
TEXT(customFiltersTitle, "自定义筛选", "Custom filters")
TEXT(quickFiltersTitle, "快捷筛选", "Quick filters")
TEXT(matchedEntriesTitle, "当前结果", "Current results")
TEXT(totalEntriesTitle, "全部日记", "All entries")
TEXT(currentScopeTitle, "当前范围", "Current scope")
TEXT(browseOverviewTitle, "浏览概览", "Browse overview")
TEXT(thisMonth, "本月", "This month")
TEXT(last7Days, "近 7 天", "Last 7 days")
TEXT(today, "今天", "Today")
TEXT(changeDateRange, "更改范围", "Change range")
TEXT(changeDate, "更改日期", "Change date")
TEXT(allDatesLabel, "全部日期", "All dates")
TEXT(newEntry, "新建日记", "New Entry")
TEXT(clearDateFilter, "清除筛选", "Clear filter")
TEXT(firstEntryPrompt, "开始写第一篇日记吧。", "Start with your first diary entry.")
TEXT(calendarFilterEmptyHint, "可以换个日期试试，或清除筛选查看全部日记。", "Try another date, or clear the filter to view all diary entries.")

// Editor
TEXT(leaveWithoutSaving, "不保存离开", "Leave without saving")
TEXT(stayOnPage, "继续编辑", "Keep editing")
TEXT(unsavedChangesMessage, "当前日记还没有保存，离开后这些修改会丢失。", "This diary has unsaved changes. Leaving now will discard them.")
TEXT(unsavedChangesTitle, "还有未保存的内容", "Unsaved changes")
TEXT(editEntry, "编辑日记", "Edit entry")
TEXT(titleLabel, "标题", "Title")
TEXT(titleHint, "例如：公园的下午", "For example: Afternoon in the park")
TEXT(contentHint, "例如：下班路上下雨，心情反而很平静。", "For example: It rained on the way home, and I felt surprisingly calm.")
TEXT(whatHappenedToday, "今天发生了什么？", "What happened today?")
TEXT(mood, "心情", "Mood")
TEXT(createdAtLabel, "时间", "Created at")
TEXT(locationLabel, "地点", "Location")
TEXT(locationHint, "例如：家 / 公司 / 上海", "For example: Home / Office / Shanghai")
TEXT(tagsLabel, "标签", "Tags")
TEXT(tagHint, "例如：#生活 / 工作 / 旅行", "For example: #life / work / travel")
TEXT(tagSidebarHint, "标签会跟随这篇日记一起保存，便于后续 AI 分析。可以手动输入，也可以从 AI 建议中点选添加。", "Tags stay with this entry for later AI analysis. Add them manually or apply them from AI suggestions.")
TEXT(selectedTagsLabel, "当前日记标签", "Selected tags")
TEXT(noSelectedTags, "当前日记暂无标签。", "This entry has no tags yet.")
TEXT(importImage, "导入图片", "Import image")
TEXT(takePhoto, "拍照", "Take photo")
TEXT(recordVideo, "录视频", "Record video")
TEXT(startRecording, "开始录音", "Start recording")
TEXT(stopRecording, "停止录音", "Stop recording")
TEXT(saving, "保存中...", "Saving...")
TEXT(saveEntry, "保存日记", "Save entry")
TEXT(updateEntry, "更新日记", "Update entry")
TEXT(entrySaved, "日记已保存到本地 SQLite。", "Entry saved to local SQLite.")
TEXT(entryUpdated, "日记已更新。", "Entry updated.")
TEXT(confirmDelete, "移入垃圾桶", "Move to trash")
TEXT(deleteEntryConfirmTitle, "确认将这篇日记移入垃圾桶？", "Move this entry to trash?")
TEXT(entryDeleted, "日记已移入垃圾桶。", "Entry moved to trash.")
TEXT(selectExportFolder, "选择导出目录", "Select export folder")
TEXT(exportFolderNotSelected, "未选择导出目录。", "No export folder selected.")
TEXT(locationUpdated, "已自动填入当前位置。", "Current location added.")
TEXT(locationPermissionDenied, "定位权限被拒绝。", "Location permission denied.")
TEXT(locationPermissionDeniedForever, "定位权限已被永久禁用，请到系统设置中开启。", "Location permission is permanently denied. Please enable it in system settings.")
TEXT(locationServiceDisabled, "请先打开系统定位服务。", "Please turn on location services first.")
TEXT(microphonePermissionDenied, "麦克风权限被拒绝。", "Microphone permission denied.")
TEXT(audioRecordingSaved, "录音已保存。", "Audio recording saved.")
TEXT(photoImported, "照片已添加到日记。", "Photo added to the entry.")
TEXT(videoImported, "视频已添加到日记。", "Video added to the entry.")
TEXT(diaryAiToolsTitle, "AI 日记助手", "AI diary assistant")
TEXT(diaryAiToolsHint, "一键生成日记总结、识别情绪、提取标签，并推荐标题。", "Generate a diary summary, detect mood, extract tags, and suggest a title in one step.")
TEXT(analyzeDiaryWithAi, "开始分析", "Start analysis")
TEXT(reanalyzeDiaryWithAi, "重新分析", "Reanalyze")
TEXT(analyzingDiaryWithAi, "AI 分析中...", "Analyzing...")
TEXT(aiAnalysisReady, "AI 建议已生成。", "AI suggestions are ready.")
TEXT(aiOverviewSectionTitle, "综合总结", "Overview")
TEXT(aiSuggestedTagsLabel, "推荐标签", "Suggested tags")
TEXT(aiNoTagsSuggested, "AI 这次没有提取到明显标签。", "AI did not find clear tags this time.")
TEXT(aiSummaryEmpty, "AI 这次没有生成总结。", "AI did not return a summary this time.")
TEXT(problemSuggestionSectionTitle, "AI 小建议", "AI tips")
TEXT(emotionalCompanionLabel, "情绪陪伴", "Emotional companion")
TEXT(diaryAiInvalidResponse, "AI 返回结果无法识别，请重试。", "The AI response could not be understood. Please try again.")
TEXT(diaryAiInputRequired, "请先输入标题、正文、地点或标签中的任意一项。", "Please enter at least a title, content, location, or tags first.")
TEXT(diaryAiConfigInvalid, "请先配置可用的 Base URL 和模型 ID。", "Please configure a valid base URL and model ID first.")
TEXT(diaryAiApiKeyMissing, "还没有配置 Diary AI API Key，暂时无法进行 AI 分析。", "No diary AI API key configured. Cannot run diary AI analysis.")

// Camera page
TEXT(cameraCapture, "相机拍摄", "Camera capture")
TEXT(cameraLoading, "正在初始化相机...", "Initializing camera...")
TEXT(cameraUnavailable, "未检测到可用相机。", "No camera available.")
TEXT(cameraPermissionDenied, "相机权限被拒绝。", "Camera permission denied.")
TEXT(cameraPermissionOpenSettings, "相机权限未开启，请在系统设置中允许。", "Camera access is not enabled. Please allow it in system settings.")
TEXT(microphonePermissionOpenSettings, "麦克风权限未开启，请在系统设置中允许。", "Microphone access is not enabled. Please allow it in system settings.")
TEXT(settingsTooltip, "打开设置", "Open settings")
TEXT(photoMode, "照片", "Photo")
TEXT(videoMode, "视频", "Video")
TEXT(recordingVideo, "正在录制视频", "Recording video")
TEXT(startVideoRecording, "开始录视频", "Start video recording")
TEXT(stopVideoRecording, "停止录制", "Stop recording")
TEXT(videoRecordingSaved, "视频已保存。", "Video recording saved.")
TEXT(previewPhoto, "预览照片", "Preview photo")
TEXT(previewVideo, "预览视频", "Preview video")
TEXT(usePhoto, "使用照片", "Use photo")
TEXT(useVideo, "使用视频", "Use video")
TEXT(retakePhoto, "重拍", "Retake")
TEXT(retakeVideo, "重新录制", "Record again")
TEXT(cropPhoto, "裁剪", "Crop")
TEXT(croppingPhoto, "裁剪中...", "Cropping...")
TEXT(applyCrop, "应用裁剪", "Apply crop")
TEXT(cancelCrop, "取消裁剪", "Cancel crop")
TEXT(photoCropped, "照片裁剪完成。", "Photo cropped.")

// Media previews and audio
TEXT(imagePreviewPageTitle, "图片预览", "Image preview")
TEXT(noImageSelected, "未选中要预览的图片。", "No image selected for preview.")
TEXT(photoUploadedAtLabel, "图片上传时间", "Photo uploaded at")
TEXT(photoUploadedLocationLabel, "图片上传地点", "Photo upload location")
TEXT(videoPreviewPageTitle, "视频播放", "Video preview")
TEXT(noVideoSelected, "未选中要预览的视频。", "No video selected for preview.")
TEXT(videoCapturedAtLabel, "视频拍摄时间", "Video captured at")
TEXT(videoCapturedLocationLabel, "视频拍摄地点", "Video capture location")
TEXT(videoDurationLabel, "视频时长", "Video duration")
TEXT(notProvided, "未填写", "Not provided")
TEXT(audioReady, "可播放", "Ready to play")
TEXT(audioPlaying, "播放中", "Playing")
TEXT(audioPaused, "已暂停", "Paused")
TEXT(mediaFileNotFound, "找不到文件", "file not found")
TEXT(mediaFileUnplayable, "文件已损坏或格式不受支持", "damaged file or unsupported format")
TEXT(mediaNoSoundDevice, "没有可用的声音设备", "no sound device")

// Trash
TEXT(restoreEntry, "恢复日记", "Restore entry")
TEXT(cancelAction, "取消", "Cancel")
TEXT(clearTrash, "永久清空", "Empty trash")
TEXT(selectAll, "全选", "Select all")
TEXT(clearSelection, "取消选择", "Clear selection")
TEXT(restoreSelected, "批量恢复", "Restore selected")
TEXT(trashedEntryHint, "可以打开预览，但不可编辑。", "You can preview trashed entries, but not edit them.")
TEXT(trashEmpty, "垃圾桶里还没有日记。", "Trash is empty.")
TEXT(clearTrashConfirmTitle, "确认永久清空垃圾桶？", "Permanently empty trash?")
TEXT(previewEntry, "预览日记", "Preview entry")
TEXT(noEntriesYet, "还没有日记，先从第一篇开始吧。", "No entries yet. Start with your first note.")

// Migration
TEXT(migrationTitle, "数据迁移", "Migration")
TEXT(migrationHint, "可以导出整个本地日记数据包，也可以从已导出的迁移包恢复到这台设备。", "Export a full local migration package, or import one back onto this device.")
TEXT(openMigrationPage, "打开数据迁移", "Open migration tools")
TEXT(currentDataLocation, "当前数据位置", "Current data location")
TEXT(exportMigrationPackage, "导出迁移包", "Export migration package")
TEXT(exportingMigrationPackage, "导出迁移包中...", "Exporting package...")
TEXT(exportMigrationHint, "会把日记数据、图片、录音、视频和垃圾桶一起打包导出。", "Export diary data, images, audio, videos, and trash into one package.")
TEXT(selectMigrationExportFolder, "选择迁移包导出目录", "Select export location")
TEXT(importMigrationPackage, "导入迁移包", "Import migration package")
TEXT(importingMigrationPackage, "导入迁移包中...", "Importing package...")
TEXT(importMigrationHint, "导入后会覆盖当前设备的本地数据，适合换电脑或恢复备份。", "Importing replaces the current local data on this device, which is useful for moving to a new computer or restoring a backup.")
TEXT(selectMigrationImportFolder, "选择迁移包目录", "Select migration package")
TEXT(migrationFolderNotSelected, "未选择迁移包目录。", "No migration folder selected.")
TEXT(importMigrationConfirmTitle, "确认导入迁移包？", "Import this migration package?")
TEXT(importMigrationConfirmMessage, "当前设备上的本地日记、垃圾桶和媒体文件会被新数据覆盖。", "The current local diary data, trash, and media files on this device will be replaced.")
TEXT(confirmImportMigration, "开始导入", "Import now")
TEXT(reloadingDiaryData, "正在重新载入日记数据", "Reloading diary data")

// Settings page
TEXT(saveAction, "保存", "Save")
TEXT(enabledLabel, "开启", "On")
TEXT(disabledLabel, "关闭", "Off")
TEXT(language, "语言", "Language")
TEXT(languageSettingsHint, "选择应用界面语言，也可以跟随系统。", "Choose the app language or follow the system setting.")
TEXT(systemLanguage, "跟随系统", "System")
TEXT(languageUpdated, "语言已更新。", "Language updated.")
TEXT(theme, "主题", "Theme")
TEXT(themeSettingsHint, "切换应用主题，不同主题会有不同的首页头图和背景风格。", "Switch the app theme. Each theme comes with its own home hero and background style.")
TEXT(themeUpdated, "主题已更新。", "Theme updated.")
TEXT(diaryListSettingsTitle, "日记列表", "Diary list")
TEXT(diaryListSettingsHint, "控制首页、时间轴和垃圾桶列表中是否显示图片与视频预览。", "Control whether image and video previews are shown in diary lists on Home, Timeline, and Trash.")
TEXT(diaryListShowVisualMediaLabel, "显示图片和视频", "Show images and videos")
TEXT(diaryListShowVisualMediaHint, "关闭后，日记列表将隐藏图片与视频预览，但不影响正文和音频。", "When off, diary lists hide image and video previews without affecting text or audio.")
TEXT(diaryListShowVisualMediaUpdated, "日记列表媒体显示设置已更新。", "Diary list media visibility updated.")
TEXT(passwordSettingsTitle, "密码", "Password")
TEXT(passwordSettingsHint, "设置启动密码，应用打开时需先解锁，支持文本、数字和符号。", "Set a startup password to unlock the app when it opens. Letters, numbers, and symbols are supported.")
TEXT(setPasscodeAction, "设置密码", "Set password")
TEXT(changePasscodeAction, "修改密码", "Change password")
TEXT(disablePasscode, "关闭密码", "Turn off password")
TEXT(disablePasscodeTitle, "关闭启动密码？", "Turn off the startup password?")
TEXT(disablePasscodeMessage, "关闭后，下次启动将不再需要解锁。", "After turning it off, the app will no longer require unlocking on startup.")
TEXT(passcodeSaved, "密码已保存。", "Password saved.")
TEXT(passcodeUpdated, "密码已更新。", "Password updated.")
TEXT(passcodeDisabled, "密码已关闭。", "Password turned off.")
TEXT(appIdentityTitle, "应用标识", "App identity")
TEXT(appIdentityHint, "自定义应用名，并用同一套图标同步应用内与桌面端图标。", "Customize the app name, and keep the in-app identity and supported desktop app icon in sync with one icon setting.")
TEXT(appNameLabel, "应用名", "App name")
TEXT(appNameHint, "例如：日记 / 我的日记", "For example: Diary / My Diary")
TEXT(appNameDesktopHint, "保存后会同步更新应用内名称以及支持平台的桌面窗口标题。", "Saving here updates both the in-app name and the desktop window title on supported platforms.")
TEXT(resetAppName, "恢复默认", "Reset to default")
TEXT(appNameUpdated, "应用名已更新。", "App name updated.")
TEXT(appNameReset, "已恢复默认应用名。", "App name reset to default.")
TEXT(appIconTitle, "应用图标", "App icon")
TEXT(appIconHint, "可以选择预设图标，也可以上传 PNG / JPG / WebP / BMP 图片作为自定义图标。设置后，应用内图标预览与支持平台的桌面图标会一起更新。", "Choose a preset icon or upload a PNG / JPG / WebP / BMP image as a custom icon. The in-app preview and the supported desktop app icon update together.")
TEXT(pickWindowIcon, "选择图片", "Choose image")
TEXT(resetAppIcon, "恢复默认应用图标", "Reset app icon")
TEXT(appIconUpdated, "应用图标已更新，应用内与支持平台的桌面图标已同步。", "App icon updated and synced to the supported desktop app icon.")
TEXT(appIconReset, "已恢复默认图标。", "App icon reset to default.")
TEXT(moodLibraryTitle, "情绪库", "Mood library")
TEXT(moodLibraryHint, "自由新增和编辑情绪，也可一键恢复默认情绪。", "Add and edit moods freely, or restore the default set with one click.")
TEXT(moodLibraryEmpty, "暂时还没有可用情绪。", "No moods available yet.")
TEXT(addMood, "添加情绪", "Add mood")
TEXT(editMood, "编辑情绪", "Edit mood")
TEXT(moodNameLabel, "情绪名称", "Mood name")
TEXT(moodNameHint, "例如：充满希望", "For example: Hopeful")
TEXT(moodEmojiLabel, "Emoji", "Emoji")
TEXT(moodEmojiHint, "例如：✨ / 😌", "For example: ✨ / 😌")
TEXT(customMoodBadge, "自定义情绪", "Custom mood")
TEXT(defaultMoodBadge, "默认情绪", "Default mood")
TEXT(moodSaved, "情绪已更新。", "Mood updated.")
TEXT(moodCreated, "已添加新情绪。", "Mood added.")
TEXT(restoreDefaultMoods, "恢复默认情绪", "Restore default moods")
TEXT(restoreDefaultMoodsTitle, "恢复默认情绪？", "Restore default moods?")
TEXT(restoreDefaultMoodsMessage, "这会移除所有自定义情绪，并将缺失的情绪恢复成默认配置。", "This removes all custom moods and restores the default mood set.")
TEXT(moodsReset, "已恢复默认情绪。", "Default moods restored.")
TEXT(diaryAiSettingsTitle, "日记 AI", "Diary AI")
TEXT(diaryAiSettingsHint, "在这里配置日记 AI 的服务商、Base URL、模型和 API Key，可用于日记总结、情绪识别和标签提取。", "Configure the provider, base URL, model, and API key for diary summaries, emotional support, and tag extraction.")
TEXT(diaryAiProviderLabel, "服务商", "Provider")
TEXT(diaryAiBaseUrlLabel, "Base URL / Endpoint", "Base URL / endpoint")
TEXT(diaryAiBaseUrlHint, "例如：https://api.openai.com/v1/", "For example: https://api.openai.com/v1/")
TEXT(diaryAiModelLabel, "模型 ID", "Model ID")
TEXT(diaryAiModelHint, "例如：gpt-4.1-mini / qwen-plus / gemini-2.5-flash", "For example: gpt-4.1-mini / qwen-plus / gemini-2.5-flash")
TEXT(diaryAiApiKeyLabel, "Diary AI API Key", "Diary AI API key")
TEXT(diaryAiApiKeyHint, "输入对应服务商的 API Key", "Enter the API key for the selected provider.")
TEXT(diaryAiApiKeyEnvironmentHint, "当前没有本地 Key；如果启动时提供了 DIARY_AI_API_KEY（兼容旧的 DASHSCOPE_API_KEY），也会自动使用。", "If no local key is saved, the app will still use DIARY_AI_API_KEY (and the legacy DASHSCOPE_API_KEY) when provided at launch.")
TEXT(diaryAiCompatibilityHint, "优先支持 OpenAI 兼容的聊天补全接口，因此 OpenAI、Qwen、Gemini 兼容层、Claude 兼容层、OpenRouter 以及自定义提供商都可以接入。", "This works best with OpenAI-compatible chat completion APIs, so OpenAI, Qwen, Gemini compatibility layers, Claude compatibility layers, OpenRouter, and custom providers can all be connected here.")
TEXT(resetDiaryAiConfig, "恢复默认 AI 配置", "Reset AI config")
TEXT(diaryAiConfigUpdated, "日记 AI 配置已更新。", "Diary AI configuration updated.")
TEXT(diaryAiConfigReset, "日记 AI 配置已恢复默认。", "Diary AI configuration reset.")
TEXT(diaryAiVisibilityLabel, "AI分析", "AI analysis")
TEXT(diaryAiVisibilityHint, "控制写日记页面是否展示 AI 分析助手。", "Control whether the AI analysis assistant is shown on the editor page.")
TEXT(diaryAiVisibilityUpdated, "AI 分析显示状态已更新。", "AI analysis visibility updated.")
TEXT(problemSuggestionLabel, "AI 问题建议", "AI problem suggestions")
TEXT(problemSuggestionHint, "在 AI 分析结果中增加困扰识别和问题分析，并避免说教式回答。", "Add distress identification and problem analysis to AI results while avoiding preachy responses.")
TEXT(problemSuggestionUpdated, "AI 问题建议显示状态已更新。", "AI problem suggestion visibility updated.")
TEXT(emotionalCompanionHint, "在 AI 分析结果中增加情绪分类、安抚回复、风格自适应和重要情绪增强反馈。", "Add emotion classification, comforting replies, adaptive style, and enhanced feedback for important emotions to AI results.")
TEXT(emotionalCompanionUpdated, "情绪陪伴显示状态已更新。", "Emotional companion visibility updated.")

// Lock screen and passcode dialog
TEXT(unlockAppTitle, "解锁日记", "Unlock diary")
TEXT(unlockAppHint, "请输入密码以继续。", "Enter your password to continue.")
TEXT(passcodeHint, "输入密码", "Enter password")
TEXT(unlockAction, "解锁", "Unlock")
TEXT(unlockFailed, "密码错误，请重试。", "Incorrect password. Please try again.")
TEXT(passcodeCannotBeEmpty, "密码不能为空。", "Password cannot be empty.")
TEXT(currentPasscodeLabel, "当前密码", "Current password")
TEXT(newPasscodeLabel, "新密码", "New password")
TEXT(confirmPasscodeLabel, "确认密码", "Confirm password")
TEXT(currentPasscodeIncorrect, "当前密码不正确。", "Current password is incorrect.")
TEXT(passcodeMismatch, "两次输入的密码不一致。", "The two passwords do not match.")

// Entry export
TEXT(untitledEntry, "无标题日记", "Untitled entry")
TEXT(contentSectionTitle, "内容", "Content")
TEXT(emptyContentValue, "暂无内容", "No content")
TEXT(noTagsValue, "无标签", "No tags")
TEXT(imagesSectionTitle, "图片", "Images")
TEXT(videoSectionTitle, "视频", "Videos")
TEXT(audioSectionTitle, "音频", "Audio")
TEXT(aiSummaryLabel, "日记总结", "Summary")

#undef TEXT

// Dates

QString AppStrings::formatDateTime(const QDateTime& time) const {
    // Converts to local time before formatting, so the date part can differ from the stored one:
    // 2024-03-01 23:30 UTC reads "2024-03-02 07:30" at UTC+8. The pattern is fixed, so both
    // languages show the same order of year, month and day.
    return m_locale.toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Takes the calendar day after converting to local time, the same rule sameDay applies. Taking the
// date first would put entries written near midnight on the neighbouring day whenever the stored
// time is not local.
QString AppStrings::formatDay(const QDateTime& time) const {
    return formatDay(time.toLocalTime().date());
}

// A QDate has no time zone, so no conversion happens here; the caller must already have settled
// which day is meant.
QString AppStrings::formatDay(const QDate& day) const {
    return m_locale.toString(day, QStringLiteral("yyyy-MM-dd"));
}

namespace {

// Compares local calendar days, not elapsed time: 00:05 and 23:55 on one date are the same day,
// while 23:59 and 00:01 two minutes later are not. Because formatDay converts in the same way, a
// true result means both ends would print as the same label.
bool sameDay(const QDateTime& a, const QDateTime& b) {
    return a.toLocalTime().date() == b.toLocalTime().date();
}

// Wraps an optional detail in its punctuation, or returns nothing at all when there is no detail,
// so a message never ends in empty brackets or a dangling colon.
QString withDetail(const std::optional<QString>& detail, const QString& open, const QString& close) {
    // Whitespace alone counts as no detail. Trimming is used only for this test; a detail that
    // passes is inserted with its own spaces intact.
    if (!detail || detail->trimmed().isEmpty()) return QString();
    return open + *detail + close;
}

}  // namespace

// Prints the two ends in the order given and does not sort them, so the caller must pass the
// earlier one first. March 1 to March 7 gives "2024-03-01 - 2024-03-07", and two times on one
// local day collapse to a single date.
QString AppStrings::dateRangeLabel(const QDateTime& start, const QDateTime& end) const {
    if (sameDay(start, end)) return formatDay(start);
    return formatDay(start) + QStringLiteral(" - ") + formatDay(end);
}

// The date stands before the words in Chinese and after them in English, so each language builds
// its own sentence instead of sharing a prefix through pick.
QString AppStrings::entriesForDate(const QDateTime& day) const {
    return m_isChinese ? formatDay(day) + u" 的日记"_s : QStringLiteral("Entries on ") + formatDay(day);
}

QString AppStrings::entriesForRange(const QDateTime& start, const QDateTime& end) const {
    // A range within one day uses the single-day sentence; otherwise the English text would say
    // "Entries from" followed by just one date. Since that case leaves here, the dateRangeLabel
    // call below always yields two dates.
    if (sameDay(start, end)) return entriesForDate(start);
    const QString range = dateRangeLabel(start, end);
    return m_isChinese ? range + u" 的日记"_s : QStringLiteral("Entries from ") + range;
}

// Word order differs as in entriesForDate, and in English the date sits in the middle: "No diary
// entries on 2024-03-01 yet."
QString AppStrings::noEntriesForDate(const QDateTime& day) const {
    return m_isChinese ? formatDay(day) + u" 还没有日记。"_s
                       : QStringLiteral("No diary entries on ") + formatDay(day) + u" yet."_s;
}

QString AppStrings::noEntriesForRange(const QDateTime& start, const QDateTime& end) const {
    // Same shortcut as in entriesForRange, so a one-day range reads "on" a date instead of "in" a
    // range. Both ends are compared as local days, so a range from 00:00 to 23:59 takes this path.
    if (sameDay(start, end)) return noEntriesForDate(start);
    const QString range = dateRangeLabel(start, end);
    return m_isChinese ? range + u" 还没有日记。"_s
                       : QStringLiteral("No diary entries in ") + range + u" yet."_s;
}

// Counts: English picks "entry" for exactly one; Chinese never changes.

QString AppStrings::entryCountLabel(int count) const {
    const QString n = QString::number(count);
    if (m_isChinese) return u"日记 "_s + n + u" 篇"_s;
    return n + (count == 1 ? u" entry"_s : u" entries"_s);
}

// The English wording leaves out the noun, so "1 matched" and "5 matched" need no singular form.
QString AppStrings::matchedEntryCountLabel(int count) const {
    const QString n = QString::number(count);
    return m_isChinese ? u"匹配 "_s + n + u" 篇"_s : n + u" matched"_s;
}

// As with matchedEntryCountLabel, the English text has no noun, so one form serves every count.
QString AppStrings::selectedEntries(int count) const {
    const QString n = QString::number(count);
    return m_isChinese ? u"已选中 "_s + n + u" 篇"_s : n + u" selected"_s;
}

// The full stop belongs to both noun variants because the noun ends the sentence; a change to the
// ending has to be made in both: "Restored 1 entry." and "Restored 3 entries."
QString AppStrings::restoredEntries(int count) const {
    const QString n = QString::number(count);
    if (m_isChinese) return u"已恢复 "_s + n + u" 篇日记。"_s;
    return u"Restored "_s + n + (count == 1 ? u" entry."_s : u" entries."_s);
}

QString AppStrings::trashCleared(int count) const {
    const QString n = QString::number(count);
    if (m_isChinese) return u"已永久删除 "_s + n + u" 篇日记。"_s;
    return u"Permanently deleted "_s + n + (count == 1 ? u" entry."_s : u" entries."_s);
}

// Here the noun is in the middle, so its two variants carry no full stop and the shared tail
// closes the sentence: "This permanently deletes 1 entry and all linked images, audio, and video
// files." The brackets around the conditional are needed, since + binds tighter than ?: and would
// otherwise pull the text before it into the condition.
QString AppStrings::clearTrashConfirmMessage(int count) const {
    const QString n = QString::number(count);
    if (m_isChinese) return u"这会永久删除 "_s + n + u" 篇日记及其图片、录音和视频文件，且无法恢复。"_s;
    return u"This permanently deletes "_s + n + (count == 1 ? u" entry"_s : u" entries"_s) +
           u" and all linked images, audio, and video files."_s;
}

// "file(s)" covers singular and plural in one English form, so no branch on the count is needed.
QString AppStrings::importedImages(int count) const {
    const QString n = QString::number(count);
    return m_isChinese ? u"已导入 "_s + n + u" 张图片。"_s : u"Imported "_s + n + u" image file(s)."_s;
}

QString AppStrings::migrationImported(int count) const {
    const QString n = QString::number(count);
    return m_isChinese ? u"已导入 "_s + n + u" 篇日记。"_s : u"Imported "_s + n + u" entries."_s;
}

// The arguments are plain u"" literals, so the pointer overload of pick is used and only the
// chosen text is turned into a QString.
QString AppStrings::migrationPhase(MigrationPhase phase) const {
    switch (phase) {
    // The two copying phases share one text, so a user sees no change when the work passes from
    // one of them to the other.
    case MigrationPhase::copyingMedia:
    case MigrationPhase::copyingPackageMedia: return pick(u"正在复制媒体文件", u"Copying media files");
    case MigrationPhase::writingManifest: return pick(u"正在写入清单", u"Writing the manifest");
    case MigrationPhase::readingPackage: return pick(u"正在读取迁移包", u"Reading the package");
    case MigrationPhase::checkingPackage: return pick(u"正在检查迁移包文件", u"Checking the package files");
    case MigrationPhase::backingUp: return pick(u"正在备份当前数据", u"Backing up the current data");
    case MigrationPhase::replacingData: return pick(u"正在替换本地数据", u"Replacing the local data");
    case MigrationPhase::writingDatabase: return pick(u"正在写入日记数据库", u"Writing the diary database");
    case MigrationPhase::restoringBackup: return pick(u"正在恢复备份", u"Restoring the backup");
    case MigrationPhase::finishing: return pick(u"正在完成", u"Finishing");
    }
    // A value outside the listed phases gives a null QString. A new phase must be added above, or
    // its label stays blank.
    return {};
}

// The path is appended last and unchanged, without quotes or conversion of separators, so the
// caller decides which form of the path is shown.
QString AppStrings::migrationExported(int count, const QString& path) const {
    const QString n = QString::number(count);
    return m_isChinese ? u"已导出 "_s + n + u" 篇日记到："_s + path
                       : u"Exported "_s + n + u" entries to: "_s + path;
}

// Failures

#define FAILURE(name, chinese, english) \
    QString AppStrings::name(const QString& error) const { return pick(u"" chinese, u"" english) + error; }

// Each prefix brings its own separator, because FAILURE adds none: a full-width colon without a
// space in Chinese, a colon and a space in English. The error text follows as passed,
// untranslated, so an English message can appear after a Chinese prefix. An empty error leaves the
// prefix with its colon, so callers should pass a real message.
FAILURE(entrySaveFailed, "保存日记失败：", "Save failed: ")
FAILURE(deleteEntryFailed, "移入垃圾桶失败：", "Move to trash failed: ")
FAILURE(restoreFailed, "恢复失败：", "Restore failed: ")
FAILURE(clearTrashFailed, "清空垃圾桶失败：", "Empty trash failed: ")
FAILURE(failedToLoadEntries, "加载日记失败：", "Failed to load entries: ")
FAILURE(failedToLoadTrash, "加载垃圾桶失败：", "Failed to load trash: ")
FAILURE(failedToLoadMoods, "加载情绪失败：", "Failed to load moods: ")
FAILURE(moodSaveFailed, "保存情绪失败：", "Failed to save mood: ")
FAILURE(moodResetFailed, "恢复情绪失败：", "Failed to restore moods: ")
FAILURE(entryExportFailed, "导出日记失败：", "Failed to export entry: ")
FAILURE(migrationImportFailed, "导入迁移包失败：", "Failed to import migration package: ")
FAILURE(migrationExportFailed, "导出迁移包失败：", "Failed to export migration package: ")
FAILURE(cameraCaptureFailed, "拍照失败：", "Capture failed: ")
FAILURE(cameraInitializationFailed, "相机初始化失败：", "Camera initialization failed: ")
FAILURE(videoRecordingFailed, "录制视频失败：", "Video recording failed: ")
FAILURE(playbackFailed, "播放失败：", "Playback failed: ")
FAILURE(languageUpdateFailed, "保存语言失败：", "Failed to save language: ")
FAILURE(themeUpdateFailed, "保存主题失败：", "Failed to save theme: ")
FAILURE(appNameUpdateFailed, "保存应用名失败：", "Failed to save app name: ")
FAILURE(appIconUpdateFailed, "保存应用图标失败：", "Failed to save app icon: ")
FAILURE(passcodeSaveFailed, "保存密码失败：", "Failed to save the password: ")
FAILURE(passwordInitializationFailed, "初始化密码状态失败：", "Failed to initialize the password state: ")
FAILURE(diaryAiConfigUpdateFailed, "保存日记 AI 配置失败：", "Failed to save diary AI configuration: ")
FAILURE(diaryAiVisibilityUpdateFailed, "更新 AI 分析显示状态失败：", "Failed to update AI analysis visibility: ")
FAILURE(problemSuggestionUpdateFailed, "更新 AI 问题建议显示状态失败：",
        "Failed to update AI problem suggestion visibility: ")
FAILURE(emotionalCompanionUpdateFailed, "更新情绪陪伴显示状态失败：",
        "Failed to update emotional companion visibility: ")
FAILURE(diaryListShowVisualMediaUpdateFailed, "更新日记列表媒体显示设置失败：",
        "Failed to update diary list media visibility: ")

#undef FAILURE

QString AppStrings::diaryAiRequestFailed(const std::optional<QString>& detail) const {
    if (m_isChinese) return u"AI 分析请求失败"_s + withDetail(detail, u"（"_s, u"）"_s) + u"。"_s;
    return u"Diary AI request failed"_s + withDetail(detail, u" ("_s, u")"_s) + u"."_s;
}

// Uses a colon instead of brackets, so the closing part handed to withDetail is empty and no full
// stop follows. Without a detail the colon goes too, leaving just "Could not get location".
QString AppStrings::locationLookupFailed(const std::optional<QString>& detail) const {
    if (m_isChinese) return u"获取位置失败"_s + withDetail(detail, u"："_s, QString());
    return u"Could not get location"_s + withDetail(detail, u": "_s, QString());
}

// Other composed texts

QString AppStrings::trashedAtLabel(const QDateTime& time) const {
    // The prefix contains its own separator, and formatDateTime supplies the local time, for
    // example "Moved to trash: 2024-03-02 07:30".
    return pick(u"删除时间："_s, u"Moved to trash: "_s) + formatDateTime(time);
}

QString AppStrings::aiAnalyzedAtLabel(const QDateTime& time) const {
    return pick(u"上次分析："_s, u"Last analyzed: "_s) + formatDateTime(time);
}

QString AppStrings::entryExported(const QString& path) const {
    return pick(u"日记已导出到："_s, u"Entry exported to: "_s) + path;
}

// The title is appended as given; an empty one leaves the sentence ending in its colon, so a
// caller with an untitled entry should pass a substitute such as untitledEntry().
QString AppStrings::deleteEntryConfirmMessage(const QString& title) const {
    return pick(u"你仍可以从垃圾桶恢复："_s, u"You can restore it later from trash: "_s) + title;
}

// The state word comes from enabledLabel() and disabledLabel(), so rewording those two changes
// this line as well. In English the result for true is "Password：On".
QString AppStrings::passwordStatus(bool enabled) const {
    // The full-width colon is kept in English too.
    return pick(u"密码"_s, u"Password"_s) + u"："_s + (enabled ? enabledLabel() : disabledLabel());
}

// Gives the translated name for five known ids, matched exactly and case-sensitively. These ids
// are keys, not display text, so they must stay the same in both languages.
QString AppStrings::defaultMoodLabel(const QString& moodId) const {
    if (moodId == u"happy"_s) return pick(u"开心"_s, u"Happy"_s);
    if (moodId == u"calm"_s) return pick(u"平静"_s, u"Calm"_s);
    if (moodId == u"neutral"_s) return pick(u"一般"_s, u"Neutral"_s);
    if (moodId == u"sad"_s) return pick(u"难过"_s, u"Sad"_s);
    if (moodId == u"angry"_s) return pick(u"生气"_s, u"Angry"_s);
    // An unknown id is returned as it is, so a mood outside the list still shows something
    // readable even when it has no label of its own.
    return moodId;
}

// The label wins over the built-in name, and defaultMoodLabel is used only when the label is empty
// or blank. For the id "happy", a label of "  " gives "Happy" and " Joy " gives "Joy". A non-empty
// label is not translated, so it reads the same in both languages.
QString AppStrings::moodLabel(const QString& moodId, const QString& label) const {
    const QString trimmed = label.trimmed();
    return trimmed.isEmpty() ? defaultMoodLabel(moodId) : trimmed;
}

// Unlike most labels here, this one keeps a plain colon and a space in Chinese as well, because
// only the word in front of it goes through pick.
QString AppStrings::moodStatusLabel(const QString& moodId, const QString& label) const {
    return pick(u"情绪"_s, u"Mood"_s) + u": "_s + moodLabel(moodId, label);
}

// Forwards the two fields to the string overload, so the rules for blank labels and unknown ids
// live in one place.
QString AppStrings::moodLabel(const DiaryMood& mood) const { return moodLabel(mood.id, mood.label); }

QString AppStrings::moodStatusLabel(const DiaryMood& mood) const {
    return moodStatusLabel(mood.id, mood.label);
}

// Translates the media type to its name and leaves the rest to the string overload, which decides
// by that name. The strings compared there must therefore match what toName gives for the type, or
// the item is labelled as audio.
QString AppStrings::mediaLabel(const DiaryMedia& media, const QString& name) const {
    return mediaLabel(toName(media.type), media.durationLabel, name);
}

// Builds the type word, an optional duration, a colon and the name. "video" with "00:12" and
// "clip.mp4" gives "Video 00:12: clip.mp4"; without a duration it is "Video: clip.mp4".
QString AppStrings::mediaLabel(const QString& typeName, const std::optional<QString>& durationLabel,
                               const QString& name) const {
    // Images leave before the duration is looked at, so a duration passed along with an image is
    // ignored.
    if (typeName == u"image"_s) return pick(u"图片："_s, u"Image: "_s) + name;
    // Only "video" is tested; each remaining name, including an unknown one, falls through to the
    // audio wording. A new media type needs its own branch here.
    const bool video = typeName == u"video"_s;
    // The optional is checked before it is dereferenced, and a blank duration counts as absent,
    // which avoids a stray gap before the colon. This flag also guards the *durationLabel reads
    // below.
    const bool hasDuration = durationLabel && !durationLabel->trimmed().isEmpty();
    if (m_isChinese) {
        return (video ? u"视频"_s : u"录音"_s) + (hasDuration ? u" "_s + *durationLabel : QString()) +
               u"："_s + name;
    }
    return (video ? u"Video"_s : u"Audio"_s) + (hasDuration ? u" "_s + *durationLabel : QString()) +
           u": "_s + name;
}

// Chinese and English are each named in their own language whatever the current one is, so users
// can find theirs even when they cannot read the rest of the screen. Only the system choice is
// translated, through systemLanguage().
QString AppStrings::titleForLanguage(AppLanguage language) const {
    switch (language) {
    case AppLanguage::chinese: return QStringLiteral("中文");
    case AppLanguage::english: return QStringLiteral("English");
    // Breaks out instead of returning so that the system choice and any value outside the
    // enumerators share the return after the switch.
    case AppLanguage::system: break;
    }
    return systemLanguage();
}

QString AppStrings::titleForTheme(DiaryThemePreset preset) const {
    switch (preset) {
    case DiaryThemePreset::daylight: return pick(u"白天主题（默认）"_s, u"Day Theme (Default)"_s);
    case DiaryThemePreset::girlPink: return pick(u"少女粉"_s, u"Girl Pink"_s);
    case DiaryThemePreset::barbieShockPink: return pick(u"死亡芭比粉"_s, u"Barbie Shock Pink"_s);
    case DiaryThemePreset::kidPink: return pick(u"快乐的小孩粉"_s, u"Happy Kid Pink"_s);
    case DiaryThemePreset::happyBoy: return pick(u"快乐的男孩"_s, u"Happy Boy"_s);
    case DiaryThemePreset::night: return pick(u"夜间主题"_s, u"Night Theme"_s);
    case DiaryThemePreset::cyberpunk: return pick(u"赛博朋克主题"_s, u"Cyberpunk Theme"_s);
    case DiaryThemePreset::hacker: return pick(u"黑客主题"_s, u"Hacker Theme"_s);
    case DiaryThemePreset::spaceLines: return pick(u"极致线条（太空人日志版）"_s, u"Extreme Lines (Astronaut Log)"_s);
    }
    // Repeats the daylight title for values the switch does not know, which presents them as the
    // default theme. If the daylight title is reworded, this copy has to change with it.
    return pick(u"白天主题（默认）"_s, u"Day Theme (Default)"_s);
}

// Looks up the title by preset name with exact, case-sensitive matches. Names are strings here,
// not an enum, so the compiler cannot notice a misspelt or missing preset.
QString AppStrings::titleForAppIcon(const QString& presetName) const {
    if (presetName == u"sunrise"_s) return pick(u"晨光记事"_s, u"Sunrise Note"_s);
    if (presetName == u"neonPulse"_s) return pick(u"霧虹脉冲"_s, u"Neon Pulse"_s);
    if (presetName == u"terminalCore"_s) return pick(u"终端核心"_s, u"Terminal Core"_s);
    if (presetName == u"navigator"_s) return pick(u"星航指针"_s, u"Star Navigator"_s);
    // Any other name, an empty one included, gets this title, so a new preset added without a line
    // above would be shown as "Orbital Log".
    return pick(u"轨道日志"_s, u"Orbital Log"_s);
}

// Search on the home page.

QString AppStrings::searchEntriesHint() const { return pick(u"搜索日记"_s, u"Search entries"_s); }

QString AppStrings::clearSearch() const { return pick(u"清除搜索"_s, u"Clear search"_s); }

QString AppStrings::searchResultsTitle() const { return pick(u"搜索结果"_s, u"Search results"_s); }

QString AppStrings::searchEmptyHint() const {
    return pick(u"换个词语试试，或清除搜索查看全部日记。"_s,
                u"Try other words, or clear the search to view all diary entries."_s);
}

// The query is placed between the quotation marks exactly as passed, without trimming or
// shortening. Both sentences are built before pick chooses, which is cheap for texts this short.
QString AppStrings::noSearchResults(const QString& query) const {
    return pick(u"没有找到包含“"_s + query + u"”的日记"_s, u"No entries contain “"_s + query + u"”"_s);
}

// Look back
#define TEXT(name, chinese, english) \
    QString AppStrings::name() const { return pick(u"" chinese, u"" english); }
// TEXT was undefined after the first block of rows, so it is defined again just above with the
// same body and undefined after this block. A change to how rows expand has to be made in both
// definitions.
TEXT(lookBackNav, "回顾", "Look back")
TEXT(onThisDayTitle, "那年今天", "On this day")
TEXT(lookBackCalendarTitle, "心情日历", "Mood calendar")
TEXT(lookBackMonthsTitle, "每月心情", "Moods by month")
TEXT(lookBackTopTagsTitle, "常用标签", "Top tags")
TEXT(lookBackNoTags, "这一年还没有用过标签。", "No tags used this year.")
TEXT(lookBackCurrentStreak, "当前连续", "Current streak")
TEXT(lookBackLongestStreak, "最长连续", "Longest streak")
TEXT(lookBackDaysWritten, "今年写了", "Days written")
TEXT(lookBackPreviousYear, "上一年", "Previous year")
TEXT(lookBackNextYear, "下一年", "Next year")
#undef TEXT

QString AppStrings::yearsAgo(int years) const {
    const QString n = QString::number(years);
    if (m_isChinese) return n + u" 年前"_s;
    return n + (years == 1 ? u" year ago"_s : u" years ago"_s);
}

// Follows the yearsAgo pattern: "0 days", "1 day", "12 days". In Chinese the unit is the same for
// each number, so that branch returns before the plural test.
QString AppStrings::dayCount(int days) const {
    const QString n = QString::number(days);
    if (m_isChinese) return n + u" 天"_s;
    return n + (days == 1 ? u" day"_s : u" days"_s);
}

// Uses QString::number rather than the locale's own number formatting, which would group the
// digits in English and turn 2024 into "2,024". Chinese adds the word for year, while English
// shows the bare number.
QString AppStrings::lookBackYearLabel(int year) const {
    return m_isChinese ? QString::number(year) + u" 年"_s : QString::number(year);
}

}  // namespace velmora
