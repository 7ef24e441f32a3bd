#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmora {

// app_settings.json: {"app_display_name": "<trimmed name>"}; the file is
// deleted when the name is cleared, so it never holds an empty name.
class AppDisplayNameStorage {
public:
    static constexpr const char* fileName = "app_settings.json";

    virtual ~AppDisplayNameStorage() = default;
    // The trimmed stored name, or nothing; throws when the file cannot be read.
    virtual QCoro::Task<std::optional<QString>> read();
    // A blank or missing name deletes the file.
    virtual QCoro::Task<void> write(std::optional<QString> name);
};

}  // namespace velmora
