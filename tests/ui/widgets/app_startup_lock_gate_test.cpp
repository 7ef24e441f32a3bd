/*
 * Drives the startup lock gate with key presses against a passcode stored on disk, and follows it
 * through overlayKey(), which is empty once the pages are open and names the lock screen or error
 * page when one covers them. The passcode is stored first, then the container and the gate are
 * made, because the gate looks up the password state as it starts. That lookup and the passcode
 * check finish on later turns of the event loop, so the tests wait for a key or a text before they
 * go on.
 */
#include "ui/widgets/app_startup_lock_gate.h"

#include "core/container/app_container.h"
#include "core/settings/password_settings.h"
#include "core/settings/password_settings_storage.h"
#include "core/settings/settings_providers.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "kit/confirmation_dialog.h"
#include "kit/theme_hub.h"

#include "settings_folder_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <qcoro/qcorotimer.h>

using namespace velmora;

namespace {

// Goes through a storage of its own and waits for the write to finish, so a container made
// afterwards finds the passcode on its first read.
void storePasscode(const QString& passcode) {
    const PasswordHashData hash = hashPassword(passcode);
    PasswordSettingsStorage storage;
    test::await(storage.write({true, hash.salt, hash.hash}));
}

// A missing label and a hidden one both read as an empty string, so callers can treat "no message"
// as one case. isVisible() also needs the gate itself to be shown.
QString errorLine(QWidget* gate) {
    auto* label = gate->findChild<QLabel*>(QStringLiteral("startup-passcode-error"));
    return label && label->isVisible() ? label->text() : QString();
}

}  // namespace

TEST(AppStartupLockGate, WithoutAPasscodeThePagesShowAtOnce) {
    AppContainer container;
    auto* pages = new QWidget;
    AppStartupLockGate gate(container, pages);
    gate.resize(800, 600);
    gate.show();
    ASSERT_TRUE(test::waitUntil([&] { return gate.overlayKey().isEmpty(); }));
    EXPECT_TRUE(pages->isVisible());
}

TEST(AppStartupLockGate, LockScreenRejectsBlankAndWrongPasscodesAndOpensOnTheRightOne) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    storePasscode(QStringLiteral("secret"));
    AppContainer container;
    auto* pages = new QWidget;
    AppStartupLockGate gate(container, pages);
    gate.resize(800, 600);
    gate.show();
    ASSERT_TRUE(test::waitUntil(
        [&] { return gate.overlayKey() == QStringLiteral("lock-overlay:StartupLockScreen"); }));
    // The pages stay built underneath but are neither painted nor reachable.
    EXPECT_FALSE(pages->isVisible());
    // The key doubles as the overlay's object name, so the two have to change together.
    EXPECT_EQ(gate.overlay()->objectName(), gate.overlayKey());

    auto* field = gate.findChild<QLineEdit*>(QStringLiteral("startup-passcode-field"));
    ASSERT_NE(field, nullptr);
    // A theme that arrives after the lock screen recolours it.
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::hacker));
    auto* error = gate.findChild<QLabel*>(QStringLiteral("startup-passcode-error"));
    // The colour is compared in its ARGB hex form, the spelling the style sheet has to use for
    // this to match.
    EXPECT_TRUE(
        error->styleSheet().contains(ThemeHub::current().scheme.error.name(QColor::HexArgb)));
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    QTest::keyClicks(field, QStringLiteral("   "));
    // The blank check has to answer within the key press: its message is read without a wait,
    // unlike the one for a wrong passcode below.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(errorLine(&gate), QStringLiteral("密码不能为空。"));

    field->clear();
    // The trailing space makes this a wrong passcode: input is judged blank by its trimmed text,
    // but it must not be trimmed before it is compared with the stored hash.
    QTest::keyClicks(field, QStringLiteral("secret "));
    EXPECT_TRUE(errorLine(&gate).isEmpty());  // editing clears the message
    QTest::keyClick(field, Qt::Key_Return);
    // This wait means something only because typing has just cleared the blank message; otherwise
    // the old text would satisfy it at once.
    ASSERT_TRUE(test::waitUntil([&] { return !errorLine(&gate).isEmpty(); }));
    EXPECT_EQ(errorLine(&gate), QStringLiteral("密码错误，请重试。"));

    field->clear();
    QTest::keyClicks(field, QStringLiteral("secret"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return gate.overlayKey().isEmpty(); }));
    EXPECT_TRUE(pages->isVisible());
    QLocale::setDefault(QLocale::c());
}

