/*
 * Exercises the whole settings page against a real container and settings folder, with a fake file
 * picker in place of the system one. A test prepares the folder, calls open() to build the page
 * and wait for its state to load, acts on the widgets, and then calls waitIdle() before reading
 * the snack bar, the page and the stored files. The snack bar is shared through a static accessor,
 * so tests delete it between steps; otherwise an old message would end the next wait too early.
 */
#include "ui/pages/settings_page.h"

#include "core/container/app_container.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/mood_library_controller.h"
#include "core/identity/app_icon_providers.h"
#include "core/platform/platform_services.h"
#include "core/platform/settings_folder.h"
#include "core/settings/password_settings.h"
#include "core/settings/password_settings_storage.h"
#include "core/settings/settings_providers.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "kit/confirmation_dialog.h"
#include "kit/pill.h"
#include "kit/secret_field.h"
#include "kit/toggle_switch.h"
#include "ui/pages/ai_settings_form.h"
#include "ui/pages/app_identity_section.h"
#include "ui/pages/settings_cards.h"

#include "fake_platform_services.h"
#include "settings_folder_fixture.h"
#include "test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

// Owns the container, the page and the fake picker, and supplies the waiting and lookup helpers
// the tests share.
class SettingsPageTest : public test::SettingsFolderTest {
protected:
    void SetUp() override {
        test::SettingsFolderTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English));
        // The fixture keeps its own reference, so tests can queue answers and look at what the
        // page asked for.
        picker = std::make_shared<test::FakeFilePicker>();
        PlatformServices::setFilePicker(picker);
    }
    // The page goes first because its context points to the container. The picker is replaced
    // because PlatformServices would otherwise hand this test's fake to later code.
    void TearDown() override {
        page.reset();
        container.dispose();
        PlatformServices::setFilePicker(std::make_shared<UnavailableFilePickerService>());
        test::SettingsFolderTest::TearDown();
    }

    // A shown page whose state holders have all loaded.
    SettingsPage& open() {
        // In a loop, the new page is built before the assignment destroys the one from the
        // previous round.
        page = std::make_unique<SettingsPage>(PageContext{&container, nullptr, {}});
        page->resize(1100, 900);
        page->show();
        // Loading has to be over before a test breaks the folder, or a read would fail instead of
        // the write under test. This is an EXPECT because ASSERT macros need a function returning
        // void; on a timeout the page is still returned.
        EXPECT_TRUE(test::waitUntil([&] {
            return container.read(appThemeControllerProvider)->state().hasValue() &&
                   container.read(appLanguageProvider)->state().hasValue() &&
                   container.read(appIconControllerProvider)->state().hasValue() &&
                   container.read(appDisplayNameControllerProvider)->state().hasValue() &&
                   container.read(diaryAiConfigControllerProvider)->state().hasValue() &&
                   container.read(passwordSettingsControllerProvider)->state().hasValue() &&
                   container.read(diaryListVisualMediaVisibilityControllerProvider)
                       ->state()
                       .hasValue() &&
                   container.read(diaryAiVisibilityControllerProvider)->state().hasValue() &&
                   container.read(emotionalCompanionVisibilityControllerProvider)
                       ->state()
                       .hasValue() &&
                   container.read(problemSuggestionVisibilityControllerProvider)
                       ->state()
                       .hasValue() &&
                   container.read(moodLibraryControllerProvider)->state().hasValue();
        }));
        return *page;
    }

    // Skips dialogs that still exist under the window but are hidden, and returns null when none
    // is visible.
    ConfirmationDialog* shownDialog() const {
        for (auto* dialog : page->window()->findChildren<ConfirmationDialog*>())
            if (dialog->isVisible()) return dialog;
        return nullptr;
    }

    // Returns an empty string when there is no snack bar, which waitIdle() takes as "no result
    // yet".
    static QString toast() {
        AppSnackBarOverlay* current = AppSnackBarOverlay::current();
        return current ? current->panel()->message() : QString();
    }

    // Needs both an idle page and a message, so it times out with false after an action that ends
    // silently, and returns too early if an old message is still up.
    bool waitIdle() {
        return test::waitUntil([&] {
            // Relies on the SettingsChange values running from 0 to settingsChangeKinds - 1
            // without gaps.
            for (int i = 0; i < settingsChangeKinds; ++i)
                if (page->isBusy(SettingsChange(i))) return false;
            return !toast().isEmpty();
        });
    }

    // Declared before page so that it is destroyed after it.
    AppContainer container;
    std::unique_ptr<SettingsPage> page;
    std::shared_ptr<test::FakeFilePicker> picker;
};

