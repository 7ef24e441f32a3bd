/*
 * Checks the stored preferences from two sides: the storage classes, which turn a small JSON file
 * into a value and back, and the providers read through an AppContainer, which hold a loaded value
 * as state. Tests put raw bytes into a settings file or save through the code, then compare the
 * value read back or the exact bytes on disk. Content that does not parse or does not fit gives
 * the default, whereas a file or folder that cannot be reached makes the future throw. Calls are
 * awaited before the next check, since that check looks at the disk or the held state directly.
 */
#include "settings_folder_fixture.h"
#include "fake_platform_services.h"
#include "core/settings/settings_providers.h"

#include "test_support.h"

namespace velmora {
namespace {

using test::SettingsFolderTest;
using PreferenceStoragesTest = SettingsFolderTest;

TEST_F(PreferenceStoragesTest, WithoutAnyFolderEveryPreferenceHasItsDefault) {
    AppContainer container;
    EXPECT_EQ(test::await(container.read(appLanguageProvider)->future()), AppLanguage::system);
    EXPECT_EQ(test::await(container.read(appThemeControllerProvider)->future()), DiaryThemePreset::daylight);
    EXPECT_EQ(test::await(container.read(appDisplayNameControllerProvider)->future()), std::nullopt);
    // state() is read without waiting, which works because the line above has already awaited the
    // same holder's future. A missing name gives the same title even with English strings.
    EXPECT_EQ(resolveAppDisplayName(container.read(appDisplayNameControllerProvider)->state(),
                                    AppStrings(QLocale(QLocale::English))),
              QStringLiteral("日记"));
    EXPECT_TRUE(test::await(container.read(diaryListVisualMediaVisibilityControllerProvider)->future()));
    EXPECT_TRUE(test::await(container.read(diaryAiVisibilityControllerProvider)->future()));
    EXPECT_TRUE(test::await(container.read(emotionalCompanionVisibilityControllerProvider)->future()));
    EXPECT_TRUE(test::await(container.read(problemSuggestionVisibilityControllerProvider)->future()));
    EXPECT_EQ(test::await(container.read(diaryAiConfigControllerProvider)->future()), defaultDiaryAiConfig());
    EXPECT_FALSE(test::await(container.read(passwordSettingsControllerProvider)->future()).hasPassword());
    EXPECT_TRUE(test::await(container.read(startupUnlockSessionControllerProvider)->future()));
    // Checked last, once the loads above are done: reading defaults must not create the folder.
    EXPECT_FALSE(QFileInfo::exists(SettingsFolder::directory()));
}

// A name must match in case and be a JSON string under the right key; an extra key does no harm.
// The last two rows are valid JSON that is no object, and text that is no JSON.
TEST_F(PreferenceStoragesTest, LanguageFileContents) {
    struct Case {
        QByteArray contents;
        AppLanguage expected;
    } cases[] = {
        {R"({"language": "chinese"})", AppLanguage::chinese},
        {R"({"language": "english", "other": 1})", AppLanguage::english},
        {R"({"language": "Chinese"})", AppLanguage::system},
        {R"({"language": 2})", AppLanguage::system},
        {"[]", AppLanguage::system},
        {"chinese", AppLanguage::system},
    };
    // One storage serves all rows, so a value kept from an earlier row would show: the first gives
    // chinese, the third must give system.
    AppLanguageStorage storage;
    for (const auto& c : cases) {
        writeRaw(AppLanguageStorage::fileName, c.contents);
        EXPECT_EQ(test::await(storage.read()), c.expected) << c.contents.toStdString();
    }
    // The loop leaves the bare word chinese in the file, so this write also has to replace content
    // that is not JSON. The comparison fixes two-space indentation and no newline at the end.
    test::await(storage.write(AppLanguage::english));
    EXPECT_EQ(readRaw(AppLanguageStorage::fileName), QByteArray("{\n  \"language\": \"english\"\n}"));
}

TEST_F(PreferenceStoragesTest, ThemeNamesMatchExactly) {
    struct Case {
        QByteArray contents;
        DiaryThemePreset expected;
    } cases[] = {
        {R"({"theme": "night"})", DiaryThemePreset::night},
        {R"({"theme": "spaceLines"})", DiaryThemePreset::spaceLines},
        {R"({"theme": "Night"})", DiaryThemePreset::daylight},
        {R"({"theme": null})", DiaryThemePreset::daylight},
        {"{", DiaryThemePreset::daylight},
    };
    // The rows cover a wrong case, a null and a cut-off object, which all end as daylight rather
    // than as an error.
    AppThemeStorage storage;
    for (const auto& c : cases) {
        writeRaw(AppThemeStorage::fileName, c.contents);
        EXPECT_EQ(test::await(storage.read()), c.expected) << c.contents.toStdString();
    }
    test::await(storage.write(DiaryThemePreset::barbieShockPink));
    EXPECT_EQ(readRaw(AppThemeStorage::fileName), QByteArray("{\n  \"theme\": \"barbieShockPink\"\n}"));
}

TEST_F(PreferenceStoragesTest, ReadingAFileThatCannotBeReadFailsTheHolder) {
    // Done before the container exists, so the holder's first load already meets the failure.
    makeUnreadable(AppThemeStorage::fileName);
    AppContainer container;
    auto theme = container.read(appThemeControllerProvider);
    EXPECT_THROW(test::await(theme->future()), SettingsFileException);
    EXPECT_TRUE(theme->state().hasError());
    // The holder keeps the error, yet resolving its state still yields a usable preset.
    EXPECT_EQ(resolveThemePreset(theme->state()), DiaryThemePreset::daylight);
}

TEST_F(PreferenceStoragesTest, DisplayNameIsStoredTrimmedAndABlankNameDeletesTheFile) {
    AppContainer container;
    auto name = container.read(appDisplayNameControllerProvider);
    // The first load is finished before saving, so it cannot still be under way when the saved
    // state is checked.
    test::await(name->future());

    test::await(name->save(QStringLiteral("  我的日记 ")));
    EXPECT_EQ(name->state().value(), QStringLiteral("我的日记"));
    EXPECT_EQ(readRaw(AppDisplayNameStorage::fileName),
              QByteArray("{\n  \"app_display_name\": \"我的日记\"\n}"));

    // Three spaces trim to nothing, which counts as no name: the state becomes nullopt and the
    // file goes.
    test::await(name->save(QStringLiteral("   ")));
    EXPECT_EQ(name->state().value(), std::nullopt);
    EXPECT_FALSE(exists(AppDisplayNameStorage::fileName));
    EXPECT_EQ(resolveAppDisplayName(name->state(), AppStrings(QLocale(QLocale::English))), QStringLiteral("日记"));

    // A name is saved again first because the blank one already removed the file; otherwise the
    // check after reset would prove nothing.
    test::await(name->save(QStringLiteral("Diary")));
    test::await(name->reset());
    EXPECT_FALSE(exists(AppDisplayNameStorage::fileName));

    // A number is not taken as a name. It is read through a new storage, as the holder above
    // already has its state.
    writeRaw(AppDisplayNameStorage::fileName, R"({"app_display_name": 7})");
    EXPECT_EQ(test::await(AppDisplayNameStorage().read()), std::nullopt);
}

TEST_F(PreferenceStoragesTest, ListSwitchStoresOnlyFalseAndTheFileGoesWhenEmpty) {
    DiaryListSettingsStorage storage;
    // True is the default and is stored as a missing key, so only false ever needs a file.
    test::await(storage.writeShowVisualMedia(false));
    EXPECT_EQ(readRaw(DiaryListSettingsStorage::fileName), QByteArray("{\n  \"show_visual_media\": false\n}"));
    EXPECT_FALSE(test::await(storage.readShowVisualMedia()));
    test::await(storage.writeShowVisualMedia(true));
    EXPECT_FALSE(exists(DiaryListSettingsStorage::fileName));

    // Other keys stay, so the file does too.
    writeRaw(DiaryListSettingsStorage::fileName, R"({"show_visual_media": false, "later": 1})");
    test::await(storage.writeShowVisualMedia(true));
    EXPECT_EQ(readRaw(DiaryListSettingsStorage::fileName), QByteArray("{\n  \"later\": 1\n}"));

    // The string "false" is not a JSON boolean, so the default, true, applies.
    writeRaw(DiaryListSettingsStorage::fileName, R"({"show_visual_media": "false"})");
    EXPECT_TRUE(test::await(storage.readShowVisualMedia()));
}

TEST_F(PreferenceStoragesTest, TheDocumentsFolderIsAskedForOnEveryReadAndWrite) {
    const QString root = test::homePath() + QStringLiteral("/moving");
    // Kept in a variable because the same service is made to fail further down.
    auto documents = std::make_shared<test::FakeDirectoryService>(root + QStringLiteral("/a"));
    PlatformServices::setDirectories(documents);
    AppThemeStorage storage;
    test::await(storage.write(DiaryThemePreset::night));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/a/velmora/settings/theme_settings.json")));

    PlatformServices::setDirectories(std::make_shared<test::FakeDirectoryService>(root + QStringLiteral("/b")));
    // Folder b is empty, so the same storage must give the default although it wrote night into a.
    // Remembering either the path or the value would break this.
    EXPECT_EQ(test::await(storage.read()), DiaryThemePreset::daylight);
    test::await(storage.write(DiaryThemePreset::hacker));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/b/velmora/settings/theme_settings.json")));

    // A documents folder the platform cannot give fails the holder.
    documents->failure = QStringLiteral("no documents folder");
    PlatformServices::setDirectories(documents);
    AppContainer container;
    auto theme = container.read(appThemeControllerProvider);
    EXPECT_THROW(test::await(theme->future()), std::runtime_error);
    EXPECT_EQ(resolveThemePreset(theme->state()), DiaryThemePreset::daylight);

    // The service is set for the whole program, so the Qt one is put back for the tests that
    // follow.
    PlatformServices::setDirectories(std::make_shared<QtDirectoryService>());
    QDir(root).removeRecursively();
}

}  // namespace
}  // namespace velmora