namespace {

// Starts and ends without stored settings, so no passcode outlives its test.
class LockGateTest : public test::SettingsFolderTest {
protected:
    void TearDown() override {
        test::SettingsFolderTest::TearDown();
        QDir(SettingsFolder::directory()).removeRecursively();
        QLocale::setDefault(m_savedLocale);
    }

private:
    // A default-constructed QLocale takes the default locale of that moment. The fixture is built
    // before the test body calls setDefault, so this is the locale to put back.
    QLocale m_savedLocale;
};

// Needs the exact text. isVisibleTo(gate) ignores whether the gate itself is on screen, so only
// labels hidden inside it are skipped.
bool showsLabel(QWidget* gate, const QString& text) {
    for (auto* label : gate->findChildren<QLabel*>()) {
        if (label->isVisibleTo(gate) && label->text() == text) return true;
    }
    return false;
}

void changeLanguage(QWidget* window, const QLocale& locale) {
    // As the root does: the default locale changes, then every window is told.
    QLocale::setDefault(locale);
    // The event is posted, so Qt owns and deletes it, and it arrives on a later turn of the event
    // loop. Callers therefore wait for the new text.
    QCoreApplication::postEvent(window, new QEvent(QEvent::LanguageChange));
}

}  // namespace

TEST_F(LockGateTest, TheLockScreenFollowsALanguageChange) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    storePasscode(QStringLiteral("secret"));
    AppContainer container;
    AppStartupLockGate gate(container, new QWidget);
    gate.resize(800, 600);
    gate.show();
    ASSERT_TRUE(test::waitUntil(
        [&] { return gate.overlayKey() == QStringLiteral("lock-overlay:StartupLockScreen"); }));
    auto* field = gate.findChild<QLineEdit*>(QStringLiteral("startup-passcode-field"));
    // Return on the untouched field puts the blank message up, so there is an error on screen when
    // the language changes.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(errorLine(&gate), QStringLiteral("密码不能为空。"));
    EXPECT_TRUE(showsLabel(&gate, QStringLiteral("解锁日记")));

    changeLanguage(&gate, QLocale(QLocale::English));
    ASSERT_TRUE(test::waitUntil([&] { return showsLabel(&gate, QStringLiteral("Unlock diary")); }));
    EXPECT_TRUE(showsLabel(&gate, QStringLiteral("Enter your password to continue.")));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Enter password"));
    EXPECT_EQ(gate.findChild<ActionButton*>(QStringLiteral("startup-unlock-button"))->label(),
              QStringLiteral("Unlock"));
    // A message already showing is translated too; keeping only its finished text from the moment
    // of the error would fail here.
    EXPECT_EQ(errorLine(&gate), QStringLiteral("Password cannot be empty."));
    // What was typed stays.
    QTest::keyClicks(field, QStringLiteral("sec"));
    changeLanguage(&gate, QLocale(QLocale::Chinese, QLocale::China));
    ASSERT_TRUE(test::waitUntil([&] { return showsLabel(&gate, QStringLiteral("解锁日记")); }));
    // The field was looked up before both changes, so it has to be the same widget throughout,
    // relabelled rather than rebuilt.
    EXPECT_EQ(field->text(), QStringLiteral("sec"));
}

TEST_F(LockGateTest, TheErrorPageFollowsALanguageChange) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    makeUnreadable(PasswordSettingsStorage::fileName);
    AppContainer container;
    AppStartupLockGate gate(container, new QWidget);
    gate.resize(800, 600);
    gate.show();
    ASSERT_TRUE(test::waitUntil([&] {
        // Only the start is compared: the key holds the translated message, and whatever follows
        // it is left open. The key itself therefore changes with the language.
        return gate.overlayKey().startsWith(QStringLiteral("lock-error:初始化密码状态失败"));
    }));
    changeLanguage(&gate, QLocale(QLocale::English));
    ASSERT_TRUE(test::waitUntil([&] {
        return gate.overlayKey().startsWith(
            QStringLiteral("lock-error:Failed to initialize the password state"));
    }));
    EXPECT_TRUE(gate.overlay()->isVisible());
}

