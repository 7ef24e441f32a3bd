/*
 * Pins the exact Chinese and English texts shown to the user, and the rules that pick and fill
 * them. A locale is first resolved to one of the two languages, and two shared constant objects,
 * one for each language, then produce the texts. Tables cover the formatters that share a
 * signature, and single checks cover those with optional details, dates or custom labels. The last
 * test leaves the texts and checks that the names of themes and languages convert back to their
 * values exactly.
 */
#include "core/localization/app_strings.h"
#include "core/domain/diary_media.h"
#include "core/domain/diary_mood.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

const AppStrings zh{QLocale(QLocale::Chinese)};
const AppStrings en{QLocale(QLocale::English)};

TEST(AppStringsTest, ResolvesAnyChineseLocaleToChineseAndEverythingElseToEnglish) {
    // The first three locales differ in region and script but share the language, which alone
    // decides the result. A missing locale counts as English, just like French or the C locale.
    struct Case {
        std::optional<QLocale> locale;
        QLocale::Language expected;
    } cases[] = {
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), QLocale::Chinese},
        {QLocale(QStringLiteral("zh_CN")), QLocale::Chinese},
        {QLocale(QStringLiteral("zh-Hant-HK")), QLocale::Chinese},
        {QLocale(QLocale::French, QLocale::France), QLocale::English},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::English},
        {QLocale::c(), QLocale::English},
        {std::nullopt, QLocale::English},
    };
    for (const auto& c : cases) {
        const QLocale resolved = AppStrings::resolveLocale(c.locale);
        EXPECT_EQ(resolved.language(), c.expected);
        // Region and script are dropped.
        EXPECT_EQ(resolved.name().left(2), c.expected == QLocale::Chinese ? "zh" : "en");
    }
    // The constructor resolves its argument too, so a caller may pass a regional locale such as
    // zh_TW directly.
    EXPECT_TRUE(AppStrings(QLocale(QStringLiteral("zh_TW"))).isChinese());
    EXPECT_FALSE(AppStrings(QLocale(QStringLiteral("fr_FR"))).isChinese());
}

TEST(AppStringsTest, FixedTextsInBothLanguages) {
    EXPECT_EQ(zh.newEntry(), QStringLiteral("新建日记"));
    EXPECT_EQ(en.newEntry(), QStringLiteral("New Entry"));
    EXPECT_EQ(zh.moodEmojiLabel(), QStringLiteral("Emoji"));
    EXPECT_EQ(en.moodEmojiLabel(), QStringLiteral("Emoji"));
    EXPECT_EQ(zh.unlockFailed(), QStringLiteral("密码错误，请重试。"));
    EXPECT_EQ(en.passcodeCannotBeEmpty(), QStringLiteral("Password cannot be empty."));
}

TEST(AppStringsTest, CountFormatters) {
    // Pointers to member functions let one loop run formatters that take a single count. The
    // counts 0, 1 and 2 matter for English, where 0 takes the plural: "0 entries", "1 entry", "2
    // entries". The Chinese wording stays the same whatever the number.
    struct Case {
        QString (AppStrings::*format)(int) const;
        int count;
        QString chinese;
        QString english;
    } cases[] = {
        {&AppStrings::entryCountLabel, 0, "日记 0 篇", "0 entries"},
        {&AppStrings::entryCountLabel, 1, "日记 1 篇", "1 entry"},
        {&AppStrings::entryCountLabel, 2, "日记 2 篇", "2 entries"},
        {&AppStrings::matchedEntryCountLabel, 1, "匹配 1 篇", "1 matched"},
        {&AppStrings::selectedEntries, 3, "已选中 3 篇", "3 selected"},
        {&AppStrings::restoredEntries, 1, "已恢复 1 篇日记。", "Restored 1 entry."},
        {&AppStrings::restoredEntries, 4, "已恢复 4 篇日记。", "Restored 4 entries."},
        {&AppStrings::trashCleared, 1, "已永久删除 1 篇日记。", "Permanently deleted 1 entry."},
        {&AppStrings::trashCleared, 2, "已永久删除 2 篇日记。", "Permanently deleted 2 entries."},
        {&AppStrings::clearTrashConfirmMessage, 1,
         "这会永久删除 1 篇日记及其图片、录音和视频文件，且无法恢复。",
         "This permanently deletes 1 entry and all linked images, audio, and video files."},
        {&AppStrings::clearTrashConfirmMessage, 5,
         "这会永久删除 5 篇日记及其图片、录音和视频文件，且无法恢复。",
         "This permanently deletes 5 entries and all linked images, audio, and video files."},
        {&AppStrings::importedImages, 1, "已导入 1 张图片。", "Imported 1 image file(s)."},
        {&AppStrings::migrationImported, 1, "已导入 1 篇日记。", "Imported 1 entries."},
    };
    for (const auto& c : cases) {
        // The inner parentheses are required, because a call binds tighter than the .* operator.
        EXPECT_EQ((zh.*c.format)(c.count), c.chinese);
        EXPECT_EQ((en.*c.format)(c.count), c.english);
    }
    // This formatter takes a path besides the count, so it does not fit the table's signature and
    // is checked separately.
    EXPECT_EQ(zh.migrationExported(1, "/tmp/p"), QStringLiteral("已导出 1 篇日记到：/tmp/p"));
    EXPECT_EQ(en.migrationExported(1, "/tmp/p"), QStringLiteral("Exported 1 entries to: /tmp/p"));
}

