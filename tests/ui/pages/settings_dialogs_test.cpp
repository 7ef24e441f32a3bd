/*
 * Drives the passcode dialog, the mood dialog and the AI settings form on their own, without a
 * settings page around them. The passcode cases go through real storage: the folder is emptied and
 * seeded, the controller loads from it, the dialog is filled in and submitted, and both the dialog
 * and the stored result are checked. The mood rule is tested first as a plain function returning
 * an optional, then through the dialog's fields. The AI form is checked alone, with no container
 * or storage.
 */
#include "core/container/app_container.h"
#include "core/platform/settings_folder.h"
#include "core/settings/password_settings.h"
#include "core/settings/password_settings_storage.h"
#include "core/settings/settings_providers.h"
#include "kit/pill.h"
#include "kit/secret_field.h"
#include "ui/pages/ai_settings_form.h"
#include "ui/pages/mood_dialog.h"
#include "ui/pages/passcode_dialog.h"

#include "settings_folder_fixture.h"
#include "test_support.h"

#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include "kit/action_button.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class PasscodeDialogTest : public test::SettingsFolderTest {
protected:
    // The English default locale is needed because the tests compare titles and messages with
    // English text.
    void SetUp() override {
        test::SettingsFolderTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English));
        host.resize(700, 600);
        host.show();
    }
    // Takes things down in the reverse order of SetUp, so the container drops its state before the
    // base fixture ends.
    void TearDown() override {
        container.dispose();
        test::SettingsFolderTest::TearDown();
    }
    // Reads through a new storage object instead of the controller, so a check sees what was
    // written and not what is held in memory.
    PasswordSettingsState stored() { return test::await(PasswordSettingsStorage().read()); }

    // Declared before host and therefore destroyed after it: dialogs placed on host are given a
    // pointer to this container.
    AppContainer container;
    QWidget host;
};

// Runs one submit per row. A rejected or failed submit must leave the dialog open with its message
// and the old passcode in force; a good one must emit finished(true) and store the new passcode.
TEST_F(PasscodeDialogTest, ChecksAndMessagesInBothModes) {
    struct Case {
        const char* name;
        std::optional<QString> storedPasscode;  // change mode when set
        // In set mode there is no field for current, so its value is not used there.
        QString current, next, confirm;
        bool breakWrites;
        QString error;  // empty: stored and closed
    };
    // The rows also pin the order of the checks: "abc" with an empty confirmation reports the
    // blank, not the mismatch. Passcodes are compared untrimmed, so "abc" and "abc " differ, yet
    // one made only of blanks counts as empty.
    const Case cases[] = {
        {"set: blank", {}, {}, {}, {}, false, "Password cannot be empty."},
        {"set: only blanks", {}, {}, "   ", "   ", false, "Password cannot be empty."},
        {"set: confirm blank", {}, {}, "abc", "", false, "Password cannot be empty."},
        {"set: trailing blank differs",
         {},
         {},
         "abc",
         "abc ",
         false,
         "The two passwords do not match."},
        {"set: write fails", {}, {}, "abc", "abc", true, "Failed to save the password: "},
        {"set: stored", {}, {}, " abc", " abc", false, {}},
        {"change: current blank", "old", "  ", "new", "new", false, "Password cannot be empty."},
        {"change: mismatch", "old", "old", "new", "New", false, "The two passwords do not match."},
        {"change: wrong current", "old", "odl", "new", "new", false,
         "Current password is incorrect."},
        {"change: write fails", "old", "old", "new", "new", true, "Failed to save the password: "},
        {"change: stored", "old", "old", "new", "new", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unbreakFolder();
        // Emptying the folder keeps a passcode stored by an earlier row from leaking into this
        // one.
        QDir(SettingsFolder::directory()).removeRecursively();
        if (c.storedPasscode) {
            const PasswordHashData hash = hashPassword(*c.storedPasscode);
            test::await(PasswordSettingsStorage().write({true, hash.salt, hash.hash}));
        }
        // Drops the state loaded for the previous row, so that the controller reads the folder as
        // it was just prepared.
        container.dispose();
        auto controller = container.read(passwordSettingsControllerProvider);
        ASSERT_TRUE(test::waitUntil([&] { return controller->state().hasValue(); }));
        const bool changeMode = bool(c.storedPasscode);
        // The QPointer turns null if the dialog is deleted after closing, which the wait below
        // relies on.
        QPointer<PasscodeDialog> dialog = new PasscodeDialog(&host, &container, changeMode);
        // The spy keeps its own copies of the signal arguments, so they can be read even when the
        // dialog is gone.
        QSignalSpy finished(dialog.data(), &SettingsDialogFrame::finished);
        EXPECT_EQ(dialog->title(), changeMode ? "Change password" : "Set password");
        EXPECT_EQ(dialog->currentField() != nullptr, changeMode);
        for (QLineEdit* field : {static_cast<QLineEdit*>(dialog->newField()),
                                 static_cast<QLineEdit*>(dialog->confirmField())}) {
            EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            EXPECT_TRUE(field->inputMethodHints().testFlags(
                Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText));
        }
        if (changeMode) dialog->currentField()->setText(c.current);
        dialog->newField()->setText(c.next);
        dialog->confirmField()->setText(c.confirm);
        // Broken only now, after the controller has loaded, so that the save is what fails and not
        // the load.
        if (c.breakWrites) breakFolder();
        QTest::keyClick(dialog->confirmField(), Qt::Key_Return);
        // Tests for null before calling isBusy(), since a successful submit may already have
        // removed the dialog.
        ASSERT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isBusy(); }));
        // Repaired before the checks, because stored() has to read the folder.
        unbreakFolder();
        if (c.error.isEmpty()) {
            ASSERT_EQ(finished.size(), 1);
            EXPECT_TRUE(finished.first().first().toBool());
            // Verifies the text exactly as typed: for " abc" the leading blank is part of the
            // passcode.
            EXPECT_TRUE(verifyPassword(c.next, stored()));
            // Storing a passcode must also leave the startup session's state true, in set mode and
            // in change mode.
            EXPECT_TRUE(container.read(startupUnlockSessionControllerProvider)->state().value());
            continue;
        }
        ASSERT_TRUE(dialog);
        // Only the start is compared, since a failed write appends its cause after the colon.
        EXPECT_TRUE(dialog->error().startsWith(c.error)) << dialog->error().toStdString();
        EXPECT_EQ(finished.size(), 0);
        // The passcode in effect is what it was.
        const PasswordSettingsState state = controller->state().value();
        EXPECT_EQ(state.hasPassword(), changeMode);
        if (changeMode) EXPECT_TRUE(verifyPassword(*c.storedPasscode, state));
        // Typing clears the message.
        QTest::keyClicks(dialog->newField(), QStringLiteral("x"));
        EXPECT_EQ(dialog->error(), QString());
        // A dialog that was refused stays open, so it is removed by hand before the next row adds
        // another to host.
        delete dialog.data();
    }
}

