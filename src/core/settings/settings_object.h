#pragma once

#include "core/platform/settings_folder.h"

#include <QString>

#include <nlohmann/json.hpp>

namespace velmora {

// The whole object of a file that is read, changed and written back: empty for
// a missing or malformed file (so the next write replaces it with what was
// written since). A file that cannot be read throws.
inline nlohmann::ordered_json readSettingsObject(const QString& fileName) {
    auto object = SettingsFolder::readObject(fileName);
    return object ? std::move(*object) : nlohmann::ordered_json::object();
}

// Writes the object back, or deletes the file when nothing is left in it.
inline void writeSettingsObject(const QString& fileName, const nlohmann::ordered_json& object) {
    if (object.empty()) {
        SettingsFolder::remove(fileName);
    } else {
        SettingsFolder::writeObject(fileName, object);
    }
}

}  // namespace velmora
