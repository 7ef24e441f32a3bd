/*
 * Creates salts, hashes passwords with them and checks a password against the stored settings.
 * Checking hashes the entered text with the stored salt and compares the two hex texts, so both
 * sides depend on hashPassword staying unchanged.
 */
#include "core/settings/password_settings.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace velmora {

bool PasswordSettingsState::hasPassword() const {
    return enabled && !salt.trimmed().isEmpty() && !passwordHash.trimmed().isEmpty();
}

PasswordSettingsException::PasswordSettingsException(PasswordSettingsFailure failure)
    : std::runtime_error("PasswordSettingsException(PasswordSettingsFailure.invalidCurrentPassword)"),
      m_failure(failure) {}

QString generatePasswordSalt() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // Four 32-bit words give 16 random bytes, which Base64 turns into 24 characters, padding
    // included.
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

PasswordHashData hashPassword(const QString& password, const std::optional<QString>& salt) {
    const QString usedSalt = salt ? *salt : generatePasswordSalt();
    // The salt goes in as its text, not as decoded bytes. Changing the order, separator or
    // encoding would make existing hashes stop matching.
    const QByteArray input = (usedSalt + QLatin1Char(':') + password).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Sha256);
    return {usedSalt, QString::fromLatin1(digest.toHex())};
}

bool verifyPassword(const QString& password, const PasswordSettingsState& state) {
    // With the password disabled or its data blank, no input matches, not even an empty one.
    if (!state.hasPassword()) return false;
    const QByteArray computed = hashPassword(password, state.salt).hash.toLatin1();
    const QByteArray stored = state.passwordHash.toUtf8();
    // No early exit on the first differing byte: the time taken says nothing
    // about how much of the hash matched.
    unsigned difference = computed.size() == stored.size() ? 0u : 1u;
    // Keeps both indexes in range; with 64 against 63 characters, 63 are compared, but the
    // difference already starts at 1.
    const qsizetype length = std::min(computed.size(), stored.size());
    for (qsizetype i = 0; i < length; ++i) {
        difference |= unsigned(quint8(computed[i]) ^ quint8(stored[i]));
    }
    return difference == 0;
}

// Trims only for this check: " a " is accepted and hashed with its spaces.
bool isValidPassword(const QString& password) { return !password.trimmed().isEmpty(); }

}  // namespace velmora