namespace {

// Reads the file as the real storage does, but a turn of the event loop later,
// as a read on a worker would.
class DeferredPasswordStorage : public PasswordSettingsStorage {
public:
    QCoro::Task<PasswordSettingsState> read() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // The base class is named explicitly, since a plain read() would call this override again
        // without end.
        auto task = PasswordSettingsStorage::read();
        co_return co_await std::move(task);
    }
};

}  // namespace

TEST_F(LockGateTest, APasscodeSetDuringTheRunDoesNotLockIt) {
    AppContainer container;
    // Set before the gate is built, so that its first read already goes through the delayed
    // storage.
    container.overrideWith(
        passwordSettingsStorageProvider,
        std::shared_ptr<PasswordSettingsStorage>(std::make_shared<DeferredPasswordStorage>()));
    auto* pages = new QWidget;
    AppStartupLockGate gate(container, pages);
    gate.resize(800, 600);
    gate.show();
    ASSERT_TRUE(test::waitUntil([&] { return gate.overlayKey().isEmpty(); }));
    // Every view the gate shows from now on.
    QStringList shown;
    auto settings = container.read(passwordSettingsControllerProvider);
    // Records the key at each settings change, so a lock page that shows up only for a moment is
    // caught as well as one that stays.
    QObject::connect(settings.get(), &StateHolderBase::stateChanged, &gate,
                     [&] { shown << gate.overlayKey(); });

    test::await(settings->setPassword(QStringLiteral("secret")));
    auto session = container.read(startupUnlockSessionControllerProvider);
    // The session may load again after the password changes, and through the delayed storage that
    // takes a few turns. The last key is taken once it has settled.
    ASSERT_TRUE(test::waitUntil([&] { return !session->state().isLoading(); }));
    QCoreApplication::processEvents();
    shown << gate.overlayKey();
    // Matches any key containing "lock", which covers both lock-overlay and lock-error.
    EXPECT_TRUE(shown.filter(QStringLiteral("lock")).isEmpty())
        << shown.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(pages->isVisible());
}

TEST_F(LockGateTest, ToastsAndDialogsStayUnderTheLockScreen) {
    storePasscode(QStringLiteral("secret"));
    AppContainer container;
    auto* pages = new QWidget;
    auto* page = new QWidget(pages);
    AppStartupLockGate gate(container, pages);
    gate.resize(800, 600);
    gate.show();
    gate.activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus checks below depend on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gate));
    ASSERT_TRUE(test::waitUntil(
        [&] { return gate.overlayKey() == QStringLiteral("lock-overlay:StartupLockScreen"); }));
    auto* field = gate.findChild<QLineEdit*>(QStringLiteral("startup-passcode-field"));
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == field; }));

    // A screen underneath speaks up while the run is locked.
    showAppSnackBar(page, QStringLiteral("Saved"), AppSnackBarTone::success);
    QPointer<AppSnackBarOverlay> toast = AppSnackBarOverlay::current();
    ASSERT_TRUE(toast);
    std::optional<bool> answer;
    // Kept in a named variable because a coroutine lambda reaches its captures through the lambda
    // object, which must still exist when the answer arrives.
    auto ask = [&]() -> QCoro::Task<void> {
        answer =
            co_await showConfirmationDialog(page, QStringLiteral("Delete?"), QStringLiteral("Sure"),
                                            QStringLiteral("Delete"), QStringLiteral("Cancel"));
    };
    // Runs at once up to its first suspension, so the dialog already exists on the next line
    // although nobody has answered it.
    auto asking = ask();
    QPointer<ConfirmationDialog> dialog = gate.findChild<ConfirmationDialog*>();
    ASSERT_TRUE(dialog);
    QCoreApplication::processEvents();
    EXPECT_FALSE(toast->isVisible());
    EXPECT_FALSE(dialog->isVisible());
    // Typing still reaches the passcode field.
    EXPECT_EQ(QApplication::focusWidget(), field);
    // Keys go to whatever has the focus, not straight to the field, so a dialog that had taken the
    // focus would swallow them.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
    EXPECT_EQ(field->text(), QStringLiteral("secret"));

    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return gate.overlayKey().isEmpty(); }));
    // Once open, the dialog is there and has the keyboard.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(test::waitUntil([&] {
        // isAncestorOf() is false for the dialog itself, hence the second comparison.
        return dialog->isAncestorOf(QApplication::focusWidget()) ||
               QApplication::focusWidget() == dialog;
    }));
    // The answer is false, so the test waits for the optional to be filled rather than for its
    // value.
    dialog->finish(false);
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
}