TEST(AppStringsTest, FailureFormatters) {
    // The error detail is inserted unchanged, after a full-width colon in Chinese and after an
    // ASCII colon and a space in English.
    EXPECT_EQ(zh.languageUpdateFailed("disk full"), QStringLiteral("保存语言失败：disk full"));
    EXPECT_EQ(en.languageUpdateFailed("disk full"), QStringLiteral("Failed to save language: disk full"));
    EXPECT_EQ(en.entrySaveFailed("x"), QStringLiteral("Save failed: x"));
    EXPECT_EQ(zh.diaryListShowVisualMediaUpdateFailed("x"), QStringLiteral("更新日记列表媒体显示设置失败：x"));

    // The detail is optional. Without it the brackets disappear as well, so no empty pair is left
    // in the sentence. Chinese uses full-width brackets, English a space and ASCII ones.
    EXPECT_EQ(zh.diaryAiRequestFailed(), QStringLiteral("AI 分析请求失败。"));
    EXPECT_EQ(zh.diaryAiRequestFailed(QStringLiteral("500")), QStringLiteral("AI 分析请求失败（500）。"));
    EXPECT_EQ(en.diaryAiRequestFailed(), QStringLiteral("Diary AI request failed."));
    EXPECT_EQ(en.diaryAiRequestFailed(QStringLiteral("401")), QStringLiteral("Diary AI request failed (401)."));

    // Here the optional detail follows a colon, and the colon goes away together with it.
    EXPECT_EQ(zh.locationLookupFailed(), QStringLiteral("获取位置失败"));
    EXPECT_EQ(zh.locationLookupFailed(QStringLiteral("超时")), QStringLiteral("获取位置失败：超时"));
    EXPECT_EQ(en.locationLookupFailed(), QStringLiteral("Could not get location"));
    EXPECT_EQ(en.locationLookupFailed(QStringLiteral("timeout")), QStringLiteral("Could not get location: timeout"));
}

TEST(AppStringsTest, ColonsFollowEachTextsOwnRule) {
    // Full-width in both languages for the password status, ASCII for the mood.
    EXPECT_EQ(zh.passwordStatus(true), QStringLiteral("密码：开启"));
    EXPECT_EQ(en.passwordStatus(true), QStringLiteral("Password：On"));
    EXPECT_EQ(en.passwordStatus(false), QStringLiteral("Password：Off"));
    // The second argument is a custom label. When it is empty, the text comes from the mood's id,
    // so "calm" gives the translated name.
    EXPECT_EQ(zh.moodStatusLabel("calm", ""), QStringLiteral("情绪: 平静"));
    // A custom label wins over the id and is trimmed: "x" does not appear, and " Hopeful " loses
    // its outer spaces.
    EXPECT_EQ(en.moodStatusLabel("x", " Hopeful "), QStringLiteral("Mood: Hopeful"));
}

TEST(AppStringsTest, DatesAndRanges) {
    // The first two values fall on the same day at different times, and the third falls a week
    // later. They separate labels that compare calendar days from labels that would compare full
    // timestamps.
    const QDateTime start(QDate(2025, 5, 3), QTime(8, 5));
    const QDateTime sameDay(QDate(2025, 5, 3), QTime(23, 59));
    const QDateTime end(QDate(2025, 5, 10), QTime(0, 0));
    EXPECT_EQ(zh.formatDateTime(start), QStringLiteral("2025-05-03 08:05"));
    EXPECT_EQ(en.formatDateTime(start), QStringLiteral("2025-05-03 08:05"));
    // From 08:05 to 23:59 on one day is a single date, not a range, so the date is printed once
    // and the time is dropped.
    EXPECT_EQ(en.dateRangeLabel(start, sameDay), QStringLiteral("2025-05-03"));
    EXPECT_EQ(en.dateRangeLabel(start, end), QStringLiteral("2025-05-03 - 2025-05-10"));
    // The sentences around a range build on the same rule. In English the preposition changes too:
    // "on" for a single day, "from" for a real range, as the next line shows.
    EXPECT_EQ(zh.entriesForRange(start, sameDay), QStringLiteral("2025-05-03 的日记"));
    EXPECT_EQ(en.entriesForRange(start, end), QStringLiteral("Entries from 2025-05-03 - 2025-05-10"));
    EXPECT_EQ(en.entriesForDate(start), QStringLiteral("Entries on 2025-05-03"));
    EXPECT_EQ(zh.noEntriesForRange(start, end), QStringLiteral("2025-05-03 - 2025-05-10 还没有日记。"));
    EXPECT_EQ(en.noEntriesForRange(start, sameDay), QStringLiteral("No diary entries on 2025-05-03 yet."));
    // Labels for a moment in time keep hours and minutes, unlike the range labels above.
    EXPECT_EQ(en.trashedAtLabel(start), QStringLiteral("Moved to trash: 2025-05-03 08:05"));
    EXPECT_EQ(zh.aiAnalyzedAtLabel(start), QStringLiteral("上次分析：2025-05-03 08:05"));
}

