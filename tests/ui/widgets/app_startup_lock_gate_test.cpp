#include "ui/widgets/app_startup_lock_gate.h"

#include "core/container/app_container.h"
#include "kit/theme_hub.h"
#include "core/settings/password_settings.h"
#include "core/settings/password_settings_storage.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace velmora;

namespace {

void storePasscode(const QString& passcode) {
    const PasswordHashData hash = hashPassword(passcode);
    PasswordSettingsStorage storage;
    test::await(storage.write({true, hash.salt, hash.hash}));
}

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
    ASSERT_TRUE(test::waitUntil([&] { return gate.overlayKey() == QStringLiteral("lock-overlay:StartupLockScreen"); }));
    // The pages stay built underneath but are neither painted nor reachable.
    EXPECT_FALSE(pages->isVisible());
    EXPECT_EQ(gate.overlay()->objectName(), gate.overlayKey());

    auto* field = gate.findChild<QLineEdit*>(QStringLiteral("startup-passcode-field"));
    ASSERT_NE(field, nullptr);
    // A theme that arrives after the lock screen recolours it.
    ThemeHub::instance().publish(buildDiaryTheme(DiaryThemePreset::hacker));
    auto* error = gate.findChild<QLabel*>(QStringLiteral("startup-passcode-error"));
    EXPECT_TRUE(error->styleSheet().contains(ThemeHub::current().scheme.error.name(QColor::HexArgb)));
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(errorLine(&gate), QStringLiteral("密码不能为空。"));

    field->clear();
    QTest::keyClicks(field, QStringLiteral("secret "));
    EXPECT_TRUE(errorLine(&gate).isEmpty());  // editing clears the message
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !errorLine(&gate).isEmpty(); }));
    EXPECT_EQ(errorLine(&gate), QStringLiteral("密码错误，请重试。"));

    field->clear();
    QTest::keyClicks(field, QStringLiteral("secret"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return gate.overlayKey().isEmpty(); }));
    EXPECT_TRUE(pages->isVisible());
    QLocale::setDefault(QLocale::c());
}
