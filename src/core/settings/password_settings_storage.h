#pragma once

#include "core/settings/password_settings.h"

#include <qcoro/qcorotask.h>

namespace velmora {

// password_settings.json: "enabled", and "salt" and "password_hash" only while
// a passcode is set.
class PasswordSettingsStorage {
public:
    static constexpr const char* fileName = "password_settings.json";

    virtual ~PasswordSettingsStorage() = default;
    // The empty state for a missing or malformed file; throws when the file
    // cannot be read.
    virtual QCoro::Task<PasswordSettingsState> read();
    virtual QCoro::Task<void> write(PasswordSettingsState state);
};

}  // namespace velmora