TEST(AppStringsTest, MoodAndMediaLabels) {
    // A custom label made only of spaces counts as none, so the built-in name for "happy" is used.
    EXPECT_EQ(zh.moodLabel("happy", "  "), QStringLiteral("开心"));
    EXPECT_EQ(en.moodLabel("angry", ""), QStringLiteral("Angry"));
    // An id without a built-in name is shown as it stands, so an unknown mood still has a visible
    // label.
    EXPECT_EQ(en.moodLabel("custom_1", ""), QStringLiteral("custom_1"));
    EXPECT_EQ(en.moodLabel("happy", " Joyful "), QStringLiteral("Joyful"));

    // The duration is optional. With it the label reads type, duration, colon, file name; without
    // it the space before the duration goes too, giving "视频：a.mp4".
    EXPECT_EQ(zh.mediaLabel("video", QStringLiteral("01:05"), "a.mp4"), QStringLiteral("视频 01:05：a.mp4"));
    EXPECT_EQ(zh.mediaLabel("video", std::nullopt, "a.mp4"), QStringLiteral("视频：a.mp4"));
    EXPECT_EQ(en.mediaLabel("video", QStringLiteral("01:05"), "a.mp4"), QStringLiteral("Video 01:05: a.mp4"));
    EXPECT_EQ(en.mediaLabel("video", std::nullopt, "a.mp4"), QStringLiteral("Video: a.mp4"));
    EXPECT_EQ(en.mediaLabel("audio", QStringLiteral("00:09"), "r.m4a"), QStringLiteral("Audio 00:09: r.m4a"));
    EXPECT_EQ(zh.mediaLabel("audio", std::nullopt, "r.m4a"), QStringLiteral("录音：r.m4a"));
    EXPECT_EQ(en.mediaLabel("image", std::nullopt, "p.png"), QStringLiteral("Image: p.png"));

    // The overload for a media object takes type and duration from the object, while the file name
    // still comes from the caller.
    DiaryMedia video;
    video.type = MediaType::video;
    video.durationLabel = QStringLiteral("12:00");
    EXPECT_EQ(zh.mediaLabel(video, "v.mov"), QStringLiteral("视频 12:00：v.mov"));
    // The lookup result is dereferenced directly, so "sad" has to remain a known id for this line
    // to work.
    EXPECT_EQ(en.moodStatusLabel(*DiaryMood::byId("sad")), QStringLiteral("Mood: Sad"));
}

TEST(AppStringsTest, TitlesOfLanguagesThemesAndIcons) {
    // Language names are written in their own language whatever the interface uses, so a user can
    // find theirs in a foreign interface. Only the system choice is translated.
    EXPECT_EQ(en.titleForLanguage(AppLanguage::chinese), QStringLiteral("中文"));
    EXPECT_EQ(zh.titleForLanguage(AppLanguage::english), QStringLiteral("English"));
    EXPECT_EQ(zh.titleForLanguage(AppLanguage::system), QStringLiteral("跟随系统"));
    EXPECT_EQ(en.titleForLanguage(AppLanguage::system), QStringLiteral("System"));
    EXPECT_EQ(zh.titleForTheme(DiaryThemePreset::daylight), QStringLiteral("白天主题（默认）"));
    EXPECT_EQ(en.titleForTheme(DiaryThemePreset::spaceLines), QStringLiteral("Extreme Lines (Astronaut Log)"));
    EXPECT_EQ(zh.titleForAppIcon("neonPulse"), QStringLiteral("霧虹脉冲"));
    EXPECT_EQ(en.titleForAppIcon("navigator"), QStringLiteral("Star Navigator"));
}

TEST(AppStringsTest, EnumerationNamesRoundTripExactly) {
    // Looping over the full list means a preset added to it is covered without changing this test.
    for (DiaryThemePreset preset : allDiaryThemePresets) {
        EXPECT_EQ(diaryThemePresetFromName(toName(preset)), preset);
    }
    EXPECT_EQ(toName(DiaryThemePreset::barbieShockPink), QStringLiteral("barbieShockPink"));
    // A name that matches no preset gives an empty optional, not a default, so the caller has to
    // choose the fallback.
    EXPECT_FALSE(diaryThemePresetFromName("Night").has_value());
    EXPECT_EQ(appLanguageFromName("chinese"), AppLanguage::chinese);
    // Matching is case-sensitive: "chinese" is found and "Chinese" is not.
    EXPECT_FALSE(appLanguageFromName("Chinese").has_value());
}

}  // namespace
}  // namespace velmora
