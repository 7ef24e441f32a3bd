/*
 * Checks passcode hashing, the stored password state, and the controllers that set, change,
 * disable and unlock. The hashing tests need no files; the fixture tests read and write the
 * password settings file through PasswordSettingsStorage or the controllers. A salt and hash made
 * by hashPassword go into a PasswordSettingsState, and verifyPassword later tests a typed passcode
 * against that state. The session controller starts from the same stored state, so what is on disk
 * when its container first loads it decides whether the session begins locked.
 */
#include "settings_folder_fixture.h"
#include "core/settings/settings_providers.h"

#include <QCryptographicHash>

#include "test_support.h"

namespace velmora {
namespace {

using test::SettingsFolderTest;
using PasswordSettingsTest = SettingsFolderTest;

TEST(PasswordHashingTest, SaltsAreFreshUrlSafeAndPadded) {
    const QString salt = generatePasswordSalt();
    // Sixteen bytes encode to 24 characters: 15 bytes make five groups of four, and the last byte
    // makes two characters followed by "==".
    EXPECT_EQ(salt.size(), 24);
    EXPECT_TRUE(salt.endsWith(QStringLiteral("==")));
    EXPECT_EQ(QByteArray::fromBase64(salt.toLatin1(), QByteArray::Base64UrlEncoding).size(), 16);
    // The URL alphabet uses "-" and "_" in place of "+" and "/".
    EXPECT_FALSE(salt.contains(QLatin1Char('+')) || salt.contains(QLatin1Char('/')));
    EXPECT_NE(generatePasswordSalt(), salt);
}

TEST(PasswordHashingTest, HashIsSha256OfSaltColonPasscode) {
    const auto hashed = hashPassword(QStringLiteral("密码 1"), QStringLiteral("c2FsdA=="));
    EXPECT_EQ(hashed.salt, QStringLiteral("c2FsdA=="));
    // The salt enters the hash as its Base64 text, not as decoded bytes, joined to the passcode by
    // a colon and encoded as UTF-8. Changing any of this, or the lower-case hex form, would make
    // stored hashes stop matching.
    EXPECT_EQ(hashed.hash, QString::fromLatin1(QCryptographicHash::hash(QStringLiteral("c2FsdA==:密码 1").toUtf8(),
                                                                        QCryptographicHash::Sha256)
                                                   .toHex()));
    EXPECT_EQ(hashPassword(QStringLiteral("密码 1"), hashed.salt).hash, hashed.hash);

    // Without a salt argument a new one is drawn for each call, so equal passcodes give different
    // hashes.
    const auto first = hashPassword(QStringLiteral("same"));
    const auto second = hashPassword(QStringLiteral("same"));
    EXPECT_NE(first.salt, second.salt);
    EXPECT_NE(first.hash, second.hash);
}

TEST(PasswordHashingTest, VerifyTakesThePasscodeExactlyAsTyped) {
    const auto hashed = hashPassword(QStringLiteral("secret "));
    const PasswordSettingsState state{true, hashed.salt, hashed.hash};
    EXPECT_TRUE(verifyPassword(QStringLiteral("secret "), state));
    EXPECT_FALSE(verifyPassword(QStringLiteral("secret"), state));
    // A disabled state never verifies, even with the matching salt and hash.
    EXPECT_FALSE(verifyPassword(QStringLiteral("secret "), PasswordSettingsState{false, hashed.salt, hashed.hash}));
    // A SHA-256 hash has 64 hex digits; with one cut off, the matching prefix must not be
    // accepted.
    EXPECT_FALSE(verifyPassword(QStringLiteral("secret "), PasswordSettingsState{true, hashed.salt, hashed.hash.left(63)}));
    // Validity asks for at least one character that isn't white space. Spaces around it are
    // allowed, and they count when the passcode is verified.
    EXPECT_FALSE(isValidPassword(QStringLiteral(" \t ")));
    EXPECT_TRUE(isValidPassword(QStringLiteral(" a ")));
    EXPECT_STREQ(PasswordSettingsException(PasswordSettingsFailure::invalidCurrentPassword).what(),
                 "PasswordSettingsException(PasswordSettingsFailure.invalidCurrentPassword)");
}

// A salt that is an empty string and a salt of the wrong type are treated differently: the first
// keeps enabled as true but has no passcode, the second makes the whole state read as disabled.
TEST_F(PasswordSettingsTest, StoredStates) {
    struct Case {
        QByteArray contents;
        bool enabled;
        bool hasPassword;
    } cases[] = {
        {R"({"enabled": true, "salt": " s ", "password_hash": " h "})", true, true},
        // Enabled without a usable salt: stored as enabled, yet no passcode.
        {R"({"enabled": true, "salt": "", "password_hash": "h"})", true, false},
        {R"({"enabled": "true", "salt": "s", "password_hash": "h"})", false, false},
        {R"({"enabled": true, "salt": 1, "password_hash": "h"})", false, false},
        {R"({"enabled": false, "salt": "s", "password_hash": "h"})", false, false},
        {"garbage", false, false},
    };
    PasswordSettingsStorage storage;
    for (const auto& c : cases) {
        writeRaw(PasswordSettingsStorage::fileName, c.contents);
        const auto state = test::await(storage.read());
        EXPECT_EQ(state.enabled, c.enabled) << c.contents.toStdString();
        EXPECT_EQ(state.hasPassword(), c.hasPassword) << c.contents.toStdString();
    }
    // The loop's last case left "garbage" in the file, so this reads malformed contents and
    // expects the empty state.
    EXPECT_EQ(test::await(storage.read()), PasswordSettingsState::empty());

    writeRaw(PasswordSettingsStorage::fileName, R"({"enabled": true, "salt": " s ", "password_hash": " h "})");
    EXPECT_EQ(test::await(storage.read()), (PasswordSettingsState{true, "s", "h"}));

    // An enabled state without a salt cannot be verified, so write stores it as disabled and drops
    // the leftover hash too.
    test::await(storage.write(PasswordSettingsState{true, "", "h"}));
    EXPECT_EQ(readRaw(PasswordSettingsStorage::fileName), QByteArray("{\n  \"enabled\": false\n}"));
    test::await(storage.write(PasswordSettingsState{true, "s", "h"}));
    EXPECT_EQ(readRaw(PasswordSettingsStorage::fileName),
              QByteArray("{\n  \"enabled\": true,\n  \"salt\": \"s\",\n  \"password_hash\": \"h\"\n}"));
}

TEST_F(PasswordSettingsTest, SetChangeAndDisable) {
    AppContainer container;
    auto settings = container.read(passwordSettingsControllerProvider);
    test::await(settings->setPassword(QStringLiteral("one")));
    const PasswordSettingsState first = settings->state().value();
    EXPECT_TRUE(first.hasPassword());
    // A separate storage object reads the file again, which shows that the published state and the
    // disk agree.
    EXPECT_EQ(test::await(PasswordSettingsStorage().read()), first);

    // A wrong current passcode must fail before anything changes, so both the state and the file
    // are compared with the first passcode's.
    EXPECT_THROW(test::await(settings->changePassword(QStringLiteral("wrong"), QStringLiteral("two"))),
                 PasswordSettingsException);
    EXPECT_EQ(settings->state().value(), first);
    EXPECT_EQ(test::await(PasswordSettingsStorage().read()), first);

    test::await(settings->changePassword(QStringLiteral("one"), QStringLiteral("two")));
    const PasswordSettingsState second = settings->state().value();
    EXPECT_NE(second.salt, first.salt);
    EXPECT_TRUE(verifyPassword(QStringLiteral("two"), second));

    breakFolder();
    // When the write fails the passcode stays in force: the state still holds the second salt and
    // hash. The folder has to be restored before disabling can succeed below.
    EXPECT_THROW(test::await(settings->disablePassword()), SettingsFileException);
    EXPECT_EQ(settings->state().value(), second);
    unbreakFolder();

    test::await(settings->disablePassword());
    EXPECT_FALSE(settings->state().value().hasPassword());
    EXPECT_EQ(readRaw(PasswordSettingsStorage::fileName), QByteArray("{\n  \"enabled\": false\n}"));
}

TEST_F(PasswordSettingsTest, TheSessionStartsLockedOnlyWithAStoredPasscode) {
    const auto hashed = hashPassword(QStringLiteral("open sesame"));
    // Stored before the container exists, so that the session controller finds the passcode when
    // it first loads.
    test::await(PasswordSettingsStorage().write(PasswordSettingsState{true, hashed.salt, hashed.hash}));

    AppContainer container;
    auto session = container.read(startupUnlockSessionControllerProvider);
    // The session's value is true when unlocked. A failed attempt returns false and leaves it
    // locked, here because of one trailing space.
    EXPECT_FALSE(test::await(session->future()));
    EXPECT_FALSE(test::await(session->unlock(QStringLiteral("open sesame "))));
    EXPECT_FALSE(session->state().value());
    EXPECT_TRUE(test::await(session->unlock(QStringLiteral("open sesame"))));
    EXPECT_TRUE(session->state().value());

    // Without a stored passcode any text unlocks.
    test::await(PasswordSettingsStorage().write(PasswordSettingsState::empty()));
    // The first session is already unlocked, so a new container is needed to see how a session
    // starts.
    AppContainer fresh;
    auto other = fresh.read(startupUnlockSessionControllerProvider);
    EXPECT_TRUE(test::await(other->future()));
    EXPECT_TRUE(test::await(other->unlock(QStringLiteral("anything"))));
}

// Unlike malformed contents, which read as no passcode, a file that can't be read is an error for
// both controllers. Treated as empty, it would let the session start unlocked.
TEST_F(PasswordSettingsTest, AnUnreadableFileFailsTheHolders) {
    makeUnreadable(PasswordSettingsStorage::fileName);
    AppContainer container;
    auto settings = container.read(passwordSettingsControllerProvider);
    auto session = container.read(startupUnlockSessionControllerProvider);
    EXPECT_THROW(test::await(settings->future()), SettingsFileException);
    EXPECT_THROW(test::await(session->future()), SettingsFileException);
}

}  // namespace
}  // namespace velmora