// Writes a small valid PNG, the format being chosen by the file suffix. The file lasts only as
// long as dir does.
QString imageFile(const QTemporaryDir& dir) {
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("mine.png"));
    image.save(path);
    return path;
}

// For each row the page must report the failure with its own prefix and return to the value that
// is in storage, not the one just clicked.
TEST_F(SettingsPageTest, AFailedWriteOfEachKindReportsItAndShowsTheStoredValueAgain) {
    QTemporaryDir dir;
    const QString picture = imageFile(dir);
    struct Case {
        const char* name;
        // Run after the page has loaded and just before act, so only the write meets the obstacle.
        std::function<void()> breakIt;
        std::function<void(SettingsPage&)> act;
        QString prefix;
        // Tells whether the controls or card summaries are back at the stored value.
        std::function<bool(SettingsPage&)> showsStored;
    };
    auto breakFolder = [] { test::SettingsFolderTest::breakFolder(); };
    const Case cases[] = {
        {"theme", breakFolder,
         [](SettingsPage& p) { p.themePill(DiaryThemePreset::night)->click(); },
         "Failed to save theme: ",
         [](SettingsPage& p) {
             // Checks both pills, so a page that left the clicked one selected as well would fail.
             return p.themePill(DiaryThemePreset::daylight)->isSelected() &&
                    !p.themePill(DiaryThemePreset::night)->isSelected();
         }},
        {"language", breakFolder,
         [](SettingsPage& p) { p.languagePill(AppLanguage::chinese)->click(); },
         "Failed to save language: ",
         [](SettingsPage& p) { return p.languagePill(AppLanguage::system)->isSelected(); }},
        {"list switch", breakFolder, [](SettingsPage& p) { p.listRow()->toggle()->click(); },
         "Failed to update diary list media visibility: ",
         [](SettingsPage& p) { return p.listRow()->isOn() && p.listRow()->chipText() == "On"; }},
        {"AI analysis switch", breakFolder,
         [](SettingsPage& p) { p.aiVisibilityRow()->toggle()->click(); },
         "Failed to update AI analysis visibility: ",
         [](SettingsPage& p) { return p.aiVisibilityRow()->isOn(); }},
        {"emotional companion switch", breakFolder,
         [](SettingsPage& p) { p.emotionalCompanionRow()->toggle()->click(); },
         "Failed to update emotional companion visibility: ",
         [](SettingsPage& p) { return p.emotionalCompanionRow()->isOn(); }},
        {"problem suggestion switch", breakFolder,
         [](SettingsPage& p) { p.problemSuggestionRow()->toggle()->click(); },
         "Failed to update AI problem suggestion visibility: ",
         [](SettingsPage& p) { return p.problemSuggestionRow()->isOn(); }},
        {"app name save", breakFolder,
         [](SettingsPage& p) {
             p.identity()->nameField()->setText(QStringLiteral("Mine"));
             p.identity()->saveNameButton()->click();
         },
         "Failed to save app name: ",
         [](SettingsPage& p) { return p.identityCard()->summary() == QStringLiteral("日记"); }},
        {"app name reset",
         [] {
             // A folder where the file is: it cannot be deleted.
             QFile::remove(SettingsFolder::filePath(QStringLiteral("app_settings.json")));
             // The file is removed first to free its path. The page has already loaded "Stored" by
             // then, so that is the name it has to go on showing.
             test::SettingsFolderTest::makeUnreadable(QStringLiteral("app_settings.json"));
         },
         [](SettingsPage& p) { p.identity()->resetNameButton()->click(); },
         "Failed to save app name: ",
         [](SettingsPage& p) { return p.identityCard()->summary() == QStringLiteral("Stored"); }},
        {"icon preset", breakFolder,
         [](SettingsPage& p) { p.identity()->card(AppIconPreset::sunrise)->click(); },
         "Failed to save app icon: ",
         [](SettingsPage& p) {
             return p.identity()->card(AppIconPreset::orbital)->isSelected() &&
                    !p.identity()->card(AppIconPreset::sunrise)->isSelected();
         }},
        {"icon picture", breakFolder,
         [&](SettingsPage& p) {
             // Queued before the click, because the click is what makes the page ask the picker.
             picker->fileAnswers.enqueue({picture});
             p.identity()->chooseImageButton()->click();
         },
         "Failed to save app icon: ",
         [](SettingsPage& p) { return p.identity()->card(AppIconPreset::orbital)->isSelected(); }},
        {"icon reset", breakFolder,
         [](SettingsPage& p) { p.identity()->resetIconButton()->click(); },
         "Failed to save app icon: ",
         [](SettingsPage& p) { return p.identity()->card(AppIconPreset::orbital)->isSelected(); }},
        {"AI save", breakFolder,
         [](SettingsPage& p) {
             // Another preset is chosen first so that the save would change the summary. The
             // summary must follow the stored configuration, not the unsaved form.
             p.aiForm()->presetPill(DiaryAiProviderPreset::openAi)->click();
             p.aiForm()->saveButton()->click();
         },
         "Failed to save diary AI configuration: ",
         [](SettingsPage& p) {
             return p.aiCard()->summary().contains(QStringLiteral("Qwen / DashScope"));
         }},
        {"AI reset", breakFolder, [](SettingsPage& p) { p.aiForm()->resetButton()->click(); },
         "Failed to save diary AI configuration: ",
         [](SettingsPage& p) {
             return p.aiCard()->summary().contains(QStringLiteral("Qwen / DashScope"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row left the folder broken, so it is repaired before being emptied and
        // written to.
        test::SettingsFolderTest::unbreakFolder();
        QDir(SettingsFolder::directory()).removeRecursively();
        // Writing the name also brings the folder back after its removal. Rows other than the name
        // reset then delete the file again, so they start from the default name, while the reset
        // row needs a stored name to clear.
        test::await(AppDisplayNameStorage().write(QStringLiteral("Stored")));
        // Wrapped in std::string to compare the text; two plain char pointers would be compared by
        // address.
        if (std::string(c.name) != "app name reset")
            QFile::remove(SettingsFolder::filePath("app_settings.json"));
        // Makes the controllers load again from the folder as prepared for this row.
        container.dispose();
        SettingsPage& p = open();
        // The rows act on controls inside these two cards, so both are opened whichever row is
        // running.
        p.identityCard()->setOpen(true);
        p.aiCard()->setOpen(true);
        c.breakIt();
        c.act(p);
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(toast().startsWith(c.prefix)) << toast().toStdString();
        // Something must follow the prefix, so that the cause of the failure is shown too.
        EXPECT_GT(toast().size(), c.prefix.size());
        EXPECT_TRUE(c.showsStored(p));
        // Without this, the next row's waitIdle() could accept this row's message.
        delete AppSnackBarOverlay::current();
    }
}

// Goes through three attempts on one page: cancelled, confirmed with a failing write, and
// confirmed with a working one. The passcode may only go away in the last.
TEST_F(SettingsPageTest, TurningThePasscodeOffAsksFirstAndAFailedWriteKeepsIt) {
    const PasswordHashData hash = hashPassword(QStringLiteral("secret"));
    // Stored before open(), so the page loads with the passcode already on.
    test::await(PasswordSettingsStorage().write({true, hash.salt, hash.hash}));
    SettingsPage& p = open();
    p.passcodeCard()->setOpen(true);
    EXPECT_EQ(p.passcodeCard()->summary(), QStringLiteral("Password：On"));
    auto* off = p.findChild<ActionButton*>(QStringLiteral("settings-passcode-off"));
    // The pointer is used until the end of the test, so a missing or hidden button stops it here.
    ASSERT_TRUE(off && off->isVisible());

    // Cancelling changes nothing.
    off->click();
    auto* dialog = shownDialog();
    ASSERT_TRUE(dialog);
    dialog->findChild<QPushButton*>(QStringLiteral("confirmation-dialog-cancel"))->click();
    // Lets work queued by closing the dialog run before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.isBusy(SettingsChange::passcodeOff));
    EXPECT_TRUE(container.read(passwordSettingsControllerProvider)->state().value().hasPassword());

    breakFolder();
    off->click();
    ASSERT_TRUE(test::waitUntil([&] { return shownDialog() != nullptr; }));
    // Answers the dialog with yes directly, without looking up its confirm button.
    shownDialog()->finish(true);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(toast().startsWith(QStringLiteral("Failed to save the password: ")));
    EXPECT_EQ(p.passcodeCard()->summary(), QStringLiteral("Password：On"));
    // Removes the failure message, so that the last wait can only end on the success message.
    delete AppSnackBarOverlay::current();

    unbreakFolder();
    // The same button must work again after the failed attempt.
    off->click();
    ASSERT_TRUE(test::waitUntil([&] { return shownDialog() != nullptr; }));
    shownDialog()->finish(true);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(toast(), QStringLiteral("Password turned off."));
    EXPECT_EQ(p.passcodeCard()->summary(), QStringLiteral("Password：Off"));
    EXPECT_FALSE(off->isVisible());
}

// Both files carry an accepted extension, so the refusal has to come from their contents.
TEST_F(SettingsPageTest, ACustomPictureThatIsNoImageOrHugeChangesNothing) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write("just words, no picture");
    // Closed explicitly because textFile lives until the end of the test, and the page must find
    // the text on disk.
    textFile.close();
    // A bitmap header that claims 60000 × 60000 pixels.
    const QString huge = dir.filePath(QStringLiteral("huge.bmp"));
    {
        // The size is the 14-byte file header plus the 40-byte info header, with no pixel data
        // behind them. At 24 bits per pixel the claimed picture would need 60000 × 60000 × 3
        // bytes, about 10.8 GB, once decoded.
        QByteArray bmp(54, '\0');
        // Stores the value lowest byte first, as the bitmap format requires: 60000 is 0xEA60 and
        // becomes 60 EA 00 00. The offset must leave room for four bytes.
        auto put32 = [&](int at, quint32 v) {
            for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xff);
        };
        bmp[0] = 'B';
        bmp[1] = 'M';
        // In order: file size, offset of the pixel data, size of the info header, width and
        // height.
        put32(2, 54);
        put32(10, 54);
        put32(14, 40);
        put32(18, 60000);
        put32(22, 60000);
        // The plane count and the bits per pixel are two-byte fields; their high bytes stay zero
        // from the initial fill.
        bmp[26] = 1;
        bmp[28] = 24;
        // Closed and flushed when the block ends, before the page gets to read it.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bmp);
    }
    SettingsPage& p = open();
    // Taken after open(), so that anything written during loading belongs to the baseline.
    const QByteArray settingsBefore = readRaw(QStringLiteral("app_icon_settings.json"));
    const QByteArray pictureBefore = readRaw(QStringLiteral("app_icon_window.png"));
    for (const QString& path : {text, huge}) {
        SCOPED_TRACE(path.toStdString());
        picker->fileAnswers.enqueue({path});
        p.identity()->chooseImageButton()->click();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(toast(), QStringLiteral("Failed to save app icon: Unsupported image format."));
        EXPECT_TRUE(p.identity()->card(AppIconPreset::orbital)->isSelected());
        // Neither the settings nor the window picture may be touched, which rules out a write made
        // before the image was checked.
        EXPECT_EQ(readRaw(QStringLiteral("app_icon_settings.json")), settingsBefore);
        EXPECT_EQ(readRaw(QStringLiteral("app_icon_window.png")), pictureBefore);
        delete AppSnackBarOverlay::current();
    }
    // A cancelled picker is no error and frees the buttons.
    p.identity()->chooseImageButton()->click();
    // No answer is queued, so the picker returns nothing. waitIdle() would not do here, as it also
    // waits for a message and a cancelled choice shows none.
    ASSERT_TRUE(test::waitUntil([&] { return !p.isBusy(SettingsChange::icon); }));
    EXPECT_EQ(toast(), QString());
    EXPECT_EQ(picker->askedExtensions, QStringList({"png", "jpg", "jpeg", "webp", "bmp"}));
}

// Follows one save from the form to storage and back into the fields and the card summary.
TEST_F(SettingsPageTest, SavingTheAiFormWithEnterStoresItNormalisedAndRefillsTheForm) {
    SettingsPage& p = open();
    p.aiCard()->setOpen(true);
    AiSettingsForm* form = p.aiForm();
    EXPECT_EQ(form->apiKeyField()->echoMode(), QLineEdit::Password);
    const auto hints = form->apiKeyField()->inputMethodHints();
    EXPECT_TRUE(
        hints.testFlags(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText));
    form->presetPill(DiaryAiProviderPreset::openAi)->click();
    // Overwrites the model the preset just filled in. A model of only blanks must fall back to the
    // preset's default, "gpt-4.1-mini".
    form->modelField()->setText(QStringLiteral("   "));
    form->apiKeyField()->setText(QStringLiteral("  sk-1  "));
    form->apiKeyField()->setFocus();
    // Enter in the key field has to save just as the save button does.
    QTest::keyClick(form->apiKeyField(), Qt::Key_Return);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(toast(), QStringLiteral("Diary AI configuration updated."));
    EXPECT_EQ(form->modelField()->text(), QStringLiteral("gpt-4.1-mini"));
    // The form is refilled with the normalised values, so "  sk-1  " now reads "sk-1".
    EXPECT_EQ(form->apiKeyField()->text(), QStringLiteral("sk-1"));
    // Read back through a new storage object, so the check covers what was written and not just
    // what the form shows.
    const auto stored = test::await(DiaryAiSettingsStorage().readConfig());
    EXPECT_EQ(stored.preset(), DiaryAiProviderPreset::openAi);
    EXPECT_EQ(stored.apiKey(), std::optional<QString>(QStringLiteral("sk-1")));
    EXPECT_TRUE(p.aiCard()->summary().endsWith(QStringLiteral("OpenAI · gpt-4.1-mini")));
}

}  // namespace
}  // namespace velmora