// An empty optional from resolveMoodDialogResult means the dialog must stay open.
TEST(MoodDialogRule, DefaultMoodsMayKeepTheirBuiltInNameOthersNeedANameAndEveryMoodAnEmoji) {
    const AppStrings en{QLocale(QLocale::English)};
    const AppStrings zh{QLocale(QLocale::Chinese, QLocale::China)};
    const DiaryMood happy = *DiaryMood::byId(QStringLiteral("happy"));
    DiaryMood custom;
    custom.id = QStringLiteral("custom_1");
    custom.emoji = QStringLiteral("🌱");
    custom.label = QStringLiteral("Hopeful");
    // Differs from the 0 expected for a new mood, so the check shows that the order is carried
    // over.
    custom.sortOrder = 7;
    struct Case {
        const char* name;
        std::optional<DiaryMood> mood;
        QString typedName, typedEmoji;
        const AppStrings* strings;
        bool closes;
        // Compared only when closes is true.
        QString label, emoji;
    };
    // A default mood whose typed name, once trimmed, equals the built-in name in the current
    // language gets an empty label: " Happy " in English gives "". The Chinese name typed under
    // English strings is an ordinary rename and is kept.
    const Case cases[] = {
        {"new without emoji", {}, "Calm-ish", "  ", &en, false, {}, {}},
        {"new without name", {}, "  ", "✨", &en, false, {}, {}},
        {"new", {}, " Hopeful ", " ✨ ", &en, true, "Hopeful", "✨"},
        {"custom without name", custom, "", "🌱", &en, false, {}, {}},
        {"custom renamed", custom, "Growing", "🌱", &en, true, "Growing", "🌱"},
        {"default keeps built-in name", happy, " Happy ", "😄", &en, true, "", "😄"},
        {"default keeps Chinese built-in name", happy, "开心", "😁", &zh, true, "", "😁"},
        {"default with the other language's name", happy, "开心", "😄", &en, true, "开心", "😄"},
        {"default with empty name", happy, "", "😄", &en, true, "", "😄"},
        {"default renamed", happy, "Joyful", "😄", &en, true, "Joyful", "😄"},
        {"default without emoji", happy, "Happy", "", &en, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = resolveMoodDialogResult(c.mood, c.typedName, c.typedEmoji, *c.strings);
        ASSERT_EQ(result.has_value(), c.closes);
        if (!result) continue;
        EXPECT_EQ(result->label, c.label);
        EXPECT_EQ(result->emoji, c.emoji);
        // An edited mood keeps its id, default flag and order; a new one comes back with an empty
        // id, not default, and order 0.
        EXPECT_EQ(result->id, c.mood ? c.mood->id : QString());
        EXPECT_EQ(result->isDefault, c.mood ? c.mood->isDefault : false);
        EXPECT_EQ(result->sortOrder, c.mood ? c.mood->sortOrder : 0);
    }
}

TEST(MoodDialog, PrefillsTheShownNameAndStaysOpenWithoutAnEmoji) {
    QLocale::setDefault(QLocale(QLocale::English));
    QWidget host;
    host.resize(600, 500);
    host.show();
    // Shared with the dialog, so the outcome can still be read after the dialog has closed.
    auto result = std::make_shared<std::optional<DiaryMood>>();
    QPointer<MoodDialog> dialog =
        new MoodDialog(&host, *DiaryMood::byId(QStringLiteral("sad")), result);
    EXPECT_EQ(dialog->title(), QStringLiteral("Edit mood"));
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Sad"));
    // The name is still filled in, so the missing emoji alone has to stop the submit.
    dialog->emojiField()->clear();
    dialog->submit();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(result->has_value());
    dialog->emojiField()->setText(QStringLiteral("🥲"));
    QTest::keyClick(dialog->emojiField(), Qt::Key_Return);
    ASSERT_TRUE(result->has_value());
    // "Sad" was left untouched and equals the built-in name, so the label is empty.
    EXPECT_EQ((*result)->label, QString());
    EXPECT_EQ((*result)->emoji, QStringLiteral("🥲"));
}

TEST(AiSettingsForm, PresetsOverwriteBaseUrlAndModelCustomKeepsThemAndTheKeyStays) {
    AiSettingsForm form;
    // Filling trims the address but must not replace it with the preset's default, unlike a click
    // on a pill.
    form.fillFrom(DiaryAiProviderConfig(QStringLiteral("openrouter"),
                                        QStringLiteral(" https://my.host/v1/ "),
                                        QStringLiteral("mine"), QStringLiteral("sk-9")));
    EXPECT_EQ(form.selectedPreset(), DiaryAiProviderPreset::openRouter);
    EXPECT_EQ(form.baseUrlField()->text(), QStringLiteral("https://my.host/v1/"));
    struct Case {
        DiaryAiProviderPreset preset;
        QString baseUrl, model;
    };
    const Case cases[] = {
        {DiaryAiProviderPreset::openAi, defaultBaseUrl(DiaryAiProviderPreset::openAi),
         "gpt-4.1-mini"},
        {DiaryAiProviderPreset::custom, "https://edited/", "edited-model"},
        {DiaryAiProviderPreset::gemini, defaultBaseUrl(DiaryAiProviderPreset::gemini),
         "gemini-2.5-flash"},
        {DiaryAiProviderPreset::dashScope, defaultBaseUrl(DiaryAiProviderPreset::dashScope),
         "qwen-plus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toId(c.preset).toStdString());
        // Both fields are reset for each row, so a preset cannot pass on values left by the one
        // before, and custom has edited text to preserve.
        form.baseUrlField()->setText(QStringLiteral("https://edited/"));
        form.modelField()->setText(QStringLiteral("edited-model"));
        form.presetPill(c.preset)->click();
        EXPECT_EQ(form.selectedPreset(), c.preset);
        EXPECT_EQ(form.baseUrlField()->text(), c.baseUrl);
        EXPECT_EQ(form.modelField()->text(), c.model);
        // The cursor must end up behind the last character, for example at 12 for "gpt-4.1-mini".
        EXPECT_EQ(form.modelField()->cursorPosition(), form.modelField()->text().size());
        EXPECT_EQ(form.apiKeyField()->text(), QStringLiteral("sk-9"));
        EXPECT_TRUE(form.presetPill(c.preset)->isSelected());
    }
    // The eye shows the key in clear and hides it again.
    form.apiKeyField()->eyeAction()->trigger();
    EXPECT_EQ(form.apiKeyField()->echoMode(), QLineEdit::Normal);
    form.apiKeyField()->eyeAction()->trigger();
    EXPECT_EQ(form.apiKeyField()->echoMode(), QLineEdit::Password);
}

}  // namespace
}  // namespace velmora
