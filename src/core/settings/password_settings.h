#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace velmora {

// The stored passcode settings. salt is Base64url text, passwordHash 64
// lower-case hexadecimal digits; both empty when no passcode is set.
struct PasswordSettingsState {
    bool enabled = false;
    QString salt;
    QString passwordHash;

    // Enabled, with a salt and a hash that are not blank.
    bool hasPassword() const;

    static PasswordSettingsState empty() { return {}; }
    bool operator==(const PasswordSettingsState& other) const = default;
};

struct PasswordHashData {
    QString salt;
    QString hash;
};

enum class PasswordSettingsFailure { invalidCurrentPassword };

// Raised when a change needs the current passcode and the one given is wrong.
class PasswordSettingsException : public std::runtime_error {
public:
    explicit PasswordSettingsException(PasswordSettingsFailure failure);
    PasswordSettingsFailure failure() const { return m_failure; }

private:
    PasswordSettingsFailure m_failure;
};

// 16 bytes from the system's secure random source as URL-safe Base64 with
// padding (24 characters).
QString generatePasswordSalt();

// SHA-256 of the UTF-8 text salt + ":" + passcode, as lower-case hex. The
// passcode is taken exactly as typed; without a salt a new one is made.
PasswordHashData hashPassword(const QString& password, const std::optional<QString>& salt = std::nullopt);

// Whether the typed passcode matches the stored one; false when none is set.
// The hashes are compared in constant time.
bool verifyPassword(const QString& password, const PasswordSettingsState& state);

// Not blank.
bool isValidPassword(const QString& password);

}  // namespace velmora
